#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace quorvane {

// One Quorvane per user session. The first process listens on a local
// socket in the private runtime folder; a later start hands its arguments
// (files to open) to it and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& socketDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance. False when another
    // instance runs; it has then received `arguments`.
    bool claim(const QStringList& arguments);
    // Stops listening, so that a relaunched process can take over.
    void release();

    QString socketPath() const { return m_socketPath; }

    // A command line holds at most ARG_MAX (2 MiB on Linux) of arguments
    // and environment, twice that as UTF-16: a message larger than this is
    // no start of ours, and is cut off unread.
    static constexpr qint64 maxMessageBytes = 8 * 1024 * 1024;

Q_SIGNALS:
    // Another start asked this instance to open `arguments` (may be empty).
    void activationRequested(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments);
    void onNewConnection();

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace quorvane

#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <optional>

namespace quorvane {

class SurroundingTextReader;

// Reads the text around a copied selection on a thread of its own, one
// read at a time, each bounded in time by the reader. Copies that come
// while a read is under way wait, and only the newest of them is read: an
// older one could no longer be applied anyway. Results come back on the
// owner's thread, cleaned for display, and the reader's steps go to the
// diagnostic log.
class SurroundingTextCapture : public QObject {
    Q_OBJECT
public:
    explicit SurroundingTextCapture(SurroundingTextReader* reader, QObject* parent = nullptr);
    // Waits for a read under way.
    ~SurroundingTextCapture() override;

    void request(qint64 pid, const std::optional<QString>& selectedText, qint64 changeCount);

    static constexpr int beforeLength = 60;
    static constexpr int afterLength = 30;
    static constexpr int junkTokenLength = 29;

    // Line breaks and tabs become spaces, the ends are trimmed, runs of
    // spaces collapse and words of 29 or more characters (identifiers,
    // hashes, long links) go; nothing left gives none.
    static std::optional<QString> sanitize(const QString& text);
    static QString removingJunkTokens(const QString& text);

Q_SIGNALS:
    // Emitted only when the read found something on either side.
    void captured(qint64 changeCount, const std::optional<QString>& selectedText, const std::optional<QString>& before,
                  const std::optional<QString>& after);

private:
    struct Job {
        qint64 pid = 0;
        std::optional<QString> selectedText;
        qint64 changeCount = 0;
    };
    void runPending();

    SurroundingTextReader* m_reader;
    QThread m_thread;
    QObject* m_worker;
    QMutex m_mutex;            // guards the two below
    std::optional<Job> m_pending;
    bool m_running = false;
};

} // namespace quorvane

#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvane {

// Turns SIGTERM and SIGINT into an orderly quit, so that a session logout
// or `kill` still saves the history. The handler only writes a byte to a
// socket pair; the quit happens on the main thread.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    static void handle(int signal);
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorvane

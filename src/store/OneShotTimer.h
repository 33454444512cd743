#pragma once

#include <QObject>
#include <QTimer>
#include <limits>

namespace quorvane {

// A one-shot timer for spans of any length. QTimer's interval is an int of
// milliseconds and ends at 24.8 days; a longer span would wrap round and
// fire days early or never, so this one waits in steps until the whole
// span has passed.
class OneShotTimer : public QObject {
    Q_OBJECT
public:
    // `maxStepMs` bounds one step (tests use short steps).
    explicit OneShotTimer(QObject* parent = nullptr, int maxStepMs = std::numeric_limits<int>::max());

    // (Re)starts the timer; 0 or less fires on the next turn of the event loop.
    void start(qint64 ms);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void timeout();

private:
    void armNextStep();

    QTimer m_timer;
    qint64 m_remainingMs = 0;
    int m_maxStepMs;
};

} // namespace quorvane

#include "platform/Clock.h"

#include <QElapsedTimer>

namespace quorvane {

namespace {
class SystemClock : public Clock {
public:
    SystemClock() { m_started.start(); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 monotonicMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started; // a monotonic clock where the system has one, as Linux does
};
} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace quorvane

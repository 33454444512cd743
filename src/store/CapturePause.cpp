/*
 * Holds the end of a pause and the timer that brings it about: pause(), resume() and the timer's
 * resumeWhenDue() each set or clear the end, then call `skipCurrent`, log the change and emit
 * changed(), in that order.
 */
#include "store/CapturePause.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"

#include <cmath>

namespace quorvane {

CapturePause::CapturePause(const Clock& clock, std::function<void()> skipCurrent, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_skipCurrent(std::move(skipCurrent))
{
    connect(&m_timer, &OneShotTimer::timeout, this, &CapturePause::resumeWhenDue);
}

void CapturePause::setUntil(const std::optional<QDateTime>& until)
{
    // Only the end is set: the timer is neither started nor stopped, and nothing is skipped or
    // logged.
    m_until = until;
    Q_EMIT changed();
}

// Judged by the clock, so a pause whose end has passed is over even before the timer has fired.
bool CapturePause::isActive() const { return m_until && *m_until > m_clock.now(); }

QDateTime CapturePause::distantFuture() { return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC); }

void CapturePause::pause(std::optional<double> seconds)
{
    m_timer.stop();
    // A span that is not a number of seconds cannot end; it pauses until
    // resumed rather than never pausing at all.
    if (seconds && !std::isfinite(*seconds))
        seconds.reset();
    QString duration = QStringLiteral("indefinite");
    if (seconds) {
        // Rounded to the nearest millisecond, while the log drops the fraction: 90.5 seconds run
        // as 90500 ms and are logged as "90s".
        const qint64 ms = std::llround(*seconds * 1000.0);
        m_until = m_clock.now().addMSecs(ms);
        m_timer.start(ms);
        duration = QString::number(qint64(std::trunc(*seconds))) + QLatin1Char('s');
    } else {
        m_until = distantFuture();
    }
    m_skipCurrent();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_PAUSED"), {{QStringLiteral("duration"), duration}});
    Q_EMIT changed();
}

void CapturePause::resume()
{
    m_timer.stop();
    m_until.reset();
    m_skipCurrent();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_RESUMED"), {{QStringLiteral("trigger"), QStringLiteral("manual")}});
    Q_EMIT changed();
}

void CapturePause::resumeWhenDue()
{
    m_until.reset();
    m_skipCurrent();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_RESUMED"), {{QStringLiteral("trigger"), QStringLiteral("auto")}});
    Q_EMIT changed();
    Q_EMIT noticeRequested(tr("Capturing clipboard again"));
}

} // namespace quorvane

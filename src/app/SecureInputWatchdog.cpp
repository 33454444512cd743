#include "app/SecureInputWatchdog.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"

#include <algorithm>

namespace quorvane {

namespace {

// Truncated toward zero; a wall clock set back never gives a negative count.
QString wholeSeconds(const QDateTime& from, const QDateTime& to)
{
    return QString::number(std::max<qint64>(0, from.msecsTo(to)) / 1000);
}

} // namespace

SecureInputWatchdog::SecureInputWatchdog(Probes probes, QObject* parent)
    : QObject(parent), m_probes(std::move(probes))
{
    if (!m_probes.clock)
        m_probes.clock = &Clock::system();
    // Whole-second accuracy is plenty for a ten-second look, and lets the
    // system batch the wake-up with others.
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    m_timer.setInterval(m_probes.timings.quietInterval);
    connect(&m_timer, &QTimer::timeout, this, &SecureInputWatchdog::tick);
}

void SecureInputWatchdog::start() { m_timer.start(); }

void SecureInputWatchdog::stop() { m_timer.stop(); }

void SecureInputWatchdog::tick()
{
    DiagnosticLogger& logger = DiagnosticLogger::shared();
    const QDateTime now = m_probes.clock->now();
    const Timings& t = m_probes.timings;

    if (m_lastTick && m_observedSince && m_lastTick->msecsTo(now) > t.sleepGap.count()) {
        logger.log(QStringLiteral("SECURE_INPUT_GAP"), {{QStringLiteral("slept"), wholeSeconds(*m_lastTick, now)}});
        m_observedSince = now;
    }
    m_lastTick = now;

    // When nothing can be told now, a hold neither begins nor ends.
    const std::optional<bool> held = m_probes.keyboardHeld ? m_probes.keyboardHeld() : std::optional<bool>(false);
    if (held && !*held) {
        if (m_observedSince)
            logger.log(QStringLiteral("SECURE_INPUT_ENDED"),
                       {{QStringLiteral("heldSeconds"), wholeSeconds(*m_observedSince, now)}});
        m_observedSince.reset();
        if (m_warningActive) {
            m_warningActive = false;
            logger.log(QStringLiteral("SECURE_INPUT_RELEASED"));
            Q_EMIT warningChanged(false);
        }
    } else if (held) {
        if (!m_observedSince) {
            logger.log(QStringLiteral("SECURE_INPUT_BEGAN"));
            m_observedSince = now;
        }
        if (!m_warningActive && m_observedSince->msecsTo(now) >= t.warnAfter.count()) {
            m_warningActive = true;
            logger.log(QStringLiteral("SECURE_INPUT_STUCK"),
                       {{QStringLiteral("heldSeconds"), wholeSeconds(*m_observedSince, now)}});
            Q_EMIT warningChanged(true);
        }
    }

    checkGrab();
    pace();
}

void SecureInputWatchdog::pace()
{
    const std::chrono::milliseconds wanted = m_observedSince ? m_probes.timings.interval
                                                             : m_probes.timings.quietInterval;
    if (std::chrono::milliseconds(m_timer.interval()) == wanted)
        return;
    m_timer.setInterval(wanted);
    if (m_timer.isActive())
        m_timer.start();
}

// Only changes are worth a line: the first look just learns the state, and
// a grab that never came up was already reported when the monitor failed.
void SecureInputWatchdog::checkGrab()
{
    if (!m_probes.grabInPlace)
        return;
    const std::optional<bool> inPlace = m_probes.grabInPlace();
    if (!inPlace)
        return;
    if (m_lastGrabInPlace && *m_lastGrabInPlace != *inPlace) {
        const bool granted = m_probes.inputControlGranted && m_probes.inputControlGranted();
        DiagnosticLogger::shared().log(
            *inPlace ? QStringLiteral("EVENT_TAP_REVIVED") : QStringLiteral("EVENT_TAP_DEAD"),
            {{QStringLiteral("accessibility"), granted ? QStringLiteral("granted") : QStringLiteral("revoked")}});
    }
    m_lastGrabInPlace = *inPlace;
}

} // namespace quorvane

/*
 * Every expiry of the single-shot QTimer either arms the next step or, once nothing remains, emits
 * timeout().
 */
#include "store/OneShotTimer.h"

#include <algorithm>

namespace quorvane {

OneShotTimer::OneShotTimer(QObject* parent, int maxStepMs) : QObject(parent), m_maxStepMs(std::max(maxStepMs, 1))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_remainingMs > 0)
            armNextStep();
        else
            Q_EMIT timeout();
    });
}

void OneShotTimer::start(qint64 ms)
{
    m_remainingMs = std::max<qint64>(ms, 0);
    armNextStep();
}

void OneShotTimer::stop()
{
    m_timer.stop();
    m_remainingMs = 0;
}

void OneShotTimer::armNextStep()
{
    const qint64 step = std::min<qint64>(m_remainingMs, m_maxStepMs);
    // Taken off before the wait, so zero means the last step is already running: with steps of 10,
    // a span of 25 leaves 15, 5, then 0.
    m_remainingMs -= step;
    m_timer.start(int(step));
}

} // namespace quorvane

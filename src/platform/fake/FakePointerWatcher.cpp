/*
 * start() watches only when available but counts failed attempts too; press() emits its signal
 * only while watching.
 */
#include "platform/fake/FakePointerWatcher.h"

namespace quorvane {

bool FakePointerWatcher::start()
{
    ++m_starts;
    m_watching = m_available;
    return m_watching;
}

bool FakePointerWatcher::press(int button, QPoint globalPos, quint64 serverTime)
{
    if (!m_watching)
        return false;
    Q_EMIT buttonPressed(button, globalPos, serverTime);
    return true;
}

} // namespace quorvane

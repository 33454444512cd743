/*
 * Collects the timestamps of pointer presses through an event filter on the application object,
 * into a small ring that contains() searches. start() and stop() only put the filter on and take
 * it off, so times recorded before a stop can still be found. The filter passes each event on to
 * the base class and holds none back.
 */
#include "picker/OwnPointerPresses.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace quorvane {

OwnPointerPresses::OwnPointerPresses(QObject* parent)
    : QObject(parent)
{
}

OwnPointerPresses::~OwnPointerPresses()
{
    stop();
}

void OwnPointerPresses::start()
{
    if (m_watching || !qGuiApp)
        return;
    m_watching = true;
    qGuiApp->installEventFilter(this);
}

void OwnPointerPresses::stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

bool OwnPointerPresses::contains(quint64 serverTime) const
{
    return serverTime != 0 && std::find(m_times.begin(), m_times.end(), serverTime) != m_times.end();
}

bool OwnPointerPresses::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        record(static_cast<QMouseEvent*>(event)->timestamp());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OwnPointerPresses::record(quint64 serverTime)
{
    // Zero marks an unused slot, so it is never stored.
    if (serverTime == 0 || contains(serverTime))
        return;
    m_times[m_next] = serverTime;
    // Slot 7 is followed by 0, so the ninth distinct time replaces the oldest.
    m_next = (m_next + 1) % m_times.size();
}

} // namespace quorvane

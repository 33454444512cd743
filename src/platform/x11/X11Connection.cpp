/*
 * Brings the events of a private Xlib connection to one handler. The socket notifier, the
 * dispatcher's aboutToBlock and queued calls all lead through drain() to handle(). There
 * m_draining turns nested calls away, and leftover events queue another turn.
 */
#include "platform/x11/X11Connection.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <X11/Xlib.h>

namespace quorvane {

X11Connection::X11Connection(QObject* parent, const QByteArray& displayName)
    : QObject(parent)
{
    X11ErrorTrap::installHandler();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return;
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::drain);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        // Requests still in Xlib's output buffer would otherwise wait there while the loop sleeps.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            XFlush(m_display);
            if (XEventsQueued(m_display, QueuedAlready) > 0)
                drain();
        });
    }
}

X11Connection::~X11Connection()
{
    if (m_display) {
        // Child objects are destroyed only after this body, so the notifier would outlive its
        // socket.
        delete m_notifier;
        XCloseDisplay(m_display);
    }
}

void X11Connection::drain()
{
    m_drainQueued = false;
    handle(eventsPerTurn, /*readMore=*/true);
}

void X11Connection::drainQueued()
{
    m_drainQueued = false;
    // The count is taken beforehand, so events that the handler's own round trips read in wait for
    // a later turn.
    if (m_display)
        handle(XEventsQueued(m_display, QueuedAlready), /*readMore=*/false);
}

void X11Connection::handle(int maxEvents, bool readMore)
{
    if (!m_display || m_draining)
        return;
    // A nested event loop started by the handler must not spin on the
    // readable socket that this drain is still working through.
    m_draining = true;
    m_notifier->setEnabled(false);
    for (int handled = 0; handled < maxEvents; ++handled) {
        // XNextEvent blocks on an empty queue, hence the check. XPending may read the socket;
        // QueuedAlready never does. With 300 events waiting, drain() takes 128, 128 and 44.
        if ((readMore ? XPending(m_display) : XEventsQueued(m_display, QueuedAlready)) <= 0)
            break;
        XEvent event;
        XNextEvent(m_display, &event);
        if (m_handler)
            m_handler(&event);
    }
    m_notifier->setEnabled(true);
    m_draining = false;
    // What is left in Xlib's queue wakes no notifier: the next turn takes it.
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        drainSoon();
}

void X11Connection::drainSoon()
{
    if (m_drainQueued)
        return;
    m_drainQueued = true;
    QMetaObject::invokeMethod(this, &X11Connection::drain, Qt::QueuedConnection);
}

unsigned long X11Connection::internAtom(const char* name)
{
    return m_display ? XInternAtom(m_display, name, False) : 0;
}

} // namespace quorvane

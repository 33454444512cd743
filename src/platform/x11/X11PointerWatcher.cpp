/*
 * Turns XInput2 raw button presses into buttonPressed signals with the button, a
 * device-independent position and the server's time. The constructor sets m_opcode only after the
 * extension and version checks pass, so a failed check leaves it at -1 and start() returns false.
 * start() and stop() change the root window's event mask through select(), while handle() receives
 * the connection's events and drops presses that come when m_watching is false.
 */
#include "platform/x11/X11PointerWatcher.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>

namespace quorvane {

X11PointerWatcher::X11PointerWatcher(QObject* parent)
    : PointerWatcher(parent)
    , m_connection(std::make_unique<X11Connection>())
{
    if (!m_connection->isOpen())
        return;
    Display* display = m_connection->display();
    int event = 0;
    int error = 0;
    int opcode = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return;
    // From 2.1 on, raw events come whether or not another client grabs the
    // pointer (a menu, a drag).
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return;
    m_opcode = opcode;
    m_connection->setEventHandler([this](XEvent* e) { handle(e); });
}

X11PointerWatcher::~X11PointerWatcher()
{
    if (m_watching)
        select(false);
}

bool X11PointerWatcher::start()
{
    if (!isAvailable())
        return false;
    m_watching = select(true);
    return m_watching;
}

void X11PointerWatcher::stop()
{
    if (!m_watching)
        return;
    select(false);
    m_watching = false;
}

// With `on` false the mask stays all zero, which replaces the earlier selection and so ends it.
// Xlib reports a refused request later, as an error event, so the result is known only after the
// trap's sync.
bool X11PointerWatcher::select(bool on)
{
    Display* display = m_connection->display();
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    X11ErrorTrap trap(display);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    return trap.sync() == 0;
}

void X11PointerWatcher::handle(XEvent* event)
{
    if (event->type != GenericEvent || event->xcookie.extension != m_opcode)
        return;
    Display* display = m_connection->display();
    if (!XGetEventData(display, &event->xcookie))
        return;
    int button = 0;
    Time time = 0;
    if (event->xcookie.evtype == XI_RawButtonPress) {
        const auto* raw = static_cast<const XIRawEvent*>(event->xcookie.data);
        button = raw->detail;
        time = raw->time;
    }
    // The free invalidates `raw`, so button and time are copied out before it.
    XFreeEventData(display, &event->xcookie);
    // Button 0 means the event was no raw press. Presses already queued when stop() ran can still
    // arrive here.
    if (!m_watching || button == 0)
        return;

    // Raw events carry no position: ask where the pointer is now, a moment
    // after the press, which is where it went down.
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int state = 0;
    X11ErrorTrap trap(display);
    // False means the pointer is on another screen, where the coordinates would mean nothing.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &state))
        return;
    // X reports device pixels; Qt's geometry is in device-independent ones.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At ratio 1.5, rootX 301 gives 200.67 and rounds to 201.
    const QPoint pos(int(std::lround(rootX / ratio)), int(std::lround(rootY / ratio)));
    Q_EMIT buttonPressed(button, pos, quint64(time));
}

} // namespace quorvane

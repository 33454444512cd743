/*
 * Puts a window on all desktops or on the current one by telling the window manager over a
 * separate X connection. Each change is made twice, as a property on the window and as a client
 * message to the root window, because which of the two counts depends on whether the manager has
 * taken the window on. The connection is opened only on Qt's xcb platform; without it, or for
 * window 0, both public methods return at once. Requests that name the window run under an error
 * trap, which is synced before returning.
 */
#include "platform/x11/X11WindowDesktops.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>
#include <optional>

namespace quorvane {

namespace {

// All 32 bits set; where long has 64 bits this is 4294967295, not -1, and the low half is what
// goes out.
constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

// `data` may hold at most five values, the room a format 32 message has; those not given stay
// zero. The event goes to the root window, where the manager listens with these masks, while its
// window field names the window meant.
void sendToManager(Display* dpy, Window window, Atom message, std::initializer_list<long> data)
{
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = message;
    request.xclient.format = 32;
    int i = 0;
    for (const long value : data)
        request.xclient.data.l[i++] = value;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

// The root window's _NET_CURRENT_DESKTOP, when the manager publishes one.
std::optional<long> currentDesktop(Display* dpy)
{
    const Atom property = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> desktop;
    // An absent property also returns Success, with type None, so the type, format and count must
    // be checked before the value is read.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        desktop = long(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFUL);
    // Xlib allocated the value, so it is freed whether or not it was accepted.
    if (data)
        XFree(data);
    return desktop;
}

} // namespace

X11WindowDesktops::X11WindowDesktops()
{
    // m_display stays null here, which turns the other methods into no-ops.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11ErrorTrap::installHandler();
    m_display = XOpenDisplay(nullptr);
}

X11WindowDesktops::~X11WindowDesktops()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void X11WindowDesktops::showOnAllDesktops(quint64 windowId)
{
    if (!m_display || windowId == 0)
        return;
    const Window window = Window(windowId);
    const Atom desktop = XInternAtom(m_display, "_NET_WM_DESKTOP", False);
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(m_display, "_NET_WM_STATE_STICKY", False);

    X11ErrorTrap trap(m_display);
    // Read by a manager that has not taken the window on yet.
    const long all = kAllDesktops;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, hence the long
    // variable behind the pointer.
    XChangeProperty(m_display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    // Obeyed by a manager that has (EWMH: once mapped, only it changes
    // these properties).
    sendToManager(m_display, window, desktop, {kAllDesktops, kSourceApplication});
    // One message can change two states; the 0 says there is no second one.
    sendToManager(m_display, window, state, {kStateAdd, long(sticky), 0, kSourceApplication});
    trap.sync(); // a window closed meanwhile is no fault of ours
}

void X11WindowDesktops::moveToCurrentDesktop(quint64 windowId)
{
    if (!m_display || windowId == 0)
        return;
    // Set before the first request, so that it also covers the read of the root's property.
    X11ErrorTrap trap(m_display);
    const std::optional<long> current = currentDesktop(m_display);
    if (!current) {
        trap.sync();
        return; // no desktops to speak of
    }
    const Window window = Window(windowId);
    const Atom desktop = XInternAtom(m_display, "_NET_WM_DESKTOP", False);
    // The same number goes into the property and the request: with desktop 2 showing, both say 2.
    const long value = *current;
    XChangeProperty(m_display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    sendToManager(m_display, window, desktop, {value, kSourceApplication});
    trap.sync();
}

} // namespace quorvane

#include "platform/x11/X11WindowDesktops.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace quorvane {

namespace {

constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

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

} // namespace

X11WindowDesktops::X11WindowDesktops()
{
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
    XChangeProperty(m_display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    // Obeyed by a manager that has (EWMH: once mapped, only it changes
    // these properties).
    sendToManager(m_display, window, desktop, {kAllDesktops, kSourceApplication});
    sendToManager(m_display, window, state, {kStateAdd, long(sticky), 0, kSourceApplication});
    trap.sync(); // a window closed meanwhile is no fault of ours
}

} // namespace quorvane

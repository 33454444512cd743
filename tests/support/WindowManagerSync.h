#pragma once

// Puts a test's look at the desktop after everything the window manager was
// asked to do before it. The manager takes its events one at a time, in
// the order the server sent them; so once it has answered a request sent
// now, whatever it was asked earlier (an activation, a desktop switch, a
// window to take in) is done, and what has not happened by then was never
// going to. Include it last: Xlib's macros clash with names in Qt's headers.
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace quorvane::test {

// Sends what this process's own Qt connection still holds and waits until
// the server has processed it: a window shown or an activation asked for
// by this process is then in the server before anything sent after.
inline void syncOwnConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* own = x11 ? x11->display() : nullptr)
        XSync(own, False);
}

// Asks the manager for the frame extents of a window of the test's own
// (_NET_REQUEST_FRAME_EXTENTS, which changes nothing on the desktop) and
// waits for its answer, running the event loop meanwhile.
inline bool waitForWindowManager(int timeoutMs = 60000)
{
    syncOwnConnection();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, probe, PropertyChangeMask);
    const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(dpy);
    bool answered = false;
    waitUntil([&] {
        while (!answered && XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            answered = event.type == PropertyNotify && event.xproperty.atom == extents;
        }
        return answered;
    }, timeoutMs);
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return answered;
}

} // namespace quorvane::test

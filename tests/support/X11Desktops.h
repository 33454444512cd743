#pragma once

// What the window manager made of a window and its virtual desktops, read
// straight from the X server: for the tests of windows that show on every
// desktop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvane::test {

// The window's _NET_WM_DESKTOP (or another desktop number), when it has one.
inline std::optional<unsigned long> netWmDesktop(Display* dpy, unsigned long window,
                                                 const char* name = "_NET_WM_DESKTOP")
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(dpy, name, False);
    std::optional<unsigned long> desktop;
    if (XGetWindowProperty(dpy, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        desktop = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFUL;
    if (data)
        XFree(data);
    return desktop;
}

// The desktop the window manager shows now (_NET_CURRENT_DESKTOP).
inline std::optional<unsigned long> currentDesktop(Display* dpy)
{
    return netWmDesktop(dpy, DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP");
}

// Whether the window can be seen now (mapped, with every ancestor).
inline bool isViewable(Display* dpy, unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace quorvane::test

#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

typedef struct _XDisplay Display;

namespace quorvane::x11 {

// Reads of other clients' windows, each guarded: a window may go at any
// moment, and Xlib's default error handler would end the process.

// One property's raw value; absent when the window or property is gone.
struct Property {
    unsigned long type = 0;
    int format = 0;
    QByteArray data; // format 32 values are native longs
    unsigned long count = 0;
};

std::optional<Property> readProperty(Display* dpy, unsigned long window, unsigned long property,
                                     unsigned long type = 0 /* AnyPropertyType */, long maxLongs = 1 << 16);
std::optional<unsigned long> windowProperty(Display* dpy, unsigned long window, unsigned long property);
// A text property (UTF8_STRING or STRING); empty when absent.
QString textProperty(Display* dpy, unsigned long window, const char* name);
QList<unsigned long> windowListProperty(Display* dpy, unsigned long window, unsigned long property);
bool hasProperty(Display* dpy, unsigned long window, unsigned long property);

// Where the window lies on the root window; empty when it is gone.
QRect rootGeometry(Display* dpy, unsigned long window);
bool windowExists(Display* dpy, unsigned long window);
// The window's parent; nothing once the window is gone.
std::optional<unsigned long> parentOf(Display* dpy, unsigned long window);
bool isViewable(Display* dpy, unsigned long window);

// The application's own top-level window of `window`: the focus may sit on
// a child of it, or on the frame a reparenting manager put around it. The
// managed client (WM_STATE) around `window` when there is one, else the
// nearest window with a WM_CLASS. 0 (None) when the window is gone.
unsigned long clientWindowOf(Display* dpy, unsigned long window);
// The EWMH window manager's check window; 0 when no such manager runs.
unsigned long windowManagerCheckWindow(Display* dpy);
// Whether `window` is the window manager's own (its check window, or any
// other window of the manager's client) rather than a program's.
bool isWindowManagersOwn(Display* dpy, unsigned long window);
// The client window that holds the input focus (under the pointer while
// the focus follows it); 0 when none does, also while the window manager
// keeps the focus on a window of its own (openbox does, between a window
// closing and the next taking the keyboard).
unsigned long focusedClient(Display* dpy);
// WM_CLASS's class name; empty when absent.
QString windowClass(Display* dpy, unsigned long window);
// _NET_WM_PID as the client set it.
std::optional<qint64> claimedPid(Display* dpy, unsigned long window);

} // namespace quorvane::x11

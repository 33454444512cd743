/*
 * Reads window properties, geometry and the window tree through Xlib, and works out from them
 * which client window holds the keyboard. Property reads go through readProperty; the typed
 * readers check the format of what it returns before they cast the bytes. focusedClient takes the
 * server's focus window, lets clientWindowOf climb or search the tree for the application's
 * window, and drops the answer when isWindowManagersOwn claims it. Nothing is kept between calls,
 * so an answer holds for the moment of its requests and the window may be gone by the next one.
 */
#include "platform/x11/X11WindowQueries.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <deque>

namespace quorvane::x11 {

// maxLongs counts 32-bit units whatever the property's format: 256 lets through at most 1024 bytes
// of text. A longer value is cut there without an error, since the rest, told in `after`, is not
// fetched.
std::optional<Property> readProperty(Display* dpy, unsigned long window, unsigned long property, unsigned long type,
                                     long maxLongs)
{
    X11ErrorTrap trap(dpy);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, window, property, 0, maxLongs, False, type, &actualType, &format,
                                          &count, &after, &data);
    std::optional<Property> result;
    // A missing property also ends in Success, but with the type None. One of another type than
    // asked for comes back with its real type and a count of 0, so a result can be present and
    // still hold no items: callers must check the count before reading one.
    if (status == Success && trap.errorCode() == 0 && actualType != None) {
        // On a 64-bit system three format 32 items fill 24 bytes here, not 12, so format / 8 would
        // copy only half of them.
        const int unit = format == 32 ? int(sizeof(long)) : format / 8;
        result = Property{actualType, format, QByteArray(reinterpret_cast<const char*>(data), qsizetype(count) * unit),
                          count};
    }
    // The QByteArray holds its own copy by now, so Xlib's buffer can go, after a failed read too.
    if (data)
        XFree(data);
    return result;
}

std::optional<unsigned long> windowProperty(Display* dpy, unsigned long window, unsigned long property)
{
    // One unit is enough for one window id. The count check below also turns away a property that
    // is not of type WINDOW, which arrives with no items.
    const auto p = readProperty(dpy, window, property, XA_WINDOW, 1);
    if (!p || p->format != 32 || p->count < 1)
        return std::nullopt;
    return *reinterpret_cast<const Window*>(p->data.constData());
}

QString textProperty(Display* dpy, unsigned long window, const char* name)
{
    // The type is left open so that both UTF8_STRING and STRING are read; the format check then
    // refuses anything that is not made of bytes.
    const auto p = readProperty(dpy, window, XInternAtom(dpy, name, False), AnyPropertyType, 256);
    if (!p || p->format != 8)
        return {};
    // A value may hold several strings parted by NUL; only the first is kept, so "one\0two" gives
    // "one".
    return QString::fromUtf8(p->data).section(QLatin1Char('\0'), 0, 0).trimmed();
}

QList<unsigned long> windowListProperty(Display* dpy, unsigned long window, unsigned long property)
{
    // An empty list needs no check of its own: with a count of 0 the range below is empty.
    const auto p = readProperty(dpy, window, property, XA_WINDOW);
    if (!p || p->format != 32)
        return {};
    const auto* ids = reinterpret_cast<const Window*>(p->data.constData());
    return QList<unsigned long>(ids, ids + p->count);
}

bool hasProperty(Display* dpy, unsigned long window, unsigned long property)
{
    // Only presence matters, so a property with an empty value counts as well.
    return readProperty(dpy, window, property, AnyPropertyType, 1).has_value();
}

QRect rootGeometry(Display* dpy, unsigned long window)
{
    X11ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes) || trap.errorCode() != 0)
        return {};
    int x = 0;
    int y = 0;
    Window child = None;
    // The position in the attributes is relative to the parent, which may be a manager's frame. A
    // client at (0, 22) in a frame at (100, 50) has to come out at (100, 72), so its origin is
    // translated to the root of its own screen.
    if (!XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &x, &y, &child) || trap.errorCode() != 0)
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

bool windowExists(Display* dpy, unsigned long window)
{
    if (window == None)
        return false;
    X11ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, window, &attributes) != 0 && trap.errorCode() == 0;
}

std::optional<unsigned long> parentOf(Display* dpy, unsigned long window)
{
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    X11ErrorTrap trap(dpy);
    const Status ok = XQueryTree(dpy, window, &rootReturn, &parent, &children, &count);
    // The list of children is not needed here but belongs to the caller of XQueryTree, so it is
    // freed before any return.
    if (children)
        XFree(children);
    if (!ok || trap.errorCode() != 0)
        return std::nullopt;
    // The root has no parent: it gives a value of None, which differs from the empty optional for
    // a failed query.
    return parent;
}

bool isViewable(Display* dpy, unsigned long window)
{
    X11ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    // IsViewable asks that every ancestor is mapped too; a mapped client in an unmapped frame
    // gives false.
    return XGetWindowAttributes(dpy, window, &attributes) != 0 && trap.errorCode() == 0
        && attributes.map_state == IsViewable;
}

unsigned long clientWindowOf(Display* dpy, unsigned long window)
{
    // The application's own top-level carries WM_STATE (set by a manager)
    // or, with no manager, at least WM_CLASS. A managed window around the
    // focus wins over a window with a class of its own inside it (a client
    // embedded in another's window): the front application trusts only a
    // managed client, and the two must name the same window, or a paste
    // would wait for a window that never gets the keyboard.
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    const Window root = DefaultRootWindow(dpy);
    Window topLevel = None;
    Window withClass = None;
    // Climbs towards the root. With the focus on a child inside a client inside a frame, the child
    // lacks WM_STATE, the client has it and is returned, and the frame is not looked at.
    for (Window w = window; w != None && w != root;) {
        if (hasProperty(dpy, w, wmState))
            return w;
        // The innermost window with a class is remembered, but the climb goes on, as a window with
        // WM_STATE may still lie around it.
        if (withClass == None && hasProperty(dpy, w, XA_WM_CLASS))
            withClass = w;
        const std::optional<unsigned long> parent = parentOf(dpy, w);
        // The window went during the climb, so what was found so far may no longer hold.
        if (!parent)
            return None;
        topLevel = w;
        w = *parent;
    }
    if (withClass != None)
        return withClass;
    // A frame: search below it for the client.
    std::deque<Window> queue{topLevel};
    // Breadth first, so a client near the frame is found before anything nested deeper. The limit
    // is on the windows waiting, not on those visited; once 4096 wait, the search gives up and the
    // top-level is returned.
    while (!queue.empty() && queue.size() < 4096) {
        const Window w = queue.front();
        queue.pop_front();
        if (hasProperty(dpy, w, wmState))
            return w;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        X11ErrorTrap trap(dpy);
        if (XQueryTree(dpy, w, &rootReturn, &parent, &children, &count) && trap.errorCode() == 0)
            queue.insert(queue.end(), children, children + count);
        if (children)
            XFree(children);
    }
    return topLevel;
}

unsigned long windowManagerCheckWindow(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const auto child = windowProperty(dpy, DefaultRootWindow(dpy), check);
    // After a manager exits, the root still names its destroyed window.
    if (child && *child != None && windowProperty(dpy, *child, check) == child)
        return *child;
    return None;
}

bool isWindowManagersOwn(Display* dpy, unsigned long window)
{
    const Window check = windowManagerCheckWindow(dpy);
    if (check == None || window == None)
        return false;
    if (window == check)
        return true;
    // An unknown pid for the check window must end in false, or two unknown pids would compare
    // equal and make any window the manager's.
    const std::optional<qint64> manager = clientPidOfWindow(dpy, check);
    return manager && clientPidOfWindow(dpy, window) == manager;
}

unsigned long focusedClient(Display* dpy)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    const Window root = DefaultRootWindow(dpy);
    if (focus == PointerRoot) {
        // Keys go to whichever window is under the pointer.
        Window rootReturn = None;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        // This is the root's direct child under the pointer, often a frame, which clientWindowOf
        // searches downwards. It is None over the bare root.
        focus = child;
    }
    if (focus == None || focus == root)
        return None;
    const Window client = clientWindowOf(dpy, focus);
    // A managed client is a program's; anything else may be the manager's
    // own window, which holds the focus while no program has it.
    if (client != None && !hasProperty(dpy, client, XInternAtom(dpy, "WM_STATE", False))
        && isWindowManagersOwn(dpy, client))
        return None;
    return client;
}

QString windowClass(Display* dpy, unsigned long window)
{
    const auto p = readProperty(dpy, window, XA_WM_CLASS, XA_STRING, 256);
    if (!p || p->format != 8)
        return {};
    // "instance\0class\0"
    return QString::fromLatin1(p->data).section(QLatin1Char('\0'), 1, 1);
}

std::optional<qint64> claimedPid(Display* dpy, unsigned long window)
{
    const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    // A count of exactly 1 rules out an empty value and one of another type, which both come with
    // no items to read.
    if (const auto pid = readProperty(dpy, window, netWmPid, XA_CARDINAL, 1);
        pid && pid->format == 32 && pid->count == 1)
        return qint64(*reinterpret_cast<const unsigned long*>(pid->data.constData()));
    return std::nullopt;
}

} // namespace quorvane::x11

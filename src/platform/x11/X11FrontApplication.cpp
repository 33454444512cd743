#include "platform/x11/X11FrontApplication.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <deque>

namespace quorvane {

namespace {

// One property's raw value; absent when the window or property is gone.
struct Property {
    Atom type = None;
    int format = 0;
    QByteArray data; // format 32 values are native longs
    unsigned long count = 0;
};

std::optional<Property> readProperty(Display* dpy, Window window, Atom property, Atom type = AnyPropertyType,
                                     long maxLongs = 1 << 16)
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
    if (status == Success && trap.errorCode() == 0 && actualType != None) {
        const int unit = format == 32 ? int(sizeof(long)) : format / 8;
        result = Property{actualType, format, QByteArray(reinterpret_cast<const char*>(data), qsizetype(count) * unit),
                          count};
    }
    if (data)
        XFree(data);
    return result;
}

std::optional<Window> windowProperty(Display* dpy, Window window, Atom property)
{
    const auto p = readProperty(dpy, window, property, XA_WINDOW, 1);
    if (!p || p->format != 32 || p->count < 1)
        return std::nullopt;
    return *reinterpret_cast<const Window*>(p->data.constData());
}

// Where the window lies on the root window; empty when it is gone.
QRect rootGeometry(Display* dpy, Window window)
{
    X11ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes) || trap.errorCode() != 0)
        return {};
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &x, &y, &child) || trap.errorCode() != 0)
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

bool windowExists(Display* dpy, Window window)
{
    if (window == None)
        return false;
    X11ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, window, &attributes) != 0 && trap.errorCode() == 0;
}

} // namespace

X11FrontApplication::X11FrontApplication(std::shared_ptr<DesktopEntryIndex> desktopEntries,
                                         const QByteArray& displayName)
    : m_desktopEntries(desktopEntries ? std::move(desktopEntries) : std::make_shared<DesktopEntryIndex>())
{
    // Under Wayland an X display may exist (XWayland) but knows nothing of
    // the native windows in front.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11ErrorTrap::installHandler();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
}

X11FrontApplication::~X11FrontApplication()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11FrontApplication::hasEwmhWindowManager()
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto child = windowProperty(m_display, DefaultRootWindow(m_display), check);
    // After a manager exits, the root still names its destroyed window.
    return child && *child != None && windowProperty(m_display, *child, check) == child;
}

unsigned long X11FrontApplication::activeWindow()
{
    if (hasEwmhWindowManager()) {
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        const auto window = windowProperty(m_display, DefaultRootWindow(m_display), active);
        if (window && *window != None && windowExists(m_display, *window))
            return *window;
        // Until the first activation after the manager started the
        // property is absent: the focus tells as much.
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    const Window root = DefaultRootWindow(m_display);
    if (focus == PointerRoot) {
        // Keys go to whichever window is under the pointer.
        Window rootReturn = None;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        focus = child;
    }
    if (focus == None || focus == root)
        return None;
    return clientWindowOf(focus);
}

bool X11FrontApplication::hasProperty(unsigned long window, unsigned long property)
{
    return readProperty(m_display, window, property, AnyPropertyType, 1).has_value();
}

unsigned long X11FrontApplication::clientWindowOf(unsigned long window)
{
    // The focus may sit on a child of the application's window, or on the
    // frame a reparenting manager put around it. The application's own
    // top-level carries WM_STATE (set by a manager) or at least WM_CLASS.
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    const Window root = DefaultRootWindow(m_display);
    Window topLevel = None;
    for (Window w = window; w != None && w != root;) {
        if (hasProperty(w, wmState) || hasProperty(w, XA_WM_CLASS))
            return w;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        X11ErrorTrap trap(m_display);
        const Status ok = XQueryTree(m_display, w, &rootReturn, &parent, &children, &count);
        if (children)
            XFree(children);
        if (!ok || trap.errorCode() != 0)
            return None;
        topLevel = w;
        w = parent;
    }
    // A frame: search below it for the client.
    std::deque<Window> queue{topLevel};
    while (!queue.empty() && queue.size() < 4096) {
        const Window w = queue.front();
        queue.pop_front();
        if (hasProperty(w, wmState))
            return w;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        X11ErrorTrap trap(m_display);
        if (XQueryTree(m_display, w, &rootReturn, &parent, &children, &count) && trap.errorCode() == 0)
            queue.insert(queue.end(), children, children + count);
        if (children)
            XFree(children);
    }
    return topLevel;
}

std::optional<FrontApp> X11FrontApplication::frontmost()
{
    if (!m_display)
        return std::nullopt;
    const Window window = activeWindow();
    if (window == None)
        return std::nullopt;
    FrontApp app;
    app.windowId = window;
    const auto wmClass = readProperty(m_display, window, XA_WM_CLASS, XA_STRING);
    if (!wmClass && !windowExists(m_display, window))
        return std::nullopt;
    if (wmClass && wmClass->format == 8) {
        // Two NUL-terminated strings: instance, then class.
        const QList<QByteArray> parts = wmClass->data.split('\0');
        app.instanceName = QString::fromLocal8Bit(parts.value(0));
        app.bundleId = QString::fromLocal8Bit(parts.value(1));
    }
    const Atom netWmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    if (const auto pid = readProperty(m_display, window, netWmPid, XA_CARDINAL, 1);
        pid && pid->format == 32 && pid->count == 1) {
        app.pid = qint64(*reinterpret_cast<const unsigned long*>(pid->data.constData()));
    } else {
        app.pid = clientPidOfWindow(m_display, window);
    }
    const auto entry = m_desktopEntries->entryForWindowClass(app.bundleId);
    app.name = entry && !entry->name.isEmpty() ? entry->name : app.bundleId;
    app.geometry = rootGeometry(m_display, window);
    return app;
}

std::optional<QString> X11FrontApplication::windowTitle(quint64 windowId)
{
    if (!m_display || windowId == 0)
        return std::nullopt;
    const Atom netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(m_display, "UTF8_STRING", False);
    if (const auto name = readProperty(m_display, Window(windowId), netWmName, utf8String);
        name && name->format == 8)
        return QString::fromUtf8(name->data);

    // WM_NAME may be Latin-1 (STRING), COMPOUND_TEXT or UTF-8.
    X11ErrorTrap trap(m_display);
    XTextProperty text{};
    if (!XGetWMName(m_display, Window(windowId), &text) || trap.errorCode() != 0) {
        if (text.value)
            XFree(text.value);
        return std::nullopt;
    }
    QString title;
    if (text.encoding == XA_STRING) {
        title = QString::fromLatin1(reinterpret_cast<const char*>(text.value), int(text.nitems));
    } else if (text.encoding == utf8String) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(text.value), int(text.nitems));
    } else {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(m_display, &text, &list, &count) >= Success && count > 0 && list) {
            title = QString::fromUtf8(list[0]);
        }
        if (list)
            XFreeStringList(list);
    }
    XFree(text.value);
    return title;
}

bool X11FrontApplication::activate(quint64 windowId)
{
    if (!m_display || !windowExists(m_display, Window(windowId)))
        return false;
    const Window window = Window(windowId);
    const Window root = DefaultRootWindow(m_display);
    X11ErrorTrap trap(m_display);
    if (hasEwmhWindowManager()) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2; // source: a pager, which managers obey without focus-stealing checks
        request.xclient.data.l[1] = CurrentTime;
        request.xclient.data.l[2] = 0;
        XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        XRaiseWindow(m_display, window);
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    }
    return trap.sync() == 0;
}

} // namespace quorvane

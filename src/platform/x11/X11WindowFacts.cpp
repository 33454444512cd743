#include "platform/x11/X11WindowFacts.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <iterator>

namespace quorvane {

namespace {

// A program that makes a window for every copy must not make us keep
// them all; the facts are read again after a clear.
constexpr qsizetype maxKeptWindows = 4096;

// The names of programs and the structure of the desktop: what a window
// sets once, not what it changes as the user works in it.
const char* const keptAtomNames[] = {"WM_STATE",      "WM_CLASS",          "WM_CLIENT_LEADER",
                                     "_NET_WM_PID",   "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE",
                                     "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK"};

// `value` as a read asking for `type` would have given it: of another
// type, the type and format without the data.
std::optional<x11::Property> asType(const std::optional<x11::Property>& value, unsigned long type)
{
    if (!value || type == AnyPropertyType || value->type == type)
        return value;
    return x11::Property{value->type, value->format, {}, 0};
}

} // namespace

X11WindowFacts::X11WindowFacts(Display* display)
    : m_display(display)
    , m_root(DefaultRootWindow(display))
{
    constexpr int count = int(std::size(keptAtomNames));
    Atom atoms[count] = {};
    XInternAtoms(m_display, const_cast<char**>(keptAtomNames), count, False, atoms);
    m_keptAtoms = QList<unsigned long>(atoms, atoms + count);
}

bool X11WindowFacts::isKeptAtom(unsigned long atom) const { return m_keptAtoms.contains(atom); }

X11WindowFacts::Kept* X11WindowFacts::watched(unsigned long window)
{
    if (window == None)
        return nullptr;
    if (const auto it = m_windows.find(window); it != m_windows.end())
        return &*it;
    if (m_windows.size() >= maxKeptWindows)
        m_windows.clear();
    // Watched before anything is read of it, so that no change made after
    // a read goes unreported, and known to exist until it is reported gone.
    X11ErrorTrap trap(m_display);
    if (window != m_root)
        XSelectInput(m_display, window, StructureNotifyMask | PropertyChangeMask);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes) || trap.errorCode() != 0)
        return nullptr;
    return &*m_windows.insert(window, Kept());
}

std::optional<x11::Property> X11WindowFacts::property(unsigned long window, unsigned long property, unsigned long type)
{
    if (!isKeptAtom(property))
        return x11::readProperty(m_display, window, property, type);
    Kept* kept = watched(window);
    if (!kept)
        return std::nullopt;
    if (const auto it = kept->properties.constFind(property); it != kept->properties.constEnd())
        return asType(*it, type);
    // A window gone since it was watched reads as having nothing; its
    // going, on its way to us, drops that.
    const std::optional<x11::Property> value = x11::readProperty(m_display, window, property);
    kept->properties.insert(property, value);
    return asType(value, type);
}

bool X11WindowFacts::hasProperty(unsigned long window, unsigned long property)
{
    return this->property(window, property).has_value();
}

std::optional<unsigned long> X11WindowFacts::windowProperty(unsigned long window, unsigned long property)
{
    const auto p = this->property(window, property, XA_WINDOW);
    if (!p || p->format != 32 || p->count < 1)
        return std::nullopt;
    return *reinterpret_cast<const Window*>(p->data.constData());
}

QList<unsigned long> X11WindowFacts::windowListProperty(unsigned long window, unsigned long property)
{
    const auto p = this->property(window, property, XA_WINDOW);
    if (!p || p->format != 32)
        return {};
    const auto* ids = reinterpret_cast<const Window*>(p->data.constData());
    return QList<unsigned long>(ids, ids + p->count);
}

QString X11WindowFacts::textProperty(unsigned long window, const char* name)
{
    const auto p = property(window, XInternAtom(m_display, name, False));
    if (!p || p->format != 8)
        return {};
    return QString::fromUtf8(p->data).section(QLatin1Char('\0'), 0, 0).trimmed();
}

std::optional<qint64> X11WindowFacts::claimedPid(unsigned long window)
{
    const auto pid = property(window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL);
    if (pid && pid->format == 32 && pid->count == 1)
        return qint64(*reinterpret_cast<const unsigned long*>(pid->data.constData()));
    return std::nullopt;
}

std::optional<qint64> X11WindowFacts::clientPid(unsigned long window)
{
    Kept* kept = watched(window);
    if (!kept)
        return std::nullopt;
    if (!kept->clientPid)
        kept->clientPid = clientPidOfWindow(m_display, window);
    return *kept->clientPid;
}

std::optional<unsigned long> X11WindowFacts::parentOf(unsigned long window)
{
    Kept* kept = watched(window);
    if (!kept)
        return std::nullopt;
    if (kept->parent)
        return *kept->parent;
    kept->parent = x11::parentOf(m_display, window);
    return *kept->parent;
}

bool X11WindowFacts::exists(unsigned long window) { return watched(window) != nullptr; }

unsigned long X11WindowFacts::windowManagerCheckWindow()
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto child = windowProperty(m_root, check);
    // After a manager exits, the root still names its destroyed window.
    if (child && *child != None && windowProperty(*child, check) == child)
        return *child;
    return None;
}

bool X11WindowFacts::isWindowManagersOwn(unsigned long window)
{
    const unsigned long check = windowManagerCheckWindow();
    if (check == None || window == None)
        return false;
    if (window == check)
        return true;
    const std::optional<qint64> manager = clientPid(check);
    return manager && clientPid(window) == manager;
}

void X11WindowFacts::handleEvent(const XEvent* event)
{
    switch (event->type) {
    case PropertyNotify:
        if (isKeptAtom(event->xproperty.atom))
            if (const auto it = m_windows.find(event->xproperty.window); it != m_windows.end())
                it->properties.remove(event->xproperty.atom);
        break;
    case DestroyNotify:
        m_windows.remove(event->xdestroywindow.window);
        break;
    case ReparentNotify:
        if (const auto it = m_windows.find(event->xreparent.window); it != m_windows.end())
            it->parent.reset();
        break;
    default:
        break;
    }
}

} // namespace quorvane

#include "platform/x11/X11FrontApplication.h"

#include "platform/ProcessNames.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11WindowFacts.h"
#include "platform/x11/X11WindowQueries.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <deque>

namespace quorvane {

using namespace x11;

namespace {

// Server times are 32-bit milliseconds that wrap round every 49 days.
bool serverTimeNotAfter(quint64 a, quint64 b)
{
    return qint32(quint32(a) - quint32(b)) <= 0;
}

// Enough to cover the switches of the few seconds a read can take.
constexpr size_t keptActivations = 64;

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
    m_connection = std::make_unique<X11Connection>(nullptr, displayName);
    if (!m_connection->isOpen())
        return;
    m_display = m_connection->display();
    m_facts = std::make_unique<X11WindowFacts>(m_display);
    m_activeAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    // The manager announces each activation, and each change of its client
    // list, on the root window.
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
    m_connection->setEventHandler([this](XEvent* event) {
        m_facts->handleEvent(event);
        handleEvent(event);
    });
    // What is active now counts from before anything was followed.
    noteActiveWindow(0);
    XFlush(m_display);
}

X11FrontApplication::~X11FrontApplication() = default;

namespace {

struct ActiveChangeSearch {
    Window root;
    Atom active;
    bool found = false;
};

Bool findActiveChange(Display*, XEvent* event, XPointer arg)
{
    auto* search = reinterpret_cast<ActiveChangeSearch*>(arg);
    if (event->type == PropertyNotify && event->xproperty.window == search->root
        && event->xproperty.atom == search->active)
        search->found = true;
    return False; // only looks: nothing is taken from the queue
}

} // namespace

void X11FrontApplication::handleEvent(XEvent* event)
{
    if (event->type != PropertyNotify || event->xproperty.window != DefaultRootWindow(m_display)
        || event->xproperty.atom != m_activeAtom)
        return;
    // The property can only be read as it is now. The reply to that read
    // comes after the events of every change made before it, so a later
    // change queued once the read is done means the value read is that
    // change's, at its time, and it is noted when that event is handled.
    // Looking for one before reading would miss a change made in between.
    const Window window = currentActiveWindow();
    ActiveChangeSearch search{DefaultRootWindow(m_display), m_activeAtom};
    XEvent unused;
    XCheckIfEvent(m_display, &unused, findActiveChange, reinterpret_cast<XPointer>(&search));
    if (!search.found)
        noteActivation(window, event->xproperty.time);
}

void X11FrontApplication::takeInReportedActivations()
{
    XSync(m_display, False);
    m_connection->drainQueued();
}

void X11FrontApplication::noteActiveWindow(quint64 time) { noteActivation(currentActiveWindow(), time); }

void X11FrontApplication::noteActivation(unsigned long window, quint64 time)
{
    std::optional<FrontApp> app;
    if (window != None && isForeign(window)) {
        app = describe(window);
        // Gone already: the change that follows is reported too.
        if (!app)
            return;
    }
    if (!m_activations.empty()) {
        const std::optional<FrontApp>& last = m_activations.back().app;
        if (last.has_value() == app.has_value() && (!app || last->windowId == app->windowId))
            return;
    }
    m_activations.push_back({time, std::move(app)});
    while (m_activations.size() > keptActivations)
        m_activations.pop_front();
}

std::optional<qint64> X11FrontApplication::pidOf(unsigned long window)
{
    if (const auto pid = m_facts->claimedPid(window))
        return pid;
    return m_facts->clientPid(window);
}

bool X11FrontApplication::isForeign(unsigned long window)
{
    if (window == None)
        return false;
    // Asked of the server, so that it holds for windows whose client set
    // no _NET_WM_PID or set a wrong one.
    const std::optional<qint64> pid = m_facts->clientPid(window);
    const std::optional<qint64> claimed = pidOf(window);
    const qint64 ours = QCoreApplication::applicationPid();
    if (pid == ours || claimed == ours)
        return false;
    return !m_facts->isWindowManagersOwn(window);
}

bool X11FrontApplication::hasEwmhWindowManager() { return m_facts->windowManagerCheckWindow() != None; }

unsigned long X11FrontApplication::currentActiveWindow()
{
    if (hasEwmhWindowManager()) {
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        const auto window = windowProperty(m_display, DefaultRootWindow(m_display), active);
        if (window && *window != None && windowExists(m_display, *window))
            return *window;
        // Until the first activation after the manager started the
        // property is absent: the focus tells as much.
    }
    return focusedClient(m_display);
}

unsigned long X11FrontApplication::windowWithKeyboard()
{
    // The manager names the window it gave the focus only once it has
    // handled that window's FocusIn, so right after a switch (the user
    // clicks a window and presses Ctrl+V at once, on a busy machine) the
    // property still names the window left. Keys go where the focus is:
    // a managed client holding it is the one in front. Anything else with
    // the focus (the manager's own window, a menu, nothing) leaves the
    // manager's word.
    if (hasEwmhWindowManager()) {
        const Window focused = focusedClient(m_display);
        if (focused != None && hasProperty(m_display, focused, XInternAtom(m_display, "WM_STATE", False)))
            return focused;
    }
    return currentActiveWindow();
}

std::optional<FrontApp> X11FrontApplication::frontmost()
{
    if (!m_display)
        return std::nullopt;
    // Activations the server reported are taken in first: the caller may
    // be about to bring one of our windows forward (the picker does), and
    // the window it leaves must be on record by then.
    takeInReportedActivations();
    const Window window = windowWithKeyboard();
    if (window == None)
        return std::nullopt;
    return describe(window);
}

std::optional<FrontApp> X11FrontApplication::describe(unsigned long window, bool withGeometry)
{
    FrontApp app;
    app.windowId = window;
    const auto wmClass = m_facts->property(window, XA_WM_CLASS, XA_STRING);
    if (!wmClass && !m_facts->exists(window))
        return std::nullopt;
    if (wmClass && wmClass->format == 8) {
        // Two NUL-terminated strings: instance, then class.
        const QList<QByteArray> parts = wmClass->data.split('\0');
        app.instanceName = QString::fromLocal8Bit(parts.value(0));
        app.bundleId = QString::fromLocal8Bit(parts.value(1));
    }
    app.pid = pidOf(window);
    const auto entry = m_desktopEntries->entryForWindowClass(app.bundleId);
    app.name = entry && !entry->name.isEmpty() ? entry->name : app.bundleId;
    if (withGeometry)
        app.geometry = rootGeometry(m_display, window);
    app.names = applicationNames(identityOf(window, app), m_desktopEntries.get());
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

namespace {

// What our own windows asked of the server on Qt's connection (a window
// shown, told it may now take the focus) is done before anything this
// connection sends: the manager must see a window that accepts the
// keyboard before it is asked to give it one.
void syncQtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

bool X11FrontApplication::activate(quint64 windowId)
{
    if (!m_display || !windowExists(m_display, Window(windowId)))
        return false;
    syncQtConnection();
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

std::optional<quint64> X11FrontApplication::activeWindow()
{
    if (!m_display)
        return std::nullopt;
    XSync(m_display, False);
    return quint64(windowWithKeyboard());
}

bool X11FrontApplication::isShowing(quint64 windowId)
{
    return m_display && windowId != 0 && isViewable(m_display, Window(windowId));
}

std::optional<FrontApp> X11FrontApplication::applicationOf(quint64 windowId)
{
    if (!m_display || windowId == 0)
        return std::nullopt;
    // The facts kept of the window as of now.
    takeInReportedActivations();
    return describe(Window(windowId));
}

quint64 X11FrontApplication::requestsSent() const { return m_display ? quint64(NextRequest(m_display) - 1) : 0; }

} // namespace quorvane

namespace quorvane {

std::optional<FrontApp> X11FrontApplication::foreignFrontAt(std::optional<quint64> time)
{
    if (!m_display)
        return std::nullopt;
    // Activations the server made before now are taken in first.
    takeInReportedActivations();
    if (time) {
        for (auto it = m_activations.crbegin(); it != m_activations.crend(); ++it) {
            if (it->time != 0 && !serverTimeNotAfter(it->time, *time))
                continue;
            // The manager may go on naming a window after it closed: a
            // window that no longer exists is no source.
            if (it->app && !m_facts->exists(Window(it->app->windowId)))
                return std::nullopt;
            return it->app;
        }
    }
    // No time, or one older than anything still on record.
    return foreignNow();
}

std::optional<FrontApp> X11FrontApplication::lastForeign()
{
    if (!m_display)
        return std::nullopt;
    takeInReportedActivations();
    for (auto it = m_activations.crbegin(); it != m_activations.crend(); ++it)
        if (it->app && it->app->windowId != 0 && isViewable(m_display, Window(it->app->windowId)))
            return it->app;
    return foreignNow();
}

std::optional<FrontApp> X11FrontApplication::foreignNow()
{
    const Window window = windowWithKeyboard();
    if (window == None || !isForeign(window))
        return std::nullopt;
    return describe(window);
}

std::optional<FrontApp> X11FrontApplication::applicationOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid)
{
    if (!m_display || ownerWindow == 0)
        return std::nullopt;
    // What the server reported before now is taken in, so that the facts
    // kept of the windows, and the activations, are as of now.
    takeInReportedActivations();
    const Window client = clientOfOwner(Window(ownerWindow), ownerPid);
    if (client == None || !isForeign(client))
        return std::nullopt;
    // Where the window lies is nothing to a copy.
    return describe(client, /*withGeometry=*/false);
}

unsigned long X11FrontApplication::clientOfOwner(unsigned long owner, std::optional<qint64> ownerPid)
{
    // A client window that took the clipboard itself, or a window inside
    // one (a widget with a native window of its own).
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    const bool managed = hasEwmhWindowManager();
    const Window root = DefaultRootWindow(m_display);
    for (Window w = owner; w != None && w != root;) {
        if (m_facts->hasProperty(w, wmState))
            return w;
        if (!managed && m_facts->hasProperty(w, XA_WM_CLASS) && isViewable(m_display, w))
            return w;
        const std::optional<Window> parent = m_facts->parentOf(w);
        if (!parent)
            break;
        w = *parent;
    }

    const QList<Window> clients = topLevelClients();
    // A hidden window of a program names the program's leader window, as
    // its client windows do.
    const Atom leaderAtom = XInternAtom(m_display, "WM_CLIENT_LEADER", False);
    if (const auto leader = m_facts->windowProperty(owner, leaderAtom); leader && *leader != None) {
        QList<Window> led;
        for (const Window client : clients)
            if (client == *leader || m_facts->windowProperty(client, leaderAtom) == leader)
                led.append(client);
        if (const Window found = mostRecentlyActive(led); found != None)
            return found;
    }

    // Otherwise the program's process: its client windows.
    if (!ownerPid)
        ownerPid = m_facts->clientPid(owner);
    if (!ownerPid)
        return None;
    QList<Window> sameProcess;
    for (const Window client : clients)
        if (m_facts->clientPid(client) == ownerPid || pidOf(client) == ownerPid)
            sameProcess.append(client);
    return mostRecentlyActive(sameProcess);
}

QList<unsigned long> X11FrontApplication::topLevelClients()
{
    if (hasEwmhWindowManager()) {
        const Atom clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        QList<unsigned long> clients;
        for (const Window w : m_facts->windowListProperty(DefaultRootWindow(m_display), clientList))
            clients.append(w);
        return clients;
    }
    // Without a manager, the shown children of the root are the clients.
    QList<unsigned long> clients;
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    X11ErrorTrap trap(m_display);
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &rootReturn, &parent, &children, &count)
        && trap.errorCode() == 0) {
        for (unsigned int i = 0; i < count; ++i)
            if (isViewable(m_display, children[i]) && m_facts->hasProperty(children[i], XA_WM_CLASS))
                clients.append(children[i]);
    }
    if (children)
        XFree(children);
    return clients;
}

unsigned long X11FrontApplication::mostRecentlyActive(const QList<unsigned long>& windows) const
{
    if (windows.isEmpty())
        return None;
    for (auto it = m_activations.crbegin(); it != m_activations.crend(); ++it)
        if (it->app && windows.contains(it->app->windowId))
            return it->app->windowId;
    return windows.first();
}

ProgramIdentity X11FrontApplication::identityOf(unsigned long window, const FrontApp& app)
{
    ProgramIdentity identity;
    identity.windowClass = app.bundleId;
    identity.windowInstance = app.instanceName;
    identity.applicationId = m_facts->textProperty(window, "_GTK_APPLICATION_ID");
    identity.desktopFile = m_facts->textProperty(window, "_KDE_NET_WM_DESKTOP_FILE");
    // The server's word, not _NET_WM_PID: a program shown from another
    // host names a process there, which /proc here knows nothing of.
    if (const auto pid = m_facts->clientPid(window))
        identity.process = processNames(*pid).value_or(ProcessNames{});
    return identity;
}

bool X11FrontApplication::isForeignProcess(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return false;
    const Window check = m_facts->windowManagerCheckWindow();
    return check == None || m_facts->clientPid(check) != pid;
}

std::optional<FrontApp> X11FrontApplication::processOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid)
{
    if (!m_display)
        return std::nullopt;
    if (!ownerPid && ownerWindow != 0)
        ownerPid = m_facts->clientPid(Window(ownerWindow));
    if (!ownerPid || !isForeignProcess(*ownerPid))
        return std::nullopt;
    const std::optional<ProcessNames> process = processNames(*ownerPid);
    if (!process)
        return std::nullopt;
    FrontApp app;
    app.pid = ownerPid;
    app.bundleId = process->executable.isEmpty() ? process->command : process->executable;
    app.names = applicationNames(ProgramIdentity{{}, {}, {}, {}, *process}, m_desktopEntries.get());
    app.name = app.bundleId;
    for (const DesktopEntry& entry : m_desktopEntries->entriesNamedBy({process->executable, process->command}))
        if (!entry.name.isEmpty()) {
            app.name = entry.name;
            break;
        }
    return app;
}

} // namespace quorvane

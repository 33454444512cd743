// The front window and its application, with openbox (EWMH) and without
// any window manager, against real foreign windows.
#include "platform/x11/X11FrontApplication.h"

#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11WindowQueries.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The qvwindow helper: a foreign Qt window with a given title and class.
class ForeignWindow {
public:
    // Blocks until the helper has printed its window line, for up to a minute. If none comes, id()
    // stays 0, and a test must check for that or wait for the window to be in front.
    ForeignWindow(const QString& title, const QString& className, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_proc.setProcessEnvironment(env);
        m_proc.start(helperPath(QStringLiteral("qvwindow")),
                     {QStringLiteral("--title"), title, QStringLiteral("--class"), className});
        waitUntil([&] {
            // Output is gathered over several looks, since the line can arrive in pieces; without
            // the newline the id might be cut short.
            m_out.append(m_proc.readAllStandardOutput());
            const qsizetype at = m_out.indexOf("window ");
            const qsizetype end = m_out.indexOf('\n', at);
            if (at < 0 || end < 0)
                return false;
            // Seven is the length of "window ". For "window 4194311\n" at 0, the newline is at 14,
            // so mid(7, 7) yields "4194311".
            m_id = m_out.mid(at + 7, end - at - 7).toULongLong();
            return true;
        }, 60000);
    }
    ~ForeignWindow()
    {
        // The helper's input is closed first and it gets two seconds to leave by itself before it
        // is killed. The destructor waits for the process, so tests can end a scope to make a
        // window go away.
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(2000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }
    quint64 id() const { return m_id; }
    qint64 pid() const { return m_proc.processId(); }
    // Not const, because it drains the pipe into m_out. It returns everything printed since the
    // start, including what the constructor read.
    QByteArray output()
    {
        m_out.append(m_proc.readAllStandardOutput());
        return m_out;
    }
    // Counts from the start of the helper, so a test compares it with an earlier value instead of
    // expecting a fixed number.
    int focusCount() { return int(output().count("focus in")); }

private:
    QProcess m_proc;
    QByteArray m_out;
    quint64 m_id = 0;
};

// The qvclipowner helper with a window of its own: a program that copies
// from its window, whose clipboard is held by a hidden window Qt makes.
// Started without running our event loop.
class WindowedOwner {
public:
    WindowedOwner(const QString& className, const QString& text)
    {
        m_proc.start(helperPath(QStringLiteral("qvclipowner")),
                     {QStringLiteral("--window"), className, QStringLiteral("--text"), text});
        // Waits for the final word without handling our events. The window line is looked for only
        // in what has been read by then; if it is absent, m_window stays 0 and ready() is false.
        readOutputUntil(m_proc, m_out, "ready");
        const qsizetype at = m_out.indexOf("window ");
        const qsizetype end = m_out.indexOf('\n', at);
        if (at >= 0 && end > at)
            m_window = m_out.mid(at + 7, end - at - 7).toULongLong();
    }
    ~WindowedOwner()
    {
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(2000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }
    // Both parts are needed: "ready" alone would let a missing window id through, and the tests
    // compare that id with the clipboard's owner.
    bool ready() const { return m_out.contains("ready") && m_window != 0; }
    quint64 window() const { return m_window; }
    qint64 pid() const { return m_proc.processId(); }

private:
    QProcess m_proc;
    QByteArray m_out;
    quint64 m_window = 0;
};

// The window the manager names active, read on a connection of the test's
// own, without running our event loop.
class ActiveWindowProbe {
public:
    ActiveWindowProbe() : m_dpy(XOpenDisplay(nullptr)) {}
    ~ActiveWindowProbe()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    // Gives 0 when the property is absent, empty or of another type: the server then returns no
    // items, so count is not 1.
    quint64 active() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        quint64 window = 0;
        if (XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), XInternAtom(m_dpy, "_NET_ACTIVE_WINDOW", False), 0, 1,
                               False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
            && data && count == 1)
            window = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return window;
    }
    // Polls, sleeping between looks; our event loop does not run.
    bool waitUntilActive(quint64 window) const
    {
        QDeadlineTimer deadline(60000);
        while (active() != window) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    // Returns None, which is 0, while nobody owns the clipboard.
    quint64 clipboardOwner() const { return XGetSelectionOwner(m_dpy, XInternAtom(m_dpy, "CLIPBOARD", False)); }

private:
    Display* m_dpy;
};

// Gives each test an application index over a temporary folder of its own, so that the expected
// names depend on the entries the test writes and not on what is installed on the machine. Tests
// write their entries first, then make the X11FrontApplication that shares the index, then start
// foreign windows and wait for them to be in front.
class X11FrontApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_apps.path()).mkpath(QStringLiteral("applications"));
        m_index = std::make_shared<DesktopEntryIndex>(QStringList{m_apps.filePath(QStringLiteral("applications"))});
    }
    // Keys are whole lines, each with its newline, and land in the one group written here. Writing
    // the same file name again replaces the entry.
    void desktopFile(const QString& fileName, const QByteArray& keys)
    {
        QFile file(m_apps.filePath(QStringLiteral("applications/") + fileName));
        file.open(QIODevice::WriteOnly);
        file.write("[Desktop Entry]\nType=Application\n" + keys);
    }
    // A new window comes to the front only after the helper, the server and the manager have each
    // done their part, so the front is asked repeatedly. False means it did not get there within a
    // minute.
    bool waitForFront(X11FrontApplication& front, quint64 windowId)
    {
        return waitUntil([&] {
            const auto app = front.frontmost();
            return app && app->windowId == windowId;
        }, 60000);
    }

    QTemporaryDir m_apps;
    std::shared_ptr<DesktopEntryIndex> m_index;
};

} // namespace

TEST_F(X11FrontApplicationTest, ReportsTheActiveWindowsApplication)
{
    // The file name does not resemble the class, so the expected name can be found only through
    // StartupWMClass.
    desktopFile(QStringLiteral("probe-editor.desktop"), "Name=Probe Editor\nStartupWMClass=QvProbe\nIcon=probe\n");
    X11FrontApplication front(m_index);
    ASSERT_TRUE(front.isAvailable());
    ForeignWindow window(QStringLiteral("Fenster ✓ eins"), QStringLiteral("QvProbe"));
    ASSERT_NE(window.id(), 0u);
    ASSERT_TRUE(waitForFront(front, window.id()));
    const auto app = front.frontmost();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, QStringLiteral("QvProbe"));
    // WM_CLASS holds two strings, instance and class. The helper was told only the class, and its
    // instance is its program name; mixing up the two would fail here or in the check above.
    EXPECT_EQ(app->instanceName, QStringLiteral("qvwindow"));
    EXPECT_EQ(app->pid, window.pid());
    EXPECT_EQ(app->name, QStringLiteral("Probe Editor"));
    EXPECT_EQ(front.windowTitle(app->windowId), QStringLiteral("Fenster ✓ eins"));
}

TEST_F(X11FrontApplicationTest, TellsWhereTheFrontWindowLies)
{
    X11FrontApplication front(m_index);
    ForeignWindow window(QStringLiteral("Placed"), QStringLiteral("QvPlaced"));
    ASSERT_TRUE(waitForFront(front, window.id()));
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(window.id()), QStringLiteral("700"),
                                        QStringLiteral("500")});
    // The window manager moves its frame there; the window itself lies
    // inside the frame, below the title bar.
    ASSERT_TRUE(waitUntil([&] {
        const auto app = front.frontmost();
        // The allowance is for the frame: up to 19 pixels of left border and 39 of title bar. A
        // window at 701, 520 passes; one still at its old place, or a position given relative to
        // the frame, does not.
        return app && app->geometry.x() >= 700 && app->geometry.x() < 720 && app->geometry.y() >= 500
            && app->geometry.y() < 540;
    }, 60000)) << front.frontmost()->geometry.x() << "," << front.frontmost()->geometry.y();
    // The size is that of the window without its frame; border and title bar would make it larger.
    EXPECT_EQ(front.frontmost()->geometry.size(), QSize(300, 60));
}

TEST_F(X11FrontApplicationTest, NameFallsBackToTheDesktopFileNamedLikeTheClassThenToTheClass)
{
    // No StartupWMClass here, so only the file name can match. It is in lower case while the class
    // is QvNamed, so the match must not depend on case.
    desktopFile(QStringLiteral("qvnamed.desktop"), "Name=Named By File\n");
    X11FrontApplication front(m_index);
    {
        ForeignWindow window(QStringLiteral("a"), QStringLiteral("QvNamed"));
        ASSERT_TRUE(waitForFront(front, window.id()));
        EXPECT_EQ(front.frontmost()->name, QStringLiteral("Named By File"));
    }
    // No entry fits this class by key or by file name, which leaves the class itself as the name.
    ForeignWindow other(QStringLiteral("b"), QStringLiteral("QvNobody"));
    ASSERT_TRUE(waitForFront(front, other.id()));
    EXPECT_EQ(front.frontmost()->name, QStringLiteral("QvNobody"));
}

TEST_F(X11FrontApplicationTest, ActivateBringsAnEarlierWindowBack)
{
    X11FrontApplication front(m_index);
    ForeignWindow first(QStringLiteral("first"), QStringLiteral("QvFirst"));
    ASSERT_TRUE(waitForFront(front, first.id()));
    ForeignWindow second(QStringLiteral("second"), QStringLiteral("QvSecond"));
    ASSERT_TRUE(waitForFront(front, second.id()));
    // Qt reports a focus loss only once it has lasted a moment.
    ASSERT_TRUE(waitUntil([&] { return first.output().contains("focus out"); }));
    // The first window had the focus before, so a "focus in" is already in its output. Only a
    // higher count proves that the focus came back.
    const int focusBefore = first.focusCount();
    EXPECT_TRUE(front.activate(first.id()));
    ASSERT_TRUE(waitForFront(front, first.id()));
    // The front alone would show what the manager says; the helper's own output shows that the
    // keyboard focus really reached the window.
    EXPECT_TRUE(waitUntil([&] { return first.focusCount() > focusBefore; })) << first.output().constData();
}

TEST_F(X11FrontApplicationTest, GoneWindowsAreReportedNotFatal)
{
    X11FrontApplication front(m_index);
    quint64 gone = 0;
    {
        ForeignWindow window(QStringLiteral("short-lived"), QStringLiteral("QvGone"));
        // The id is kept past the scope. The helper ends with the scope, and the id then names a
        // window the server no longer knows.
        gone = window.id();
        ASSERT_TRUE(waitForFront(front, gone));
    }
    EXPECT_FALSE(front.windowTitle(gone).has_value());
    EXPECT_FALSE(front.activate(gone));
    // Zero is None, no window at all, and must give an empty answer just like a vanished one.
    EXPECT_FALSE(front.windowTitle(0).has_value());
    const auto app = front.frontmost();
    // What comes to the front afterwards is up to the manager, and it may be nothing, so the test
    // only rules out the window that is gone.
    if (app) {
        EXPECT_NE(app->windowId, gone);
    }
}

TEST_F(X11FrontApplicationTest, ReadsLegacyWindowNames)
{
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_TRUE(dpy);
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the final e would become part of the escape. The bytes are Latin-1, the encoding of the
    // STRING type used below.
    const QByteArray latin1("Gr\xfc\xdf" "e");
    XChangeProperty(dpy, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.constData()), int(latin1.size()));
    // The front reads over another connection. Without the sync the change could still sit in this
    // one's buffer when the title is asked for.
    XSync(dpy, False);
    X11FrontApplication front(m_index);
    EXPECT_EQ(front.windowTitle(w), QStringLiteral("Grüße"));
    const QByteArray utf8 = QStringLiteral("Neu ✓").toUtf8();
    // WM_NAME keeps its old value, so the second check also shows that _NET_WM_NAME wins when both
    // are present.
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    XSync(dpy, False);
    EXPECT_EQ(front.windowTitle(w), QStringLiteral("Neu ✓"));
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
}

// A second X server of the test's own, without a window manager, with
// stale EWMH properties left on its root as a crashed manager leaves them.
TEST_F(X11FrontApplicationTest, WithoutAWindowManagerTheInputFocusDecides)
{
    // Read before bare.start(), so that the main server's name can be put back whatever start()
    // does to the environment.
    const QByteArray mainDisplay = qgetenv("DISPLAY");
    XvfbServer bare;
    ASSERT_TRUE(bare.start(/*withWindowManager=*/false));
    const QByteArray bareDisplay = bare.display().toLatin1();
    qputenv("DISPLAY", mainDisplay); // the rest of this process stays on the main server

    Display* dpy = XOpenDisplay(bareDisplay.constData());
    ASSERT_TRUE(dpy);
    const Window root = DefaultRootWindow(dpy);
    // Made and destroyed at once, to get an id that was valid and now names nothing. Both root
    // properties point to it, so neither may be believed merely because it is set.
    const Window dead = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(dpy, dead);
    // For format 32 Xlib reads an array of longs, whatever the size of a long, so the id is passed
    // as one.
    const long deadId = long(dead);
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"})
        XChangeProperty(dpy, root, XInternAtom(dpy, name, False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&deadId), 1);
    XSync(dpy, False);

    // Only the helpers get the bare server's name, in a copy of the environment; front is given
    // the display directly.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), bare.display());
    X11FrontApplication front(m_index, bareDisplay);
    ASSERT_TRUE(front.isAvailable());
    // Without a manager nobody else moves the focus: it is put in each
    // window as the user's click would (a window's own request can lose to
    // the other's later one on a busy machine).
    const auto focusOnceShown = [&](quint64 window) {
        waitUntil([&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(dpy, Window(window), &attributes) && attributes.map_state == IsViewable;
        }, 60000);
        XSetInputFocus(dpy, Window(window), RevertToParent, CurrentTime);
        XSync(dpy, False);
    };
    ForeignWindow first(QStringLiteral("erste"), QStringLiteral("QvBareOne"), env);
    focusOnceShown(first.id());
    ASSERT_TRUE(waitForFront(front, first.id()));
    ForeignWindow second(QStringLiteral("zweite"), QStringLiteral("QvBareTwo"), env);
    focusOnceShown(second.id());
    ASSERT_TRUE(waitForFront(front, second.id()));
    const auto app = front.frontmost();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, QStringLiteral("QvBareTwo"));
    EXPECT_EQ(app->pid, second.pid());
    EXPECT_EQ(front.windowTitle(app->windowId), QStringLiteral("zweite"));

    // The test does not move the focus itself this time. With no manager to act on a request,
    // activate() has to bring the focus over on its own.
    EXPECT_TRUE(front.activate(first.id()));
    EXPECT_TRUE(waitForFront(front, first.id()));
    XCloseDisplay(dpy);
}

// Right after a switch the manager still names the window left until it
// has handled the focus change: keys pressed then go where the focus is,
// and so does the front. Played on a server of the test's own, with the
// manager's part done by hand.
TEST_F(X11FrontApplicationTest, WhileTheManagerLagsTheFocusedClientIsInFront)
{
    const QByteArray mainDisplay = qgetenv("DISPLAY");
    XvfbServer bare;
    ASSERT_TRUE(bare.start(/*withWindowManager=*/false));
    const QByteArray bareDisplay = bare.display().toLatin1();
    qputenv("DISPLAY", mainDisplay);

    Display* dpy = XOpenDisplay(bareDisplay.constData());
    ASSERT_TRUE(dpy);
    const Window root = DefaultRootWindow(dpy);
    const auto setWindowProperty = [&](Window on, const char* name, Window value) {
        const long id = long(value);
        XChangeProperty(dpy, on, XInternAtom(dpy, name, False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
    };
    const Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    // Under EWMH a live manager is known by a window that the root names and that names itself by
    // the same property. Both halves are set here, so unlike the stale ids of the previous test
    // this manager counts as running.
    setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
    setWindowProperty(root, "_NET_SUPPORTING_WM_CHECK", check);
    // A window of the manager's, such as a menu: neither managed nor in front.
    const Window menu = XCreateSimpleWindow(dpy, root, 0, 0, 50, 50, 0, 0, 0);
    // Mapped because only a viewable window can take the focus in the cases below. It gets no
    // WM_STATE, which is what sets it apart from the two managed windows.
    XMapWindow(dpy, menu);
    XSync(dpy, False);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), bare.display());
    X11FrontApplication front(m_index, bareDisplay);
    ASSERT_TRUE(front.isAvailable());
    ForeignWindow left(QStringLiteral("left"), QStringLiteral("QvLeft"), env);
    ForeignWindow clicked(QStringLiteral("clicked"), QStringLiteral("QvClicked"), env);
    // There is no waiting for the front here: nothing has set the focus or the active window yet,
    // so only the ids are checked.
    ASSERT_NE(left.id(), 0u);
    ASSERT_NE(clicked.id(), 0u);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    // A manager puts WM_STATE on the windows it manages. With none running, the test marks both by
    // hand, after they are shown as a manager would leave them.
    for (const Window managed : {Window(left.id()), Window(clicked.id())}) {
        ASSERT_TRUE(waitUntil([&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(dpy, managed, &attributes) && attributes.map_state == IsViewable;
        }, 60000));
        // WM_STATE has two items, the state and the icon window; None says there is no icon
        // window. They are longs, as Xlib expects for format 32.
        const long state[2] = {1 /* NormalState */, long(None)};
        XChangeProperty(dpy, managed, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
    }
    // This stays on the left window through all the cases, so an answer of clicked can come only
    // from the focus.
    setWindowProperty(root, "_NET_ACTIVE_WINDOW", Window(left.id()));
    // A client embedded in the clicked window (a terminal in a tabbing
    // program's window) holds the focus itself, with a class of its own.
    const Window embedded = XCreateSimpleWindow(dpy, Window(clicked.id()), 0, 0, 20, 20, 0, 0, 0);
    XClassHint hint{const_cast<char*>("embedded"), const_cast<char*>("QvEmbedded")};
    // The embedded window gets a class but no WM_STATE. If the class were taken as the mark of a
    // client, the third case would name this window and not the managed one around it.
    XSetClassHint(dpy, embedded, &hint);
    XMapWindow(dpy, embedded);
    XSync(dpy, False);

    // Where a paste waiting for its window finds the keyboard: the same
    // window as the front, but none while a window of the manager's own
    // holds it, since the manager pastes nothing.
    const struct {
        const char* what;
        Window focus;
        quint64 inFront;
        // Zero means that no client gets the keys. It differs from inFront only in the second
        // case, where the front falls back to the manager's word.
        quint64 keysGoTo;
    } cases[] = {
        {"the focus moved on, the manager's word not yet", Window(clicked.id()), clicked.id(), clicked.id()},
        {"the focus in a window of the manager's", menu, left.id(), 0},
        {"the focus in a client embedded in a managed window", embedded, clicked.id(), clicked.id()},
    };
    // Only the focus changes between rounds. On clicked, it overrules the active window, left. On
    // menu, no managed window is found, so left stays in front and the keys go to no client. On
    // embedded, the managed window around it, clicked, is the answer to both questions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XSetInputFocus(dpy, c.focus, RevertToParent, CurrentTime);
        XSync(dpy, False);
        const auto app = front.frontmost();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->windowId, c.inFront);
        // Both ways of asking must agree, or a caller could take the application of one window and
        // paste into another.
        EXPECT_EQ(front.activeWindow(), std::optional<quint64>(c.inFront));
        EXPECT_EQ(quint64(x11::focusedClient(dpy)), c.keysGoTo);
    }
    XCloseDisplay(dpy);
}

// --- Where a copy came from -----------------------------------------------

TEST_F(X11FrontApplicationTest, AnOwnersHiddenWindowIsTracedToItsApplication)
{
    X11FrontApplication front(m_index);
    ActiveWindowProbe probe;
    WindowedOwner vault(QStringLiteral("QvVault"), QStringLiteral("a secret"));
    ASSERT_TRUE(vault.ready());
    // Brought to the front after the copy, so that an answer taken from the active window instead
    // of the owner would say QvOther and fail.
    ForeignWindow other(QStringLiteral("other"), QStringLiteral("QvOther"));
    ASSERT_TRUE(waitForFront(front, other.id()));

    const quint64 owner = probe.clipboardOwner();
    // Zero would mean that nobody holds the clipboard, and the checks below would then prove
    // nothing.
    ASSERT_NE(owner, 0u);
    ASSERT_NE(owner, vault.window()) << "Qt takes the clipboard with a hidden window";
    const auto app = front.applicationOfOwner(owner, std::nullopt);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, QStringLiteral("QvVault"));
    EXPECT_EQ(app->windowId, vault.window());
    EXPECT_EQ(app->pid, vault.pid());

    // A command-line tool has no window to trace to.
    ForeignClient xclip(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, "tool");
    // The tool takes the clipboard only some time after its start; asking sooner would trace the
    // vault's window again.
    ASSERT_TRUE(waitUntil([&] { return probe.clipboardOwner() != owner; }));
    EXPECT_FALSE(front.applicationOfOwner(probe.clipboardOwner(), std::nullopt));
}

TEST_F(X11FrontApplicationTest, TheFrontAtAChangeIsTheOneActiveThenNotTheOneActiveNow)
{
    // The front and the pasteboard are both made before the copy, since the front is later asked
    // about a moment that has passed.
    X11FrontApplication front(m_index);
    X11Pasteboard pasteboard;
    ASSERT_TRUE(pasteboard.isAvailable());
    ForeignWindow terminal(QStringLiteral("terminal"), QStringLiteral("QvTerminal"));
    ASSERT_TRUE(waitForFront(front, terminal.id()));

    // Set up before the tool starts, so that a change signalled early is not missed by the wait.
    QSignalSpy changed(&pasteboard, &Pasteboard::changed);
    ForeignClient xclip(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, "copied");
    ASSERT_TRUE(changed.wait(60000));
    const auto origin = pasteboard.contents().origin;
    ASSERT_TRUE(origin);
    // In X a time of 0 means CurrentTime, not a moment on the server's clock, so it could not
    // place the copy in the past.
    EXPECT_NE(origin->time, 0u);

    ForeignWindow browser(QStringLiteral("browser"), QStringLiteral("QvBrowser"));
    ASSERT_TRUE(waitForFront(front, browser.id()));
    // Two windows, two answers: the copy's time falls while the terminal was active, so it gives
    // QvTerminal, though the browser is in front by now. Without a time the question is about the
    // present and gives QvBrowser.
    const auto then = front.foreignFrontAt(origin->time);
    ASSERT_TRUE(then);
    EXPECT_EQ(then->bundleId, QStringLiteral("QvTerminal"));
    const auto now = front.foreignFrontAt(std::nullopt);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->bundleId, QStringLiteral("QvBrowser"));
}

TEST_F(X11FrontApplicationTest, WhileOurWindowOrTheWindowManagerIsActiveNoApplicationIsInFront)
{
    X11FrontApplication front(m_index);
    X11Pasteboard pasteboard;
    ASSERT_TRUE(pasteboard.isAvailable());
    // Keeps each tool until the test ends, so that none is destroyed between one copy and the
    // next.
    std::vector<std::unique_ptr<ForeignClient>> tools;
    // The server's time of a copy made now by a program without a window.
    const auto copiedAt = [&](const QByteArray& text) -> quint64 {
        const qint64 before = pasteboard.changeCount();
        tools.push_back(std::make_unique<ForeignClient>(
            QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")}, text));
        if (!waitUntil([&] { return pasteboard.changeCount() > before && pasteboard.contents().text == text; }, 60000))
            return 0;
        return pasteboard.contents().origin ? pasteboard.contents().origin->time : 0;
    };

    auto editor = std::make_unique<ForeignWindow>(QStringLiteral("editor"), QStringLiteral("QvEditor"));
    ASSERT_TRUE(waitForFront(front, editor->id()));
    const quint64 inEditor = copiedAt("in the editor");
    ASSERT_NE(inEditor, 0u);

    // One of our own windows comes to the front (the picker does).
    auto ours = std::make_unique<QWidget>();
    ours->setWindowTitle(QStringLiteral("ours"));
    ours->resize(200, 100);
    ours->show();
    // Asking for the id makes Qt create the native window if there is none yet. The number is kept
    // because it is needed after the widget is gone.
    const quint64 ourWindow = ours->winId();
    ASSERT_TRUE(front.activate(ourWindow));
    // frontmost() does report our own window; it is foreignFrontAt() that must leave it out.
    ASSERT_TRUE(waitForFront(front, ourWindow));
    const quint64 inOurs = copiedAt("while ours is in front");
    ASSERT_NE(inOurs, 0u);
    EXPECT_FALSE(front.foreignFrontAt(std::nullopt)) << "the editor left behind is not in front";
    EXPECT_FALSE(front.foreignFrontAt(inOurs));
    // The earlier time must still lead to the editor although the front has moved on since: what
    // is in front now does not change what was in front then.
    const auto then = front.foreignFrontAt(inEditor);
    ASSERT_TRUE(then);
    EXPECT_EQ(then->bundleId, QStringLiteral("QvEditor"));
    EXPECT_FALSE(front.applicationOfOwner(ourWindow, std::nullopt)) << "our own windows are no owner's";

    // With no client window left, the manager keeps the focus itself; the
    // editor, closed by now, is no longer in front either.
    ours.reset();
    // Read before the reset, which leaves no object to ask.
    const quint64 editorWindow = editor->id();
    editor.reset();
    // Closing windows takes effect with a delay. Either outcome is accepted, no front at all or a
    // window that is neither of the two closed, since a manager may hold the focus in a window of
    // its own.
    ASSERT_TRUE(waitUntil([&] {
        const auto app = front.frontmost();
        return !app || (app->windowId != editorWindow && app->windowId != ourWindow);
    }));
    const quint64 afterAll = copiedAt("with nothing in front");
    ASSERT_NE(afterAll, 0u);
    // Checked for the present and for the time of the last copy: neither the editor nor our window
    // may linger as the answer once both are closed.
    EXPECT_FALSE(front.foreignFrontAt(std::nullopt));
    EXPECT_FALSE(front.foreignFrontAt(afterAll));
    // If something is reported here, it must not be the closed editor or a window of this process.
    if (const auto managers = front.frontmost()) {
        EXPECT_NE(managers->windowId, editorWindow);
        EXPECT_NE(managers->pid, QCoreApplication::applicationPid());
    }
}

// Which program a copy is recorded from, in a real X session: the program
// that took the clipboard, or the window active when the copy was made,
// even when the user has moved to another window before the copy is read.
// The test holds our event loop still while it copies and switches
// windows, as a busy moment would. An excluded program is known by any
// name its window, its process or its desktop file gives, also when it
// shows no window at all. What names a program is kept between copies,
// so that tracing one asks the X server little however many windows are
// open, and is read again once the server reports it changed.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "platform/Clock.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A foreign program started without running our event loop: it is ready
// once it printed `readyLine`.
class Program {
public:
    Program(const QString& path, const QStringList& args, const QByteArray& readyLine)
    {
        m_proc.start(path, args);
        readOutputUntil(m_proc, m_out, readyLine);
    }
    ~Program()
    {
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(2000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }
    void send(const QByteArray& line)
    {
        m_proc.write(line + '\n');
        m_proc.waitForBytesWritten(5000);
    }
    // Ends the program, running our event loop meanwhile (it may ask us to
    // keep its clipboard as it exits), and gives all it printed.
    QByteArray finish()
    {
        m_proc.closeWriteChannel();
        waitUntil([&] { return m_proc.state() == QProcess::NotRunning; }, 60000);
        m_out.append(m_proc.readAllStandardOutput());
        return m_out;
    }
    quint64 window() const
    {
        const qsizetype at = m_out.indexOf("window ");
        const qsizetype end = m_out.indexOf('\n', at);
        return at >= 0 && end > at ? m_out.mid(at + 7, end - at - 7).toULongLong() : 0;
    }

private:
    QProcess m_proc;
    QByteArray m_out;
};

quint64 activeWindow(Display* dpy)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    quint64 window = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success
        && data && count == 1)
        window = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return window;
}

// Polls with short sleeps, without running our event loop.
bool becomesActive(Display* dpy, quint64 window)
{
    QDeadlineTimer deadline(60000);
    while (activeWindow(dpy) != window) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The clipboard-owner helper under another program's name, as its
// process shows it (and, with a window, its WM_CLASS instance).
QString helperNamed(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!QFile::exists(path)) {
        EXPECT_TRUE(QFile::copy(helperPath(QStringLiteral("qvclipowner")), path));
    }
    return path;
}

// Sets a text property on a foreign window, as its toolkit would.
void setTextProperty(Display* dpy, quint64 window, const char* name, const QByteArray& value)
{
    XChangeProperty(dpy, Window(window), XInternAtom(dpy, name, False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(value.constData()), int(value.size()));
    XSync(dpy, False);
}

class CopySourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasteboard.isAvailable());
        ASSERT_TRUE(front.isAvailable());
        ASSERT_TRUE(dpy);
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        StoreSettings settings;
        settings.saveHistoryToDisk = false;
        settings.customExcludedBundleIDs = {QStringLiteral("QvVault")};
        settings.save(defaults);
        // No poll: the clipboard's own report brings each copy in.
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &Clock::system(), dir.path(), quietStoreTimings()});
    }
    void TearDown() override
    {
        store.reset();
        if (dpy)
            XCloseDisplay(dpy);
    }

    // A foreign window of the given class, shown and active.
    std::unique_ptr<Program> window(const QString& className)
    {
        auto program = std::make_unique<Program>(helperPath(QStringLiteral("qvwindow")),
                                                 QStringList{QStringLiteral("--title"), className,
                                                             QStringLiteral("--class"), className},
                                                 "focus in");
        EXPECT_TRUE(becomesActive(dpy, program->window()));
        return program;
    }

    // Waits until `text` is the newest item.
    bool arrives(const QString& text)
    {
        return waitUntil([&] { return !store->items().isEmpty() && store->items().first().content == text; }, 60000);
    }

    void exclude(const QStringList& custom)
    {
        StoreSettings settings = store->settings();
        settings.customExcludedBundleIDs = custom;
        store->setSettings(settings);
    }

    // Brings a window forward while our event loop stands still.
    void switchTo(const Program& program)
    {
        ASSERT_TRUE(front.activate(program.window()));
        ASSERT_TRUE(becomesActive(dpy, program.window()));
    }

    QTemporaryDir dir;
    QTemporaryDir programs;
    // Waits for a slow owner: a busy machine can hold one back for longer
    // than the usual time-out.
    X11Pasteboard pasteboard{X11PasteboardOptions{.targetTimeoutMs = 600000}};
    X11FrontApplication front;
    UserDefaults defaults;
    Display* dpy = XOpenDisplay(nullptr);
    std::unique_ptr<ClipboardManager> store;
};

TEST_F(CopySourceTest, ACopyInAnExcludedProgramStaysOutThoughAnotherWindowCameForward)
{
    const auto other = window(QStringLiteral("QvOther"));
    ASSERT_TRUE(waitUntil([&] { return front.frontmost() && front.frontmost()->bundleId == QLatin1String("QvOther"); }));
    {
        // Copied in the vault's window; the user moves on at once.
        Program vault(helperPath(QStringLiteral("qvclipowner")),
                      {QStringLiteral("--window"), QStringLiteral("QvVault"), QStringLiteral("--text"),
                       QStringLiteral("correct horse battery staple")},
                      "ready");
        ASSERT_TRUE(becomesActive(dpy, vault.window()));
        switchTo(*other);

        ASSERT_TRUE(waitUntil([] { return loggedText().contains(QStringLiteral("CAPTURE_SKIPPED")); }, 60000))
            << loggedText().toStdString();
        EXPECT_TRUE(loggedText().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=QvVault reason=custom_excluded")))
            << loggedText().toStdString();
        EXPECT_TRUE(store->items().isEmpty());
        // Nothing of the copy was asked for, not even to keep it.
        EXPECT_FALSE(vault.finish().contains("served")) << vault.finish().toStdString();
    }
}

TEST_F(CopySourceTest, ACommandRunInATerminalIsRecordedFromTheTerminal)
{
    const auto terminal = window(QStringLiteral("QvTerminal"));
    const auto browser = window(QStringLiteral("QvBrowser"));
    switchTo(*terminal);
    // The user works in the terminal for a while.
    ASSERT_TRUE(waitUntil([&] {
        const auto app = front.foreignFrontAt(std::nullopt);
        return app && app->bundleId == QLatin1String("QvTerminal");
    }));

    // xclip takes the clipboard; the browser comes forward before we look.
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(dpy, clipboard);
    int rc = -1;
    runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, &rc,
            "output of a command");
    ASSERT_EQ(rc, 0);
    QDeadlineTimer deadline(60000);
    while (XGetSelectionOwner(dpy, clipboard) == before && !deadline.hasExpired())
        QThread::msleep(5);
    switchTo(*browser);

    ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty(); }, 60000));
    EXPECT_EQ(store->items().first().content, QStringLiteral("output of a command"));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvTerminal"));
}

TEST_F(CopySourceTest, ACopyWithoutAWindowWhileOursIsInFrontHasNoSourceAndNoExclusionOfAnother)
{
    {
        // The user worked in the excluded program for a while, and closed it.
        const auto vault = window(QStringLiteral("QvVault"));
        ASSERT_TRUE(waitUntil([&] {
            const auto app = front.foreignFrontAt(std::nullopt);
            return app && app->bundleId == QLatin1String("QvVault");
        }));
    }
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("ours"));
    ours.resize(200, 100);
    ours.show();
    ASSERT_TRUE(front.activate(ours.winId()));
    ASSERT_TRUE(becomesActive(dpy, ours.winId()));

    // A command run elsewhere (a tray tool, a timer) copies meanwhile.
    int rc = -1;
    runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, &rc,
            "copied by a tool");
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty(); }, 60000)) << loggedText().toStdString();
    EXPECT_EQ(store->items().first().content, QStringLiteral("copied by a tool"));
    EXPECT_EQ(store->items().first().sourceApp, std::nullopt);
    EXPECT_FALSE(loggedText().contains(QStringLiteral("CAPTURE_SKIPPED"))) << loggedText().toStdString();
}

// The window manager may go on naming a window active after it closed; a
// command that copies afterwards, with no other window brought forward,
// was not made in it: the copy has no source, and the closed program's
// exclusion does not turn it away.
TEST_F(CopySourceTest, AWindowThatClosedIsNoSourceOfALaterCopy)
{
    for (const QString& className : {QStringLiteral("QvVault"), QStringLiteral("QvEditor")}) {
        SCOPED_TRACE(className.toStdString());
        quint64 closed = 0;
        {
            const auto program = window(className);
            closed = program->window();
            ASSERT_TRUE(waitUntil([&] {
                const auto app = front.foreignFrontAt(std::nullopt);
                return app && app->bundleId == className;
            }));
        }
        ASSERT_TRUE(waitUntil([&] {
            XWindowAttributes attributes;
            X11ErrorTrap trap(dpy);
            return !XGetWindowAttributes(dpy, Window(closed), &attributes) || trap.errorCode() != 0;
        }));
        const QString text = QStringLiteral("copied after %1 closed").arg(className);
        int rc = -1;
        runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, &rc,
                text.toUtf8());
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty() && store->items().first().content == text; }))
            << loggedText().toStdString();
        EXPECT_EQ(store->items().first().sourceApp, std::nullopt);
        EXPECT_FALSE(loggedText().contains(QStringLiteral("CAPTURE_SKIPPED"))) << loggedText().toStdString();
    }
}

TEST_F(CopySourceTest, AnApplicationChosenByItsDesktopFileIsKnownByWhatItsWindowSays)
{
    // Installed as distributions ship it: a reverse-domain file name and no
    // StartupWMClass.
    const QString applications = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("applications"));
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile desktopFile(QDir(applications).filePath(QStringLiteral("org.xfce.mousepad.desktop")));
    ASSERT_TRUE(desktopFile.open(QIODevice::WriteOnly));
    desktopFile.write("[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %U\n");
    desktopFile.close();
    std::optional<QString> chosen; // what the chooser stores for it
    for (const DesktopEntry& entry : DesktopEntryIndex().applications())
        if (entry.name == QLatin1String("Mousepad"))
            chosen = entry.windowClass();
    ASSERT_EQ(chosen, QStringLiteral("org.xfce.mousepad"));
    exclude({*chosen, QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Sketch")});
    const auto other = window(QStringLiteral("QvOther"));

    struct Case {
        const char* what;
        QString program;        // the process's name
        QString windowClass;
        const char* property;   // set on the window before the copy
        QByteArray value;
    };
    const QList<Case> cases{
        {"WM_CLASS mousepad/Mousepad", QStringLiteral("mousepad"), QStringLiteral("Mousepad"), nullptr, {}},
        {"the GTK application id", QStringLiteral("qvclipowner"), QStringLiteral("QvNotes"), "_GTK_APPLICATION_ID",
         "org.example.Notes"},
        {"the KDE desktop file", QStringLiteral("qvclipowner"), QStringLiteral("QvSketch"), "_KDE_NET_WM_DESKTOP_FILE",
         "org.example.Sketch"},
    };
    for (const Case& c : cases) {
        Program app(helperNamed(programs, c.program), {QStringLiteral("--window"), c.windowClass}, "ready");
        ASSERT_TRUE(becomesActive(dpy, app.window())) << c.what;
        if (c.property)
            setTextProperty(dpy, app.window(), c.property, c.value);
        app.send("copy a draft in " + c.windowClass.toUtf8());
        const QString skipped = QStringLiteral("CAPTURE_SKIPPED | bundleID=%1 reason=custom_excluded").arg(c.windowClass);
        ASSERT_TRUE(waitUntil([&] { return loggedText().contains(skipped); }, 10000))
            << c.what << "\n" << loggedText().toStdString();
        EXPECT_TRUE(store->items().isEmpty()) << c.what;
    }
    // The same helper, not chosen, is recorded.
    Program notChosen(helperPath(QStringLiteral("qvclipowner")), {QStringLiteral("--window"), QStringLiteral("QvPlain")},
                      "ready");
    ASSERT_TRUE(becomesActive(dpy, notChosen.window()));
    notChosen.send("copy kept");
    ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty(); }, 10000));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvPlain"));
}

TEST_F(CopySourceTest, APasswordManagerWithoutAWindowIsSkippedThoughAnotherWindowIsInFront)
{
    const auto other = window(QStringLiteral("QvOther"));
    ASSERT_TRUE(waitUntil([&] { return front.frontmost() && front.frontmost()->bundleId == QLatin1String("QvOther"); }));
    // Living in the tray: it takes the clipboard without showing a window.
    Program vault(helperNamed(programs, QStringLiteral("keepassxc")),
                  {QStringLiteral("--text"), QStringLiteral("correct horse battery staple")}, "ready");
    ASSERT_TRUE(waitUntil([] { return loggedText().contains(QStringLiteral("CAPTURE_SKIPPED")); }, 10000))
        << loggedText().toStdString();
    EXPECT_TRUE(
        loggedText().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=keepassxc reason=preset_password_manager")))
        << loggedText().toStdString();
    EXPECT_TRUE(store->items().isEmpty());

    // The same program under a name of its own is put down to the window in front.
    vault.send("exit");
    Program tool(helperPath(QStringLiteral("qvclipowner")), {QStringLiteral("--text"), QStringLiteral("kept")}, "ready");
    ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty(); }, 10000));
    EXPECT_EQ(store->items().first().content, QStringLiteral("kept"));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvOther"));
}

// On the GUI thread a copy costs a sync with the server and its window's
// title, not a few reads for every window open on the desktop.
TEST_F(CopySourceTest, ACopyIsTracedToItsProgramInTheSameFewRequestsHoweverManyWindowsAreOpen)
{
    for (const int others : {0, 12}) {
        SCOPED_TRACE(others);
        std::vector<std::unique_ptr<Program>> desktop;
        for (int i = 0; i < others; ++i)
            desktop.push_back(window(QStringLiteral("QvOther%1").arg(i)));
        Program editor(helperPath(QStringLiteral("qvclipowner")), {QStringLiteral("--window"), QStringLiteral("QvEditor")},
                       "ready");
        ASSERT_TRUE(becomesActive(dpy, editor.window()));
        const QString first = QStringLiteral("first copy among %1 windows").arg(others);
        editor.send("copy " + first.toUtf8());
        ASSERT_TRUE(arrives(first)) << loggedText().toStdString();

        const quint64 before = front.requestsSent();
        const QString second = QStringLiteral("second copy among %1 windows").arg(others);
        editor.send("copy " + second.toUtf8());
        ASSERT_TRUE(arrives(second)) << loggedText().toStdString();
        // A sync and the title: two; room for an activation reported late.
        EXPECT_LE(front.requestsSent() - before, 6u);
        EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvEditor"));
    }
}

// What is kept of a program's windows goes with the change that makes it
// stale: a name its window takes after a copy, and a window that went
// and whose id the next program's window has.
TEST_F(CopySourceTest, WhatNamesAProgramIsReadAgainOnceItChanged)
{
    exclude({QStringLiteral("QvVault"), QStringLiteral("org.example.Notes")});
    {
        Program notes(helperPath(QStringLiteral("qvclipowner")), {QStringLiteral("--window"), QStringLiteral("QvNotes")},
                      "ready");
        ASSERT_TRUE(becomesActive(dpy, notes.window()));
        notes.send("copy before the name");
        ASSERT_TRUE(arrives(QStringLiteral("before the name"))) << loggedText().toStdString();
        EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvNotes"));

        setTextProperty(dpy, notes.window(), "_GTK_APPLICATION_ID", "org.example.Notes");
        notes.send("copy after the name");
        ASSERT_TRUE(waitUntil([] {
            return loggedText().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=QvNotes reason=custom_excluded"));
        }, 60000)) << loggedText().toStdString();
        EXPECT_EQ(store->items().first().content, QStringLiteral("before the name"));
    }

    QFile text(dir.filePath(QStringLiteral("copied.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("copied in a window that took another's id");
    text.close();
    const QString offer = QStringLiteral("UTF8_STRING=") + text.fileName();
    quint64 vaultWindow = 0;
    {
        Program vault(helperPath(QStringLiteral("qvrawowner")), {QStringLiteral("--window"), QStringLiteral("QvVault"), offer},
                      "ready");
        vaultWindow = vault.window();
        ASSERT_TRUE(waitUntil([] {
            return loggedText().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=QvVault reason=custom_excluded"));
        }, 60000)) << loggedText().toStdString();
    }
    // The server hands the next client the place the last one left, and
    // the same program makes the same window id in it.
    Program kept(helperPath(QStringLiteral("qvrawowner")), {QStringLiteral("--window"), QStringLiteral("QvKept"), offer},
                 "ready");
    ASSERT_EQ(kept.window(), vaultWindow);
    ASSERT_TRUE(arrives(QStringLiteral("copied in a window that took another's id"))) << loggedText().toStdString();
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("QvKept"));
}

} // namespace

// Which program a copy is recorded from, in a real X session: the program
// that took the clipboard, or the window active when the copy was made,
// even when the user has moved to another window before the copy is read.
// The test holds our event loop still while it copies and switches
// windows, as a busy moment would.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

    // Brings a window forward while our event loop stands still.
    void switchTo(const Program& program)
    {
        ASSERT_TRUE(front.activate(program.window()));
        ASSERT_TRUE(becomesActive(dpy, program.window()));
    }

    QTemporaryDir dir;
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

} // namespace

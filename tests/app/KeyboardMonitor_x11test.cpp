// The gesture against a real X server: keys typed by xdotool, the clipboard
// owned by xclip, and the paste landing in a Qt line edit of another process.
#include "app/KeyboardMonitor.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "store/DiagnosticLogger.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "PasteTarget.h"
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;

void xdotool(const QStringList& args)
{
    int rc = -1;
    runTool(QStringLiteral("xdotool"), args, &rc);
    ASSERT_EQ(rc, 0) << qPrintable(args.join(QLatin1Char(' ')));
}

unsigned lockedModifiers()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 0;
    XkbStateRec state;
    XkbGetState(dpy, XkbUseCoreKbd, &state);
    XCloseDisplay(dpy);
    return state.locked_mods;
}


// xclip owns the clipboard with `text` until it ends.
std::unique_ptr<ForeignClient> ownClipboard(const QByteArray& text)
{
    const QStringList selection{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    auto owner = std::make_unique<ForeignClient>(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-i")},
                                                 text);
    waitUntil([&] { return runTool(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-o")}) == text; });
    return owner;
}

class KeyboardMonitorX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        ASSERT_TRUE(keyboard.isAvailable()) << qPrintable(keyboard.unavailableReason());
        KeyboardMonitor::Services services;
        services.keyboard = &keyboard;
        services.frontApplication = &front;
        monitor = std::make_unique<KeyboardMonitor>(services);
        monitor->onShowPicker = [this] { ++shows; };
        monitor->onHidePicker = [this] { ++hides; };
        monitor->onCmdVTap = [this] { ++taps; };
        monitor->onShortcutTaken = [this](const QString& message) { taken.append(message); };
    }

    void TearDown() override
    {
        monitor.reset();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("v")});
        const unsigned locked = lockedModifiers();
        if (locked & LockMask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")});
        if (locked & Mod2Mask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
    }

    // Lets keys on their way arrive and their effects show.
    static void settle(int ms) { waitUntil([] { return false; }, ms); }

    void holdCtrlV(int ms)
    {
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        settle(ms); // the main thread must run for the hold to fire
        xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }

    QTemporaryDir m_dir;
    X11GlobalKeyboard keyboard;
    X11FrontApplication front;
    std::unique_ptr<KeyboardMonitor> monitor;
    int shows = 0, hides = 0, taps = 0;
    QStringList taken;
};

TEST_F(KeyboardMonitorX11Test, QuickCtrlVPastesTheClipboardIntoTheFocusedWindow)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    const auto owner = ownClipboard("pasted by a tap");
    ASSERT_TRUE(monitor->startMonitoring()) << qPrintable(monitor->startFailureMessage());

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text pasted by a tap")));
    EXPECT_TRUE(waitUntil([&] { return taps == 1; }));
    EXPECT_EQ(shows, 0);
}

TEST_F(KeyboardMonitorX11Test, KeyTypedBeforeVIsReleasedLandsAfterThePaste)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    const auto owner = ownClipboard("rolled");
    ASSERT_TRUE(monitor->startMonitoring());

    // One xdotool run: well inside the 0.3 s hold.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v"), QStringLiteral("keyup"), QStringLiteral("ctrl"),
             QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("keyup"), QStringLiteral("v")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text rolledb")))
        << qPrintable(target.lines().join(QLatin1Char('|')));
    EXPECT_EQ(target.texts().first(), QStringLiteral("text rolled"));
    EXPECT_EQ(shows, 0);
}

TEST_F(KeyboardMonitorX11Test, HoldAsksForThePickerAndPastesNothing)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    const auto owner = ownClipboard("must not appear");
    ASSERT_TRUE(monitor->startMonitoring());

    holdCtrlV(500);
    EXPECT_TRUE(waitUntil([&] { return shows == 1; }));
    settle(300);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(target.texts().isEmpty()) << qPrintable(target.lines().join(QLatin1Char('|')));
    EXPECT_TRUE(monitor->isPickerMarkedVisible());

    // Escape is ours while the picker is open, and closes it.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return hides == 1; }));
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
}

TEST_F(KeyboardMonitorX11Test, NumLockAndCapsLockChangeNothing)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    const auto owner = ownClipboard("locks");
    ASSERT_TRUE(monitor->startMonitoring());
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ASSERT_EQ(lockedModifiers() & (LockMask | Mod2Mask), unsigned(LockMask | Mod2Mask));

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text locks")));
    EXPECT_TRUE(waitUntil([&] { return taps == 1; }));

    holdCtrlV(500);
    EXPECT_TRUE(waitUntil([&] { return shows == 1; }));
    settle(200);
    EXPECT_EQ(target.texts(), QStringList{QStringLiteral("text locks")});
}

TEST_F(KeyboardMonitorX11Test, CtrlVHeldByAnotherProgramIsReportedAsTaken)
{
    // Another X client, as a second clipboard tool would be.
    X11GlobalKeyboard other;
    ASSERT_EQ(other.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));

    EXPECT_FALSE(monitor->startMonitoring());
    EXPECT_EQ(monitor->startFailure(), KeyboardMonitor::StartFailure::ShortcutTaken);
    EXPECT_TRUE(waitUntil([&] { return taken.size() == 1; }));
    EXPECT_TRUE(taken.value(0).startsWith(QStringLiteral("Ctrl+V is taken by another program")));

    // Once the other program lets go, a new start succeeds.
    other.setGrabs({});
    EXPECT_TRUE(monitor->startMonitoring());
}

} // namespace

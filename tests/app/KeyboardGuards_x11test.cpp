// Against a real X server: the quick-wipe chord grabbed for the whole
// desktop, and another client's keyboard grab seen by the watchdog's probe.
#include "app/KeyboardMonitor.h"
#include "platform/fake/FakeClipboardServer.h"
#include "app/SecureInputWatchdog.h"
#include "platform/Clock.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "store/DiagnosticLogger.h"

#include "LineOnItsThread.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Another client taking the whole keyboard, as a password prompt does.
class ForeignKeyboardGrab {
public:
    ForeignKeyboardGrab() : m_dpy(XOpenDisplay(nullptr))
    {
        if (m_dpy)
            m_grabbed = XGrabKeyboard(m_dpy, DefaultRootWindow(m_dpy), False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime) == GrabSuccess;
        if (m_dpy)
            XSync(m_dpy, False);
    }
    ~ForeignKeyboardGrab() { release(); }
    bool grabbed() const { return m_grabbed; }
    void release()
    {
        if (!m_dpy)
            return;
        XUngrabKeyboard(m_dpy, CurrentTime);
        XCloseDisplay(m_dpy);
        m_dpy = nullptr;
    }

private:
    Display* m_dpy = nullptr;
    bool m_grabbed = false;
};

class KeyboardGuardsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        ASSERT_TRUE(keyboard.isAvailable()) << qPrintable(keyboard.unavailableReason());
        KeyboardMonitor::Services services;
        services.keyboard = &keyboard;
        services.pasteLine = &pastes.line();
        monitor = std::make_unique<KeyboardMonitor>(services);
        monitor->onQuickWipe = [this] { ++wipes; };
    }

    QTemporaryDir m_dir;
    X11GlobalKeyboard keyboard;
    FakeClipboardServer clipboard;
    LineOnItsThread pastes{keyboard, clipboard};
    std::unique_ptr<KeyboardMonitor> monitor;
    int wipes = 0;
};

TEST_F(KeyboardGuardsX11Test, QuickWipeChordIsCaughtOnlyWhileWatched)
{
    monitor->setQuickWipeWatched(true);
    ASSERT_TRUE(monitor->startMonitoring()) << qPrintable(monitor->startFailureMessage());
    EXPECT_TRUE(monitor->isGrabInPlace());

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+BackSpace")});
    EXPECT_TRUE(waitUntil([&] { return wipes == 1; }, 60000));

    monitor->setQuickWipeWatched(false);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+BackSpace")});
    // Watched again, the chord once more, as a marker: keys come in the
    // order they were typed, so had the unwatched one been caught, it
    // would have counted before the marker does.
    monitor->setQuickWipeWatched(true);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+BackSpace")});
    EXPECT_TRUE(waitUntil([&] { return wipes >= 2; }, 60000));
    EXPECT_EQ(wipes, 2) << "caught while not watched";
}

TEST_F(KeyboardGuardsX11Test, AnotherClientsHoldIsTimedOnceItKeepsCtrlVFromUs)
{
    ManualClock clock;
    SecureInputWatchdog::Probes probes;
    probes.clock = &clock;
    probes.keyboardHeld = [this] { return keyboard.otherWindowHoldsKeyboardGrab(); };
    SecureInputWatchdog watchdog(probes);
    ASSERT_TRUE(monitor->startMonitoring());

    watchdog.tick();
    EXPECT_FALSE(watchdog.heldSince());

    ForeignKeyboardGrab grab;
    ASSERT_TRUE(grab.grabbed());
    clock.advance(10000);
    watchdog.tick();
    EXPECT_FALSE(watchdog.heldSince()) << "nothing of ours was kept from us yet";

    // The user's Ctrl+V goes to the other program instead of the gesture.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    clock.advance(10000);
    watchdog.tick();
    EXPECT_TRUE(watchdog.heldSince());
    // A monitor that starts meanwhile notes the hold: its grabs hear nothing.
    monitor->stopMonitoring();
    ASSERT_TRUE(monitor->startMonitoring());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("SECURE_INPUT_ACTIVE | active=true")));

    grab.release();
    clock.advance(10000);
    watchdog.tick();
    EXPECT_FALSE(watchdog.heldSince());
    const QString log = loggedText();
    EXPECT_TRUE(log.contains(QStringLiteral("SECURE_INPUT_BEGAN")));
    EXPECT_TRUE(log.contains(QStringLiteral("SECURE_INPUT_ENDED | heldSeconds=10")));
}

} // namespace

// A window asked to show on every virtual desktop stays in sight when the
// user switches desktops (openbox, four desktops); one not asked goes with
// its desktop; one asked to come to the current desktop comes there.
#include "platform/x11/X11WindowDesktops.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Xlib last: its macros clash with names in the headers above.
#include "WindowManagerSync.h"
#include "X11Desktops.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

void switchToDesktop(int desktop)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
}

class X11WindowDesktopsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        switchToDesktop(0);
        ASSERT_TRUE(waitUntil([&] { return currentDesktop(m_display) == 0UL; }, 60000));
        ASSERT_TRUE(waitForWindowManager());
    }
    void TearDown() override
    {
        switchToDesktop(0);
        if (m_display)
            XCloseDisplay(m_display);
    }

    std::unique_ptr<QWidget> panel()
    {
        auto w = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        w->resize(200, 120);
        return w;
    }

    Display* m_display = nullptr;
};

TEST_F(X11WindowDesktopsTest, AWindowOnEveryDesktopStaysInSightAcrossSwitchesAndShowings)
{
    X11WindowDesktops desktops;
    auto everywhere = panel();
    auto here = panel();
    here->move(400, 0);
    here->show();
    everywhere->show();
    desktops.showOnAllDesktops(everywhere->winId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(everywhere.get(), 60000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(here.get(), 60000));
    const unsigned long id = everywhere->winId();
    EXPECT_TRUE(waitUntil([&] { return netWmDesktop(m_display, id) == 0xFFFFFFFFUL; }, 60000));

    switchToDesktop(2);
    EXPECT_TRUE(waitUntil([&] { return !isViewable(m_display, here->winId()); }, 60000))
        << "a window not asked goes with its desktop";
    // The manager is through with the switch: what it did not hide, it
    // leaves in sight.
    ASSERT_TRUE(waitForWindowManager());
    EXPECT_TRUE(isViewable(m_display, id));

    // Hidden and shown again on another desktop: asked again, it is there
    // on every one once more.
    everywhere->hide();
    QCoreApplication::processEvents();
    everywhere->show();
    desktops.showOnAllDesktops(everywhere->winId());
    ASSERT_TRUE(waitUntil([&] { return isViewable(m_display, id); }, 60000));
    switchToDesktop(0);
    EXPECT_TRUE(waitUntil([&] { return isViewable(m_display, here->winId()); }, 60000));
    EXPECT_TRUE(waitUntil([&] { return netWmDesktop(m_display, id) == 0xFFFFFFFFUL; }, 60000));
    ASSERT_TRUE(waitForWindowManager());
    EXPECT_TRUE(isViewable(m_display, id));
}

TEST_F(X11WindowDesktopsTest, AWindowLeftOnAnotherDesktopComesToTheCurrentOne)
{
    X11WindowDesktops desktops;
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    const unsigned long id = window.winId();
    ASSERT_TRUE(waitUntil([&] { return netWmDesktop(m_display, id) == 0UL; }, 60000));

    switchToDesktop(3);
    ASSERT_TRUE(waitUntil([&] { return currentDesktop(m_display) == 3UL && !isViewable(m_display, id); }, 60000));
    desktops.moveToCurrentDesktop(id);
    EXPECT_TRUE(waitUntil([&] { return netWmDesktop(m_display, id) == 3UL; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return isViewable(m_display, id); }, 60000));

    // Hidden, and shown again after the user moved on: there too.
    window.hide();
    QCoreApplication::processEvents();
    switchToDesktop(1);
    ASSERT_TRUE(waitUntil([&] { return currentDesktop(m_display) == 1UL; }, 60000));
    window.show();
    desktops.moveToCurrentDesktop(window.winId());
    EXPECT_TRUE(waitUntil([&] { return isViewable(m_display, id) && netWmDesktop(m_display, id) == 1UL; }, 60000));
}

TEST_F(X11WindowDesktopsTest, AGoneWindowIsNoFault)
{
    X11WindowDesktops desktops;
    desktops.showOnAllDesktops(0x7FFFFFF0);
    desktops.showOnAllDesktops(0);
    desktops.moveToCurrentDesktop(0x7FFFFFF0);
    desktops.moveToCurrentDesktop(0);
    SUCCEED();
}

} // namespace

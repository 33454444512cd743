// Clicks anywhere on the desktop reach the pointer watcher, whichever
// window they land in; and the compositor probe sees a compositing manager
// by its selection.
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11PointerWatcher.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include <X11/Xlib.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

void click(int x, int y, int button)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                        QStringLiteral("click"), QString::number(button)});
}

// Waits for a press of `button`. Presses are reported in the order they
// happened, so one of another button made before it has been reported by
// then, if it ever is.
bool waitForPressOf(QSignalSpy& pressed, int button)
{
    return waitUntil([&] {
        return std::any_of(pressed.begin(), pressed.end(),
                           [&](const QList<QVariant>& press) { return press.at(0).toInt() == button; });
    }, 60000);
}

TEST(X11PointerWatcher, ReportsPressesInOtherProgramsWindowsWithTheirPosition)
{
    X11PointerWatcher watcher;
    ASSERT_TRUE(watcher.isAvailable());
    QSignalSpy pressed(&watcher, &PointerWatcher::buttonPressed);

    click(40, 50, 2);

    ASSERT_TRUE(watcher.start());
    // A foreign window under the pointer: its click still reaches us.
    ForeignClient other(helperPath(QStringLiteral("qvwindow")),
                        {QStringLiteral("--title"), QStringLiteral("other"), QStringLiteral("--class"),
                         QStringLiteral("Other")},
                        {}, true);
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        out += other.process().readAllStandardOutput();
        return out.contains('\n');
    }, 60000));
    const QByteArray id = out.mid(out.indexOf("window ") + 7).split('\n').first();
    const QByteArray geometry = runTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                         QString::fromLatin1(id)});
    int x = -1;
    int y = -1;
    for (const QByteArray& line : geometry.split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    ASSERT_GE(x, 0);
    click(x + 10, y + 10, 1);
    ASSERT_TRUE(waitForPressOf(pressed, 1));
    ASSERT_EQ(pressed.count(), 1) << "nothing before start()";
    EXPECT_EQ(pressed.at(0).at(1).toPoint(), QPoint(x + 10, y + 10));

    click(310, 210, 3);
    ASSERT_TRUE(waitForPressOf(pressed, 3));
    EXPECT_EQ(pressed.count(), 2);

    watcher.stop();
    click(320, 220, 1);
    // Started again, a press of another button as a marker: had the one
    // after stop() been reported, it would have come first.
    ASSERT_TRUE(watcher.start());
    click(330, 230, 2);
    ASSERT_TRUE(waitForPressOf(pressed, 2));
    EXPECT_EQ(pressed.count(), 3) << "nothing after stop()";
}

// Records the time Qt gives a press on it.
class PressClock : public QWidget {
public:
    quint64 pressTime = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressTime = event->timestamp(); }
};

TEST(X11PointerWatcher, APressOnOurOwnWindowCarriesTheTimeQtGivesIt)
{
    X11PointerWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QSignalSpy pressed(&watcher, &PointerWatcher::buttonPressed);
    PressClock window;
    window.setGeometry(200, 200, 120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Clicked again until the window reports it: where the window manager
    // finally puts it is known only once it has, however long that takes.
    ASSERT_TRUE(waitUntil([&] {
        if (window.pressTime != 0)
            return true;
        const QPoint centre = window.mapToGlobal(window.rect().center());
        click(centre.x(), centre.y(), 1);
        return waitUntil([&] { return window.pressTime != 0; }, 1000);
    }, 60000));
    const quint64 reached = window.pressTime;
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(pressed.begin(), pressed.end(),
                           [&](const QList<QVariant>& press) { return press.at(2).toULongLong() == reached; });
    }, 60000)) << "the same press, seen desktop-wide and by the window it reached";
}

TEST(X11CompositorProbe, SeesTheCompositingManagerSelection)
{
    X11CompositorProbe probe;
    EXPECT_FALSE(probe.isCompositing()) << "openbox does not composite";

    // Stand in for a compositing manager: own _NET_WM_CM_S<screen>.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    XSetSelectionOwner(dpy, XInternAtom(dpy, name.constData(), False), w, CurrentTime);
    XSync(dpy, False);
    EXPECT_TRUE(probe.isCompositing());

    XCloseDisplay(dpy); // the owner goes, and with it the compositor
    EXPECT_TRUE(waitUntil([&] { return !probe.isCompositing(); }, 60000));
}

} // namespace

// One toast at a time, in the top-right corner, never focused, gone after
// its time; fades only where a compositor shows them.
#include "ui/DragNoticeWindow.h"
#include "ui/Toast.h"
#include "ui/ToastView.h"
#include "ui/ToastWindow.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "ui/Theme.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Searches all top-level widgets instead of asking Toast, so a window that Toast no longer points
// to but left on screen is found too. Hidden windows waiting to be deleted do not count.
QList<ToastWindow*> visibleToasts()
{
    QList<ToastWindow*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<ToastWindow*>(w); toast && toast->isVisible())
            shown << toast;
    }
    return shown;
}

// Toast::shared() outlives every test, so the fixture lends it a compositor probe and short
// timings and takes them back afterwards. Tests that need other timings set them after SetUp.
class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Toast::shared().setCompositor(&compositor);
        Toast::shared().setTimings({/*fadeInMs=*/40, /*visibleMs=*/300, /*fadeOutMs=*/40});
    }
    void TearDown() override
    {
        Toast::shared().setTimings({0, 0, 0});
        // With all times at zero, one more ask with an empty message clears whatever is still up,
        // even a toast that was given 5000 ms. The wait below confirms that no window is left.
        Toast::show(QString());
        EXPECT_TRUE(waitUntil([] { return Toast::shared().window() == nullptr; }));
        // Objects released with deleteLater are not deleted by a plain processEvents call, so
        // their deletion is forced here and no old window reaches the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Has to come before the fixture is destroyed: the probe is its member, and the shared
        // Toast would otherwise keep a pointer to it.
        Toast::shared().setCompositor(nullptr);
    }

    // Waits for this very message, since an earlier toast may still be the current window. The
    // wait's result is dropped, so the window returned can be null when nothing came up in time.
    ToastWindow* shownToast(const QString& message)
    {
        Toast::show(message);
        waitUntil([&] { return Toast::shared().window() && Toast::shared().window()->view()->message() == message; });
        return Toast::shared().window();
    }

    // Starts with no compositor, so toasts come and go without fades unless a test switches
    // compositing on before asking for one.
    FakeCompositorProbe compositor{false};
};

TEST_F(ToastTest, IsBuiltLaterOnTheEventLoopAlsoFromTheMainThread)
{
    Toast::show(QStringLiteral("History cleared"));
    // show() only queues the request, even on the main thread, so there is no window until the
    // event loop has run.
    EXPECT_EQ(Toast::shared().window(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(Toast::shared().window(), nullptr);
    EXPECT_EQ(Toast::shared().window()->view()->message(), QStringLiteral("History cleared"));
    EXPECT_TRUE(Toast::shared().window()->isVisible());
}

// Asked at once on the main thread, it shows before the call returns;
// behind a toast still on its way it waits its turn, so the last asked is
// the one that stays.
TEST_F(ToastTest, AToastAskedAtOnceShowsNowUnlessAnotherIsOnItsWay)
{
    // No events are processed between this call and the checks, so the window must have been made
    // inside the call itself.
    Toast::showAtOnce(QStringLiteral("\u201Cone\u201D now pastes with Super+Alt+2"));
    ASSERT_NE(Toast::shared().window(), nullptr);
    EXPECT_EQ(Toast::shared().window()->view()->message(), QStringLiteral("\u201Cone\u201D now pastes with Super+Alt+2"));
    EXPECT_TRUE(Toast::shared().window()->isVisible());

    Toast::show(QStringLiteral("Board saved"));
    // "Board saved" is still queued at this point. If this one were shown straight away, the older
    // request would arrive later and replace it, leaving the wrong message up.
    Toast::showAtOnce(QStringLiteral("Board exported"));
    EXPECT_EQ(Toast::shared().window()->view()->message(), QStringLiteral("\u201Cone\u201D now pastes with Super+Alt+2"));
    ASSERT_TRUE(waitPastPostedEvents());
    ASSERT_EQ(visibleToasts().size(), 1);
    EXPECT_EQ(Toast::shared().window()->view()->message(), QStringLiteral("Board exported"));
}

TEST_F(ToastTest, ANewToastReplacesTheShownOneAtOnce)
{
    // A guarded pointer, because replacing the toast may delete its window while events are
    // processed. The check below accepts either outcome, deleted or hidden.
    QPointer<ToastWindow> first = shownToast(QStringLiteral("Board saved"));
    ASSERT_TRUE(first);

    Toast::show(QStringLiteral("Board exported"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(!first || !first->isVisible()) << "the first goes without a fade";
    const QList<ToastWindow*> shown = visibleToasts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->view()->message(), QStringLiteral("Board exported"));
    EXPECT_EQ(shown.first(), Toast::shared().window());
}

TEST_F(ToastTest, ToastsAskedFromAnotherThreadAppearInOrder)
{
    QThread* worker = QThread::create([] {
        Toast::show(QStringLiteral("first"));
        Toast::show(QStringLiteral("second"));
    });
    worker->start();
    // wait() blocks the main thread without running its event loop, so both requests are queued
    // before either is handled, and their order decides which toast stays.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() != nullptr; }));
    ASSERT_TRUE(waitPastPostedEvents()); // both asks have been handed over by now
    ASSERT_EQ(visibleToasts().size(), 1);
    EXPECT_EQ(Toast::shared().window()->view()->message(), QStringLiteral("second"));
}

TEST_F(ToastTest, NeverTakesFocusNorTheMouse)
{
    QWidget front;
    front.setWindowTitle(QStringLiteral("front"));
    front.show();
    front.activateWindow();
    // The front window has to be active before the toast appears, or the later check could not
    // tell whether the toast took the activation away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front, 30000));

    ToastWindow* toast = shownToast(QStringLiteral("Capture resumed"));
    ASSERT_NE(toast, nullptr);
    // An activation would come with the showing, before the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &front);

    const Qt::WindowFlags flags = toast->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(toast->windowType(), Qt::ToolTip) << "above floating windows, outside the window manager's focus";
    EXPECT_TRUE(toast->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(toast->focusPolicy(), Qt::NoFocus);
}

TEST_F(ToastTest, SitsInTheTopRightCornerOfThePrimaryScreen)
{
    ToastWindow* toast = shownToast(QStringLiteral("Saved"));
    ASSERT_NE(toast, nullptr);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The card's rectangle is relative to its window, so it is moved by the window's position
    // before being compared with the screen.
    const QRect card = toast->cardGeometry().translated(toast->pos());
    // QRect::right() is the last pixel inside the rectangle, for the screen and the card alike, so
    // the difference is the exact gap between the two edges.
    EXPECT_EQ(available.right() - card.right(), Toast::screenMargin);
    EXPECT_EQ(card.top() - available.top(), Toast::screenMargin);
}

TEST_F(ToastTest, ShadowRoomDoesNotMoveTheCard)
{
    // Set before the toast is asked for, so the window is built with room for a shadow. The
    // margins are measured from the card, so that extra room must spread outwards, not push the
    // card inwards.
    compositor.setCompositing(true);
    ToastWindow* toast = shownToast(QStringLiteral("Saved"));
    ASSERT_NE(toast, nullptr);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect card = toast->cardGeometry().translated(toast->pos());
    EXPECT_GT(toast->width(), card.width()) << "room for the shadow";
    EXPECT_EQ(available.right() - card.right(), Toast::screenMargin);
    EXPECT_EQ(card.top() - available.top(), Toast::screenMargin);
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TranslucentBackground));
}

// (Its events reach a screen reader: tests/app/AccessibleAlerts_x11test.)
TEST_F(ToastTest, IsAnAlertNamedByItsMessage)
{
    ToastWindow* toast = shownToast(QStringLiteral("Item updated"));
    ASSERT_NE(toast, nullptr);
    // For the card style the alert is the view inside the window; for the drag notice further down
    // it is the window itself.
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(toast->view());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->role(), QAccessible::AlertMessage);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Item updated"));

    Toast::show(QStringLiteral("Saved"), Toast::Style::dragNotice);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().dragNotice() != nullptr; }));
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(Toast::shared().dragNotice());
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name), QStringLiteral("Saved"));
}

// How much of a toast's symbol is drawn in `colour` (within a small distance).
int pixelsOf(const QColor& colour, const QImage& image, const QRect& area)
{
    int n = 0;
    // Both bounds are inclusive, as QRect's right() and bottom() are, so a 20 by 20 area visits
    // 400 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Adds one when the three channel differences together stay below 30. Against (76,
            // 183, 130), a pixel of (80, 180, 135) differs by 4 + 3 + 5 = 12 and counts; an edge
            // blended far towards the background does not.
            n += qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green()) + qAbs(p.blue() - colour.blue()) < 30;
        }
    return n;
}

TEST_F(ToastTest, ARefusalOrFailureCarriesTheWarningSignNotTheCheck)
{
    Toast::show(QStringLiteral("Mail is already in your custom list"), Toast::Style::problem);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() != nullptr; }));
    ToastView* problem = Toast::shared().window()->view();
    EXPECT_EQ(problem->mark(), ToastView::Mark::problem);
    // A 20-pixel square around the symbol, centred on the view's height. It is used again for the
    // second toast, which works because one-line toasts have the same height.
    const QRect symbol(14, problem->height() / 2 - 10, 20, 20);
    const QImage drawn = problem->grab().toImage();
    EXPECT_EQ(pixelsOf(Theme::success(), drawn, symbol), 0) << "no green disc";
    EXPECT_GT(pixelsOf(Theme::warning(), drawn, symbol), 40) << "the warning triangle";

    // This replaces the problem toast, so the `problem` pointer must not be used from here on.
    ToastView* done = shownToast(QStringLiteral("Sample saved"))->view();
    EXPECT_EQ(done->mark(), ToastView::Mark::done);
    EXPECT_GT(pixelsOf(Theme::success(), done->grab().toImage(), symbol), 40) << "the green disc";
}

TEST(ToastViewSize, ShortMessagesGetTheMinimumAndLongOnesStayOnOneLine)
{
    const ToastView empty{QString()};
    const ToastView shortOne{QStringLiteral("OK")};
    const ToastView longOne{QStringLiteral("12 items couldn't be added to the board because they are already in it")};
    // Both the empty and the two-letter message fall below the minimum, so their size hints are
    // equal; the long one grows in width only.
    EXPECT_EQ(empty.sizeHint(), QSize(ToastView::minimumWidth, ToastView::minimumHeight));
    EXPECT_EQ(shortOne.sizeHint(), QSize(ToastView::minimumWidth, ToastView::minimumHeight));
    EXPECT_GT(longOne.sizeHint().width(), 400);
    EXPECT_EQ(longOne.sizeHint().height(), ToastView::minimumHeight);
}

TEST_F(ToastTest, WithoutACompositorComesAndGoesAtOnceAfterItsTime)
{
    // Started before the toast is asked for, so the time measured covers at least the whole
    // visible period. Only a lower bound is checked, because a busy machine may take longer.
    QElapsedTimer clock;
    clock.start();
    ToastWindow* toast = shownToast(QStringLiteral("Moved 3 items"));
    ASSERT_NE(toast, nullptr);
    EXPECT_DOUBLE_EQ(toast->windowOpacity(), 1.0) << "no fade-in to wait for";
    EXPECT_FALSE(toast->testAttribute(Qt::WA_TranslucentBackground));
    // Without compositing the window cannot have transparent corners, so a mask has to give it its
    // shape.
    EXPECT_FALSE(toast->mask().isEmpty()) << "cut to the card's rounded shape";

    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() == nullptr; }));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_TRUE(visibleToasts().isEmpty());
}

TEST_F(ToastTest, AReplacementGetsItsFullTime)
{
    Toast::shared().setTimings({0, 500, 0});
    ASSERT_NE(shownToast(QStringLiteral("first")), nullptr);
    ASSERT_TRUE(waitPastTimers(300));

    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ASSERT_NE(shownToast(QStringLiteral("second")), nullptr);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() == nullptr; }));
    // Without a restart the first toast's timer would end it 200 ms in.
    EXPECT_GE(sinceSecond.elapsed(), 480);
}

TEST_F(ToastTest, FadesInAndOutWhereACompositorDrawsThem)
{
    compositor.setCompositing(true);
    // Each step long enough to be caught on a busy machine.
    Toast::shared().setTimings({/*fadeInMs=*/100, /*visibleMs=*/1000, /*fadeOutMs=*/2000});
    QElapsedTimer clock;
    clock.start();
    QPointer<ToastWindow> toast = shownToast(QStringLiteral("Saved"));
    ASSERT_TRUE(toast);
    EXPECT_LT(toast->windowOpacity(), 1.0) << "starts transparent";
    // Full opacity has to be seen first. Only after that does a value below 1.0 mean fading out
    // rather than still fading in.
    ASSERT_TRUE(waitUntil([&] { return toast && toast->windowOpacity() == 1.0; }));

    ASSERT_TRUE(waitUntil([&] { return toast && toast->windowOpacity() < 1.0; }));
    // The bound is the 1000 ms of visible time less 10 for timer tolerance; the end is bounded the
    // same way, at 1000 + 1990 = 2990 ms.
    EXPECT_GE(clock.elapsed(), 990) << "the fade-out starts after the visible time";
    EXPECT_TRUE(toast->isVisible()) << "still shown while fading";
    EXPECT_EQ(Toast::shared().window(), toast.data());

    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() == nullptr; }));
    EXPECT_GE(clock.elapsed(), 1000 + 1990);
    EXPECT_TRUE(!toast || !toast->isVisible());
}

TEST_F(ToastTest, TheEndOfAnOldFadeLeavesTheNewToastAlone)
{
    compositor.setCompositing(true);
    // A fade-out long enough to be caught half-way on a busy machine.
    Toast::shared().setTimings({/*fadeInMs=*/0, /*visibleMs=*/50, /*fadeOutMs=*/2000});
    QPointer<ToastWindow> old = shownToast(QStringLiteral("old"));
    ASSERT_TRUE(old);
    // The fade-in takes no time here, so any opacity below 1.0 means the fade-out has begun.
    ASSERT_TRUE(waitUntil([&] { return old && old->windowOpacity() < 1.0; })) << "fading out";

    // The new toast stays for 5000 ms, well beyond the 2100 ms wait below. If it disappears during
    // that wait, the old fade's end took it down, not its own timer.
    Toast::shared().setTimings({0, 5000, 0});
    ToastWindow* fresh = shownToast(QStringLiteral("new"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(!old || !old->isVisible()) << "the fading toast goes at once";

    ASSERT_TRUE(waitPastTimers(2100)); // past the old fade's end
    EXPECT_EQ(Toast::shared().window(), fresh);
    ASSERT_EQ(visibleToasts().size(), 1);
    EXPECT_EQ(visibleToasts().first(), fresh);
}

TEST_F(ToastTest, TheDragNoticeStyleIsACapsuleNearTheTopCentreAndStillTheOneToast)
{
    // Each style has its own timings, and the fixture resets only those of the default style. The
    // drag notice's are therefore saved here and put back at the end.
    const Toast::Timings noticeTimings = Toast::shared().timings(Toast::Style::dragNotice);
    Toast::shared().setTimings({0, 5000, 0}, Toast::Style::dragNotice);
    Toast::shared().setTimings({0, 5000, 0});
    const QString message = QStringLiteral("Text ready \u2014 press Ctrl+V to paste");

    Toast::show(message, Toast::Style::dragNotice);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().dragNotice() != nullptr; }));
    QPointer<DragNoticeWindow> notice = Toast::shared().dragNotice();
    EXPECT_EQ(Toast::shared().window(), nullptr);
    EXPECT_EQ(notice->message(), message);
    EXPECT_EQ(notice->accessibleName(), message);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QRect::center() rounds to whole pixels, so an odd and an even width can end up one pixel
    // apart.
    EXPECT_LE(std::abs(notice->geometry().center().x() - screen->geometry().center().x()), 1);
    // bottom() is the last row inside the capsule, so adding 1 gives its lower edge. The height is
    // measured from the available area, below any panel at the top, while the centre above uses
    // the full screen.
    EXPECT_EQ(notice->geometry().bottom() + 1, screen->availableGeometry().top() + DragNoticeWindow::bottomFromTop);
    EXPECT_EQ(notice->height(), DragNoticeWindow::capsuleHeight);
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_DOUBLE_EQ(notice->windowOpacity(), 1.0) << "no compositor: no fade-in";
    EXPECT_FALSE(notice->mask().isEmpty()) << "cut to the capsule";

    // Either style replaces the other at once: one toast at a time.
    ToastWindow* card = shownToast(QStringLiteral("Saved"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(!notice || !notice->isVisible());
    Toast::show(message, Toast::Style::dragNotice);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().dragNotice() != nullptr; }));
    // visibleToasts() finds only card toasts, so it is empty even though the drag notice is on
    // screen.
    EXPECT_TRUE(visibleToasts().isEmpty()) << "the checkmark toast went at once";

    Toast::shared().setTimings(noticeTimings, Toast::Style::dragNotice);
}

} // namespace

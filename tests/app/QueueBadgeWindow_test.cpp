// The paste-queue badge on the offscreen platform: rows that follow the
// queue, the progress, the cancel button, the "done" notice and its
// dismissal, the window's size and place, and a window that never asks
// for focus.
#include "TestEnvironment.h"
#include "ui/FloatingCardWindow.h"
#include "app/PasteQueue.h"
#include "app/QueueBadgeRow.h"
#include "app/QueueBadgeView.h"
#include "app/QueueBadgeWindow.h"
#include "ui/Theme.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using State = QueueBadgeRow::State;

ClipboardItem text(const QString& content) { return ClipboardItem::makeText(content); }

// The preview carries a size, yet the label test expects plain "Image", so the row's label has to
// come from the isImage flag and not from this text.
ClipboardItem image()
{
    ClipboardItem item;
    item.isImage = true;
    item.preview = QStringLiteral("Image \u2014 4 \u00D7 4");
    return item;
}

// Path and preview stay the same whatever name is given. The label cases can therefore tell a
// label taken from the file name from one taken from the preview: with no name or an empty one the
// row must say "File", not "notes.txt".
ClipboardItem file(std::optional<QString> name)
{
    ClipboardItem item;
    item.isFile = true;
    item.content = QStringLiteral("/home/user/notes.txt");
    item.preview = QStringLiteral("notes.txt");
    item.setFileName(std::move(name));
    return item;
}

// One badge serves all tests in the process, so whatever a test sets on it lasts into the next one
// unless TearDown puts it back.
QueueBadgeWindow& badge() { return QueueBadgeWindow::shared(); }

// Runs a real store and a real queue over fake platform services, with the shared badge pointed at
// them for the length of one test. The badge keeps raw pointers to members of this fixture, so
// they must be taken back before the fixture is destroyed.
class QueueBadgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings storeTimings;
        // With an hour between polls and before a save, neither timer comes due during a test, and
        // the store changes only when the test acts on it.
        storeTimings.pollMs = 3600 * 1000;
        storeTimings.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), storeTimings});
        queue = std::make_unique<PasteQueue>(*store);
        badge().setQueue(queue.get());
        badge().setCompositor(&compositor);
        // Without fades or scroll animation the effects of a call can be checked right after it.
        // The "done" notice keeps a short but real delay of 150 ms, which the dismissal tests
        // measure.
        badge().setTimings({/*fadeInMs=*/0, /*fadeOutMs=*/0, /*doneVisibleMs=*/150, /*scrollMs=*/0});
    }

    // Brings the shared badge back to having no window, whatever state the test left it in: shown,
    // fading out, or waiting to go after "done".
    void TearDown() override
    {
        // show() also drops a dismissal still due.
        badge().setTimings({0, 0, 0, 0});
        // Without a compositor and with a fade of 0 ms, dismiss() takes the window away at once,
        // which the check for a null window below depends on.
        compositor.setCompositing(false);
        badge().show();
        badge().dismiss();
        EXPECT_EQ(badge().window(), nullptr);
        // Widgets released with deleteLater() are destroyed here, while the queue and the fakes
        // they may still refer to are alive. Plain event processing does not promise to handle
        // deferred deletes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The badge outlives this fixture, so its pointers are cleared before the members they
        // point to are destroyed.
        badge().setQueue(nullptr);
        badge().setCompositor(nullptr);
        badge().setWindowDesktops(nullptr);
        DiagnosticLogger::shared().flush();
    }

    // The queue started and the badge shown, as the picker does it.
    QueueBadgeView* startQueue(const QList<ClipboardItem>& items)
    {
        // The queue has to be running before the badge is shown, since the badge takes its rows
        // and its height from the queue's items.
        queue->start(items);
        badge().show();
        // Lets posted layout and show events run, so that geometry and row positions are settled
        // when the caller reads them.
        QCoreApplication::processEvents();
        return badge().view();
    }

    // A queued paste as the keyboard monitor takes it and its paste ends,
    // typed into the window in front or not.
    void pasteOne(bool pasted = true)
    {
        // Taking the step and reporting its result are two calls. The optional is empty when there
        // is no step to take, and the assertion then leaves this helper but not the test that
        // called it.
        const std::optional<PasteQueue::Step> step = queue->takeStep();
        ASSERT_TRUE(step);
        // The result says whether the queue goes on, not whether the paste worked. After a failed
        // first step of three it is still true and the badge is updated; after the last step it is
        // false, pasted or not, and the notice is shown.
        if (queue->stepPasted(*step, pasted))
            badge().update();
        else
            badge().showDone();
        QCoreApplication::processEvents();
    }

    // Collects the row states in list order, so that one comparison checks the whole list and a
    // failure prints all of it.
    static QList<State> states(const QueueBadgeView* view)
    {
        QList<State> out;
        for (const QueueBadgeRow* row : view->rows())
            out.append(row->state());
        return out;
    }

    // Numbers the items from 1, as the badge does: texts(3) gives "item 1", "item 2" and "item 3".
    static QList<ClipboardItem> texts(int n)
    {
        QList<ClipboardItem> out;
        for (int i = 0; i < n; ++i)
            out.append(text(QStringLiteral("item %1").arg(i + 1)));
        return out;
    }

    // Members are destroyed in reverse order, so the queue goes before the store it was built on,
    // the store before the services it points to, and the directory last.
    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<PasteQueue> queue;
    // Compositing is off unless a test turns it on, which leaves the window without shadow room
    // and without fades.
    FakeCompositorProbe compositor{false};
};

// --- What the badge shows ---------------------------------------------------

TEST_F(QueueBadgeTest, RowsAreMarkedPastedCurrentOrToComeAsTheQueueMovesOn)
{
    // One item of each kind, so that the same queue checks the states, the labels and the symbols.
    QueueBadgeView* view = startQueue({text(QStringLiteral("alpha")), image(), file(QStringLiteral("report.pdf"))});
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->rows().size(), 3);
    EXPECT_EQ(view->title(), QStringLiteral("Queue 1/3"));
    EXPECT_EQ(states(view), (QList<State>{State::current, State::upcoming, State::upcoming}));

    // The view pointer stays good across pastes: an update changes the rows in place and does not
    // build a new view.
    pasteOne();
    EXPECT_EQ(view->title(), QStringLiteral("Queue 2/3"));
    EXPECT_EQ(states(view), (QList<State>{State::done, State::current, State::upcoming}));

    pasteOne();
    EXPECT_EQ(view->title(), QStringLiteral("Queue 3/3"));
    EXPECT_EQ(states(view), (QList<State>{State::done, State::done, State::current}));

    QStringList labels, symbols;
    for (const QueueBadgeRow* row : view->rows()) {
        labels << row->label();
        symbols << row->kindSymbol();
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("alpha"), QStringLiteral("Image"), QStringLiteral("report.pdf")}));
    // Text has no symbol of its own; only the image and the file name one.
    EXPECT_EQ(symbols, (QStringList{QString(), QStringLiteral("photo"), QStringLiteral("doc")}));
}

// A step whose paste failed never gets the tick of a pasted one, in the
// list, for a screen reader or in the queue's last word; the queue still
// moves on, its Ctrl+V having been spent.
TEST_F(QueueBadgeTest, AStepThatFailedIsMarkedNotPastedToTheEnd)
{
    QueueBadgeView* view = startQueue(texts(3));
    ASSERT_NE(view, nullptr);
    pasteOne(false);
    EXPECT_EQ(view->title(), QStringLiteral("Queue 2/3"));
    EXPECT_EQ(states(view), (QList<State>{State::failed, State::current, State::upcoming}));
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(view->rows().at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Description), QStringLiteral("Not pasted"));
    const QImage shot = view->grab().toImage();
    // The row's mark starts 10 pixels in, and 4 more land on the disc, left of whatever is drawn
    // in its middle. The point is scaled by the device pixel ratio because the grabbed image is
    // measured in device pixels.
    const QColor mark = shot.pixelColor(view->rows().at(0)->mapTo(view, QPoint(10 + 4, QueueBadgeRow::rowHeight / 2))
                                        * shot.devicePixelRatio());
    // Red and green differences are added and must stay below 60 together, which leaves room for
    // antialiasing and blending but not for another colour of disc.
    EXPECT_LT(std::abs(mark.red() - Theme::danger().red()) + std::abs(mark.green() - Theme::danger().green()), 60)
        << "a warning disc, not the success one";

    pasteOne();
    EXPECT_EQ(states(view), (QList<State>{State::failed, State::done, State::current}));
    pasteOne(false); // the last one fails: the queue stops itself
    EXPECT_FALSE(queue->isActive());
    EXPECT_TRUE(view->showDone());
    EXPECT_EQ(states(view), (QList<State>{State::failed, State::done, State::failed}));
    // Steps one and three failed and step two was pasted, so the count is 2 and the plural is
    // used. The singular form is checked at the end of this test.
    EXPECT_EQ(view->shownDoneText(), QStringLiteral("Queue ended \u2014 2 items not pasted"));
    // The spoken name must be the very text on the card, or a screen reader would announce success
    // where the card shows a failure.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), view->shownDoneText());
    // The log is flushed first so that the entry for the last step is in the file when it is read
    // back.
    DiagnosticLogger::shared().flush();
    EXPECT_TRUE(loggedText().contains(QStringLiteral("PASTE_QUEUE_STEP_FAILED | position=3/3")));

    // A new queue starts with a clean slate.
    QueueBadgeView* next = startQueue(texts(1));
    ASSERT_NE(next, nullptr);
    // The only step succeeds. Had the two failures of the previous queue been carried over, the
    // text would still speak of items not pasted.
    pasteOne();
    EXPECT_EQ(next->shownDoneText(), QStringLiteral("Queue complete!"));
    EXPECT_EQ(QueueBadgeView::doneText(1), QStringLiteral("Queue ended \u2014 1 item not pasted"));
}

TEST_F(QueueBadgeTest, TheViewFollowsTheQueueWithoutAnUpdate)
{
    QueueBadgeView* view = startQueue(texts(3));
    ASSERT_NE(view, nullptr);
    // Goes past pasteOne() on purpose: neither update() nor event processing follows, so the view
    // has to react to the queue's own change before this call returns. Dereferencing the step is
    // fine because a queue of three has just been started.
    queue->stepPasted(*queue->takeStep());
    EXPECT_EQ(view->title(), QStringLiteral("Queue 2/3"));
    EXPECT_EQ(states(view), (QList<State>{State::done, State::current, State::upcoming}));
}

TEST_F(QueueBadgeTest, AStoppedQueueLeavesTheBadgeShowingWhereItStood)
{
    // The queue empties itself when it stops; the badge, still fading out
    // or saying "done", must not turn into "Queue 1/0" over an empty list.
    compositor.setCompositing(true);
    // The fade-out is long so that the view still exists when it is read after dismiss(). With the
    // fixture's 0 ms it would be gone and there would be nothing to check.
    badge().setTimings({0, /*fadeOutMs=*/2000, 150, 0});
    QueueBadgeView* view = startQueue(texts(3));
    ASSERT_NE(view, nullptr);
    pasteOne();

    queue->stop(); // Escape: the queue first, then the badge
    badge().dismiss();
    QCoreApplication::processEvents();
    ASSERT_NE(badge().view(), nullptr) << "still fading out";
    // One of three items was pasted before the stop, so the badge must stay at 2/3 with its three
    // rows, although the queue behind it no longer has items.
    EXPECT_EQ(view->title(), QStringLiteral("Queue 2/3"));
    EXPECT_EQ(states(view), (QList<State>{State::done, State::current, State::upcoming}));
}

TEST(QueueBadgeRowLabel, ChosenByKindThenCutAndJoinedOnOneLine)
{
    // Exactly as long as the longest label, so anything appended to it must be cut off.
    const QString thirtyFive = QStringLiteral("12345678901234567890123456789012345");
    // Three emoji held together by two zero-width joiners: 8 UTF-16 units that a reader sees as
    // one character. Cutting by units would leave a broken part of it.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
    struct Case {
        const char* name;
        ClipboardItem item;
        QString label;
    };
    // Lengths are counted in visible characters. In the last case 34 letters and the family make
    // 35, though they take 42 UTF-16 units, so the family is kept whole and "tail" is dropped. A
    // line break becomes one space, also when it is written as two characters, and no space is
    // left at the end when the break falls just after the cut.
    const QList<Case> cases = {
        {"image, whatever its content", image(), QStringLiteral("Image")},
        {"file with a name", file(QStringLiteral("report.pdf")), QStringLiteral("report.pdf")},
        {"file without a name", file(std::nullopt), QStringLiteral("File")},
        {"file with an empty name", file(QString()), QStringLiteral("File")},
        {"two lines", text(QStringLiteral("first line\nsecond line")), QStringLiteral("first line second line")},
        {"Windows line ends", text(QStringLiteral("first\r\nsecond")), QStringLiteral("first second")},
        {"long text cut after 35", text(thirtyFive + QStringLiteral("6789")), thirtyFive},
        {"a break after the cut is dropped with it", text(thirtyFive + QStringLiteral("\nmore")), thirtyFive},
        {"a character is never split", text(QStringLiteral("a").repeated(34) + family + QStringLiteral("tail")),
         QStringLiteral("a").repeated(34) + family},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueueBadgeRow::label(c.item), c.label) << c.name;
}

TEST_F(QueueBadgeTest, EachStateHasItsOwnMark)
{
    QueueBadgeView* view = startQueue(texts(3));
    ASSERT_NE(view, nullptr);
    // One paste out of three puts a done, a current and an upcoming row into the same picture.
    pasteOne();
    const QImage shot = view->grab().toImage();
    const auto markCentreLeft = [&](const QueueBadgeRow* row) {
        // Inside the 26-pixel mark, clear of the digit in its middle.
        return shot.pixelColor(row->mapTo(view, QPoint(10 + 4, QueueBadgeRow::rowHeight / 2)) * shot.devicePixelRatio());
    };
    // Compares channel by channel with a tolerance of 39, so that blending at the edges does not
    // matter while a different disc colour still fails.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
               && std::abs(a.blue() - b.blue()) < 40;
    };
    const QList<QueueBadgeRow*> rows = view->rows();
    EXPECT_TRUE(near(markCentreLeft(rows[0]), Theme::success())) << "a tick on the success disc";
    EXPECT_TRUE(near(markCentreLeft(rows[1]), QGuiApplication::palette().color(QPalette::Highlight)))
        << "an accent disc";
    // A row still to come has no filled disc, so the card's own colour shows at the point where
    // the other two have theirs.
    EXPECT_TRUE(near(markCentreLeft(rows[2]), Theme::glassCardFill())) << "only an outline";
}

// --- Size and place -----------------------------------------------------------

TEST_F(QueueBadgeTest, SizedByTheQueueAndPlacedInTheTopRightCorner)
{
    struct Case {
        int items;
        int height;
    };
    // Each item adds 40 pixels to a fixed 62: 1 item gives 102, 3 give 182 and 9 give 422. Ten
    // would need 462, which is more than the limit of 450, so 10 and 14 items get the same height.
    for (const Case c : {Case{1, 102}, Case{3, 182}, Case{9, 422}, Case{10, 450}, Case{14, 450}}) {
        // The badge is still showing from the previous case, so this also checks that a card
        // already on screen is resized and placed anew for the next queue.
        startQueue(texts(c.items));
        FloatingCardWindow* window = badge().window();
        ASSERT_NE(window, nullptr);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The card's rectangle is relative to the window; moving it by the window's position gives
        // screen coordinates that can be compared with the free area of the screen.
        const QRect card = window->cardGeometry().translated(window->pos());
        EXPECT_EQ(card.size(), QSize(280, c.height)) << c.items << " items";
        // The right edge is computed as x plus width because QRect::right() is one pixel less,
        // which would make the margin look wrong by one.
        EXPECT_EQ(available.x() + available.width() - (card.x() + card.width()), 15) << c.items << " items";
        EXPECT_EQ(card.y() - available.y(), 20) << c.items << " items";
    }
}

TEST_F(QueueBadgeTest, ShadowRoomDoesNotMoveTheCard)
{
    // With a compositor the window is translucent and larger than the card, to leave room for the
    // shadow. The margins of 15 and 20 pixels are still measured from the card, so the window
    // itself must sit further out.
    compositor.setCompositing(true);
    startQueue(texts(2));
    FloatingCardWindow* window = badge().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect card = window->cardGeometry().translated(window->pos());
    EXPECT_GT(window->width(), card.width());
    EXPECT_EQ(available.x() + available.width() - (card.x() + card.width()), 15);
    EXPECT_EQ(card.y() - available.y(), 20);
}

TEST_F(QueueBadgeTest, EveryRowFitsWithoutScrollingUpToNineItems)
{
    // Nine is the last count below the height limit: 422 of 450 pixels. From ten items on the list
    // has to scroll.
    for (int n : {1, 5, 9}) {
        QueueBadgeView* view = startQueue(texts(n));
        ASSERT_NE(view, nullptr);
        QCoreApplication::processEvents();
        // A scroll bar whose maximum is 0 has nothing to scroll, so every row is in view.
        EXPECT_EQ(view->list()->verticalScrollBar()->maximum(), 0) << n << " items";
    }
}

TEST_F(QueueBadgeTest, TheCurrentRowIsScrolledToTheMiddleOfALongList)
{
    // Gives the scroll a real duration, so that the test covers the animation and not just a jump
    // to the end position.
    badge().setTimings({0, 0, 150, /*scrollMs=*/100});
    QueueBadgeView* view = startQueue(texts(20));
    ASSERT_NE(view, nullptr);
    QScrollArea* list = view->list();
    // Signed distance in pixels from the middle of the visible list to the middle of the row; 0
    // means centred and a positive value means the row is too low.
    const auto offCentre = [&](int index) {
        const QueueBadgeRow* row = view->rows().at(index);
        return row->mapTo(list->viewport(), row->rect().center()).y() - list->viewport()->height() / 2;
    };
    // Eleven pastes make index 11, the twelfth item, the current one. With 11 rows above it and 8
    // below, in a card that has room for fewer than twelve, it can be centred without reaching
    // either end of the list.
    for (int i = 0; i < 11; ++i)
        pasteOne();
    ASSERT_EQ(view->rows().at(11)->state(), State::current);
    // Two pixels are allowed for rounding when the heights are halved.
    EXPECT_TRUE(waitUntil([&] { return std::abs(offCentre(11)) <= 2; }));
    ASSERT_TRUE(waitPastTimers(150)); // no later scroll takes it elsewhere
    EXPECT_LE(std::abs(offCentre(11)), 2);
}

// --- Cancel, done and dismissal -----------------------------------------------

TEST_F(QueueBadgeTest, EveryShowingPutsTheBadgeOnEveryDesktop)
{
    FakeWindowDesktops desktops;
    badge().setWindowDesktops(&desktops);
    startQueue(texts(2));
    ASSERT_TRUE(badge().window());
    const quint64 id = quint64(badge().window()->winId());
    // The request is made for the window's own native id, once for one showing.
    EXPECT_EQ(desktops.asked(), QList<quint64>{id});
    badge().show();
    // A second show() of the same window has to ask again and cannot rely on the first request.
    EXPECT_EQ(desktops.asked(), (QList<quint64>{id, id}));
    // Needed before the fake goes out of scope: TearDown shows the badge once more before it
    // clears this pointer itself.
    badge().setWindowDesktops(nullptr);
}

TEST_F(QueueBadgeTest, CancelDismissesTheBadgeThenStopsTheQueue)
{
    QueueBadgeView* view = startQueue(texts(3));
    ASSERT_NE(view, nullptr);
    // A QPointer turns null when the window is deleted, so the checks after the click hold whether
    // the window was only hidden or already destroyed.
    QPointer<FloatingCardWindow> window = badge().window();
    // Starts as true so that the test also fails if the queue never reports that it stopped.
    bool shownWhenStopped = true;
    // The slot runs directly inside the queue's stop, so it sees the window as it is at that
    // moment. Looking after the click could not tell which of the two went first.
    QObject::connect(queue.get(), &PasteQueue::activeChanged, queue.get(), [&](bool active) {
        if (!active)
            shownWhenStopped = window && window->isVisible();
    });

    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(queue->isActive());
    EXPECT_TRUE(queue->items().isEmpty());
    EXPECT_FALSE(shownWhenStopped) << "the badge goes first";
    EXPECT_EQ(badge().window(), nullptr);
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(QueueBadgeTest, DoneSaysQueueCompleteInACardOfItsOwnHeightThenGoesAfterItsDelay)
{
    QueueBadgeView* view = startQueue(texts(2));
    ASSERT_NE(view, nullptr);
    QPointer<FloatingCardWindow> window = badge().window();
    // Taken while the list is still shown, to compare with the smaller window of the notice.
    const QRect frame = window->geometry();
    pasteOne();

    QElapsedTimer elapsed;
    // Started before the paste that brings up the notice, so the measured time cannot be shorter
    // than the notice's real delay.
    elapsed.start();
    pasteOne(); // the last one: the queue stops itself
    EXPECT_FALSE(queue->isActive());
    EXPECT_TRUE(view->showDone());
    EXPECT_EQ(QueueBadgeView::doneText(), QStringLiteral("Queue complete!"));
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_TRUE(window->isVisible());
    const QRect done = window->geometry();
    EXPECT_EQ(window->cardGeometry().height(), QueueBadgeView::doneHeight) << "no empty room under the row";
    // The window gets shorter from below: its top right corner stays where it was while the height
    // changes.
    EXPECT_EQ(done.topRight(), frame.topRight()) << "under the same top edge, at the same right margin";

    ASSERT_TRUE(waitUntil([] { return badge().window() == nullptr; }));
    // Ten milliseconds less than the 150 that were set, because a timer may fire slightly early.
    EXPECT_GE(elapsed.elapsed(), 140);
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(QueueBadgeTest, UpdateAndDoneWhileHiddenShowNothing)
{
    // The queue is started without show(), so there is no window that update() or showDone() could
    // work on, and neither may create one.
    queue->start(texts(2));
    badge().update();
    EXPECT_EQ(badge().window(), nullptr);
    badge().showDone();
    ASSERT_TRUE(waitPastTimers(200)); // past the dismissal it still schedules
    EXPECT_EQ(badge().window(), nullptr);
    // Looks through all top-level widgets as well, because a null window() alone would not reveal
    // a card the badge no longer keeps track of.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<FloatingCardWindow*>(w) && w->isVisible());
}

TEST_F(QueueBadgeTest, ANewQueueIsNotDismissedByTheLastOnesDoneDelay)
{
    startQueue(texts(1));
    pasteOne(); // done; the dismissal is due in 150 ms
    ASSERT_TRUE(badge().view()->showDone());

    // Starts well within the 150 ms, so the old dismissal is still pending when the new queue is
    // shown and has to be dropped by it.
    QueueBadgeView* view = startQueue(texts(2));
    ASSERT_NE(view, nullptr);
    // The view must be back to its list, with the notice of the previous queue gone.
    EXPECT_FALSE(view->showDone());
    EXPECT_EQ(view->title(), QStringLiteral("Queue 1/2"));
    ASSERT_TRUE(waitPastTimers(300)); // past the old dismissal
    ASSERT_NE(badge().window(), nullptr);
    EXPECT_TRUE(badge().window()->isVisible());
}

TEST_F(QueueBadgeTest, FadesInOnEveryShowAndOutOnDismissWhereACompositorDrawsThem)
{
    // Fades are run only with a compositor; without this line the opacity checks below would find
    // nothing to observe.
    compositor.setCompositing(true);
    // A fade-out long enough to be caught half-way on a busy machine.
    badge().setTimings({/*fadeInMs=*/100, /*fadeOutMs=*/2000, 150, 0});
    startQueue(texts(2));
    QPointer<FloatingCardWindow> window = badge().window();
    ASSERT_TRUE(window);
    EXPECT_LT(window->windowOpacity(), 1.0) << "starts transparent";
    ASSERT_TRUE(waitUntil([&] { return window->windowOpacity() == 1.0; }));

    startQueue(texts(4));
    EXPECT_EQ(badge().window(), window.data()) << "the panel is reused";
    EXPECT_LT(window->windowOpacity(), 1.0) << "and fades in again";
    // The height follows the new queue, 222 pixels for four items, although the window was first
    // made for two.
    EXPECT_EQ(window->cardGeometry().height(), 40 * 4 + 62);
    ASSERT_TRUE(waitUntil([&] { return window->windowOpacity() == 1.0; }));

    badge().dismiss();
    // The window is tested first because the QPointer turns null if the fade has already ended and
    // the window is gone.
    ASSERT_TRUE(waitUntil([&] { return window && window->windowOpacity() < 1.0; }));
    EXPECT_TRUE(window->isVisible()) << "still shown while fading";
    ASSERT_TRUE(waitUntil([] { return badge().window() == nullptr; }));
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(QueueBadgeTest, AShowDuringTheFadeOutKeepsTheBadge)
{
    compositor.setCompositing(true);
    badge().setTimings({0, /*fadeOutMs=*/150, 150, 0});
    startQueue(texts(2));
    badge().dismiss();
    // Shown again while the 150 ms fade-out is running. The end of that fade must not close the
    // window that now belongs to the new queue.
    startQueue(texts(3));
    ASSERT_TRUE(waitPastTimers(300)); // past the first fade's end
    ASSERT_NE(badge().window(), nullptr);
    EXPECT_TRUE(badge().window()->isVisible());
    // Full opacity shows that the interrupted fade left nothing behind; with a fade-in of 0 ms it
    // is due as soon as the badge is shown.
    EXPECT_EQ(badge().window()->windowOpacity(), 1.0);
}

// --- Focus ------------------------------------------------------------------

// The offscreen platform activates every window it shows, whatever its
// flags: whether the window in front keeps the keyboard is shown on a real
// X server (QueueBadgeWindow_x11test).
TEST_F(QueueBadgeTest, NeverAsksForFocus)
{
    QueueBadgeView* view = startQueue(texts(2));
    ASSERT_NE(view, nullptr);
    FloatingCardWindow* window = badge().window();
    // What can be checked here is that the window asks for no focus: by its flags, by showing
    // without activation, and by a button and a list that take none when clicked.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(window->windowType(), Qt::Tool) << "kept above other windows by the window manager";
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view->cancelButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view->list()->focusPolicy(), Qt::NoFocus);
}

} // namespace

namespace {

// A screen reader reads the badge as a user sees it: the progress, each
// item with whether it is pasted, next or still to come, and a cancel button
// that says what it does.
TEST_F(QueueBadgeTest, AScreenReaderReadsTheProgressTheItemsAndTheCancelButton)
{
    QueueBadgeView* view = startQueue({text(QStringLiteral("alpha")), text(QStringLiteral("bravo"))});
    ASSERT_NE(view, nullptr);
    // Returns an empty string when a widget has no accessible interface, so that a missing one
    // fails the comparison and does not crash the test. Reads the name unless another text is
    // asked for.
    const auto read = [](QWidget* widget, QAccessible::Text t = QAccessible::Name) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        return iface ? iface->text(t) : QString();
    };
    EXPECT_EQ(read(view->cancelButton()), QStringLiteral("Cancel Queue"));
    EXPECT_EQ(read(view), QStringLiteral("Queue 1/2"));
    // The number is the item's place counted from 1 and is part of the name, so the order is heard
    // as well.
    EXPECT_EQ(read(view->rows().at(0)), QStringLiteral("1. alpha"));
    EXPECT_EQ(read(view->rows().at(0), QAccessible::Description), QStringLiteral("Next: Ctrl+V pastes it"));
    EXPECT_EQ(read(view->rows().at(1), QAccessible::Description), QStringLiteral("Waiting"));
    EXPECT_NE(QAccessible::queryAccessibleInterface(view)->role(), QAccessible::Window)
        << "the card is part of the badge's window, not a window of its own";

    pasteOne();
    EXPECT_EQ(read(view), QStringLiteral("Queue 2/2"));
    EXPECT_EQ(read(view->rows().at(0), QAccessible::Description), QStringLiteral("Pasted"));
    // Called with one item still waiting: the spoken name follows what the card shows, not whether
    // the queue is finished. No step failed, so the plain text for a complete queue is expected.
    badge().showDone();
    EXPECT_EQ(read(view), QueueBadgeView::doneText());
}

} // namespace

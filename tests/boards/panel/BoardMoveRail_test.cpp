// The board panel while items are dragged onto another saved board, drawn
// offscreen: the rail of board cards, a drop on a card, and the move-or-copy
// question with its answers.
#include "../PanelViewFixture.h"
#include "boards/BoardDragMode.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/BoardDragRail.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/MoveOrCopyChoiceCard.h"
#include "boards/panel/TargetBoardCard.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/Transition.h"
#include "ui/TransitionEffect.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drags items of the open board Work onto the card of Home and checks what this does to the
// session, the library, the toasts and the keyboard. SetUp leaves Work loaded with three items and
// the panel shown, so a test can begin with a drag. dragRow puts the test's callback in the place
// of the drag loop; inside it, waitForRail yields the cards and drop sends one of them the drag
// events. After a drop without Ctrl the test leaves the callback and goes on with waitForQuestion,
// since the question is answered once the drag is over.
class MoveRail : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        home = addBoard("Home", {textItem("already home")});
        work.id = QUuid::createUuid();
        // The label differs from the content, so the tests can tell which of the two the question
        // shows, and can recognise the item again in Home after a copy.
        BoardItem labelled = textItem("first");
        labelled.customLabel = QStringLiteral("Greeting");
        // The image is made under the board's id, so work.id has to be set before this line;
        // assetFiles(work.id) later looks for its file under the same id.
        work.items = {labelled, textItem("second"), assetItem(work.id, BoardItemType::image, "png", pngBytes())};
        work.name = "Work";
        work.createdAt = work.updatedAt = clock.now();
        library->addNewBoard(work);
        session->loadFromBoard(work);
        session->start();

        buildView();
        // Needs the view from buildView. The short delays keep the tests quick, while the safety
        // timeout of 60,000 ms is twice the longest single wait of 30,000 ms, so it can't end a
        // drag in the middle of one wait.
        view->dragMode().setTimings({.railDelayMs = 10, .safetyTimeoutMs = 60'000, .modifierPollMs = 5});
        showPanel();
    }
    void adjustServices(BoardOverlayView::Services& s) override
    {
        // The function reads the member each time it is called, so a test can press or let go of a
        // key in the middle of a drag just by assigning to keyboard.
        s.keyboardModifiers = [this] { return keyboard; };
    }
    void TearDown() override
    {
        // The runner is set for the whole class and holds a callback that refers to locals of the
        // test body, so it must not outlive the test.
        BoardItemRow::setDragRunner({});
        PanelViewFixture::TearDown();
    }

    // Drags row `index` by the mouse; `during` runs while the drag is on.
    void dragRow(int index, const std::function<void(QDrag&)>& during)
    {
        // Takes its own copy of the callback, so the runner doesn't depend on the parameter of
        // dragRow. It reports CopyAction whatever the callback did; what the tests look at is the
        // drop on the card, not this result.
        BoardItemRow::setDragRunner([during](QDrag& drag, Qt::DropActions) {
            during(drag);
            return Qt::CopyAction;
        });
        BoardItemRow* row = view->itemList()->rows().at(index);
        // The 40 pixel move that follows is well past Qt's default drag start distance of 10, so
        // it counts as a drag and not as a shaky click.
        const QPoint spot(4, row->height() / 2);
        QTest::mousePress(row, Qt::LeftButton, {}, spot);
        QTest::mouseMove(row, spot + QPoint(40, 0));
        // Ends the press even though the drag is over, so that the next dragRow in a loop starts
        // with no button down.
        QTest::mouseRelease(row, Qt::LeftButton, {}, spot + QPoint(40, 0));
    }
    // The rail, once it shows.
    BoardDragRail* waitForRail()
    {
        // The wait runs the event loop, which lets the rail's delay pass while the drag is still
        // on. The rail is returned even if the wait fails, because a gtest ASSERT can't be used in
        // a function that returns a value.
        BoardDragRail* rail = view->dragRail();
        EXPECT_TRUE(QTest::qWaitFor([&] { return rail->isVisible(); }, 30000));
        return rail;
    }
    // Sends the enter event before the drop, as Qt does in a real drag, and tells whether the card
    // accepted the drop. The keys travel in the events and are separate from the keyboard member,
    // so a test can hold Ctrl for the drop alone.
    static bool drop(QWidget* card, QDrag& drag, Qt::KeyboardModifiers keys)
    {
        const QPoint at = card->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, keys);
        QApplication::sendEvent(card, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, keys);
        QApplication::sendEvent(card, &dropped);
        return dropped.isAccepted();
    }
    // Waits for the dialog and its card together. The result can be null when the wait fails, so
    // callers assert on it before they use it.
    MoveOrCopyChoiceCard* waitForQuestion()
    {
        MoveOrCopyChoiceDialog* dialog = view->moveOrCopyDialog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible() && dialog->card(); }, 30000));
        return dialog->card();
    }
    static QStringList cardNames(BoardDragRail* rail)
    {
        QStringList names;
        for (TargetBoardCard* card : rail->cards())
            names << card->accessibleName();
        return names;
    }

    // A copy taken when the board was added. It doesn't follow later changes, so the tests use its
    // id and ask the library for the present items.
    Board home;
    Board work;
    Qt::KeyboardModifiers keyboard = Qt::NoModifier;
};

TEST_F(MoveRail, TheRailOffersTheOtherBoardsAndFollowsTheCopyKeys)
{
    // Added last, so it comes first in the rail. Its two items against the one in Home cover both
    // the plural and the singular count.
    addBoard("Talk", {textItem("a"), textItem("b")});
    dragRow(0, [&](QDrag&) {
        BoardDragRail* rail = waitForRail();
        // It slides in to its place at the trailing edge.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rail->geometry() == BoardDragRail::placement(view->size()); }, 30000));
        // Work is in the library as well but gets no card, because it is the board the items are
        // dragged from.
        EXPECT_EQ(cardNames(rail), (QStringList{"Talk", "Home"}));
        EXPECT_EQ(rail->cards().at(0)->accessibleDescription(), "2 items");
        EXPECT_EQ(rail->cards().at(1)->accessibleDescription(), "1 item");
        EXPECT_FALSE(rail->emptyLabel()->isVisible());
        EXPECT_EQ(rail->bannerText(), QStringLiteral("Move to\u2026"));
        EXPECT_TRUE(rail->isHintShown());

        // No key event is sent here. The banner can only change because the held keys are asked
        // for again during the drag.
        keyboard = Qt::ControlModifier;
        EXPECT_TRUE(QTest::qWaitFor([&] { return rail->bannerText() == QStringLiteral("Copy to\u2026"); }, 30000));
        EXPECT_FALSE(rail->isHintShown());
        EXPECT_TRUE(rail->cards().at(0)->isCopyHeld());
        keyboard = Qt::NoModifier;

        // The other boards go while the rail is up.
        library->deleteBoard(home.id);
        // Checked without a wait: the cards have to follow the library within the deleteBoard
        // call.
        EXPECT_EQ(cardNames(rail), QStringList{"Talk"});
        // With Home gone the library holds Talk and Work in that order, so the first board is
        // Talk. Work remains, and the rail is empty all the same.
        library->deleteBoard(library->boards().first().id);
        EXPECT_TRUE(rail->cards().isEmpty());
        EXPECT_TRUE(rail->emptyLabel()->isVisible());
        EXPECT_EQ(rail->emptyLabel()->text(), "Save another board first");
    });
    EXPECT_FALSE(view->dragRail()->isVisible());
}

TEST_F(MoveRail, ACtrlDropCopiesWithoutAsking)
{
    dragRow(0, [&](QDrag& drag) {
        BoardDragRail* rail = waitForRail();
        ASSERT_EQ(cardNames(rail), QStringList{"Home"});
        // The keyboard member still says that no key is held, so the copy is decided by the
        // modifiers in the drop event.
        EXPECT_TRUE(drop(rail->cards().first(), drag, Qt::ControlModifier));
    });
    QTRY_COMPARE_WITH_TIMEOUT(toasts, QStringList{QStringLiteral("Copied 1 item to \u201CHome\u201D")}, 30000);
    EXPECT_FALSE(view->moveOrCopyDialog()->isVisible());
    // The copy is put at the end of Home and keeps its label, while the session below still has
    // all three items.
    EXPECT_EQ(library->board(home.id)->items.last().customLabel, QStringLiteral("Greeting"));
    EXPECT_EQ(session->items().size(), 3);
}

// Each way out of the question, clicked.
TEST_F(MoveRail, TheQuestionAsksAndEachAnswerDoesWhatItSays)
{
    enum class Answer { move, copy, closeButton, backdrop };
    // The order matters: each round drags row 0 and expects the labelled item there. Closing and
    // copying leave it in place, but moving takes it out, so that round must be the last.
    const struct {
        Answer answer;
        QString toast; // none: nothing happens
        int itemsLeft;
    } cases[] = {
        {Answer::closeButton, {}, 3},
        {Answer::backdrop, {}, 3},
        {Answer::copy, QStringLiteral("Copied 1 item to \u201CHome\u201D"), 3},
        {Answer::move, QStringLiteral("Moved 1 item to \u201CHome\u201D"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The whole list is compared at the end of each round, so toasts from the round before
        // would spoil it.
        toasts.clear();
        dragRow(0, [&](QDrag& drag) { EXPECT_TRUE(drop(waitForRail()->cards().first(), drag, Qt::NoModifier)); });
        MoveOrCopyChoiceCard* card = waitForQuestion();
        ASSERT_TRUE(card);
        // The card accepted the drop, yet nothing may be moved or copied before the answer.
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Move to \u201CHome\u201D?"));
        EXPECT_EQ(card->subtitleLabel()->text(), QStringLiteral("\u201CGreeting\u201D"));
        EXPECT_EQ(card->moveButton()->accessibleName(), "Move");
        EXPECT_EQ(card->copyButton()->accessibleName(), "Copy");
        EXPECT_EQ(card->closeButton()->accessibleName(), "Cancel");
        switch (c.answer) {
        case Answer::move: QTest::mouseClick(card->moveButton(), Qt::LeftButton); break;
        case Answer::copy: QTest::mouseClick(card->copyButton(), Qt::LeftButton); break;
        case Answer::closeButton: QTest::mouseClick(card->closeButton(), Qt::LeftButton); break;
        case Answer::backdrop: QTest::mouseClick(view->moveOrCopyDialog(), Qt::LeftButton, {}, QPoint(30, 300)); break;
        }
        // A row without a toast is compared with an empty list; a list made from its empty string
        // would hold one element and not match.
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
        EXPECT_FALSE(view->moveOrCopyDialog()->isVisible());
        EXPECT_FALSE(view->dragMode().pendingDropChoice());
        EXPECT_EQ(session->items().size(), c.itemsLeft);
    }
}

// The question takes the keyboard from the program the user works in, so
// the keys reach it: Return moves, Escape cancels, and every way out of it
// gives the keyboard back.
TEST_F(MoveRail, TheQuestionHoldsTheKeyboardForReturnAndEscapeAndGivesItBack)
{
    // Stands for the program the user works in. Its window id is what the recorded activations are
    // compared with when the keyboard is given back.
    FrontApp editor;
    editor.windowId = 0x4200021;
    front.setFrontmost(editor);
    enum class Answer { returnKey, escapeKey, copy, closeButton, backdrop };
    // Here too the answer that removes the item comes last, as each round needs the labelled item
    // in row 0.
    const struct {
        Answer answer;
        QString toast; // none: nothing happens
        int itemsLeft;
    } cases[] = {
        {Answer::escapeKey, {}, 3},
        {Answer::closeButton, {}, 3},
        {Answer::backdrop, {}, 3},
        {Answer::copy, QStringLiteral("Copied 1 item to \u201CHome\u201D"), 3},
        {Answer::returnKey, QStringLiteral("Moved 1 item to \u201CHome\u201D"), 2},
    };
    // The same dialog serves all rounds, but the card is fetched anew for each question.
    MoveOrCopyChoiceDialog* dialog = view->moveOrCopyDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        toasts.clear();
        // The recorded activations pile up over the rounds, so each round compares with its own
        // starting count: exactly one more, whichever way the question was left.
        const qsizetype activationsBefore = front.activations().size();
        EXPECT_FALSE(panel->holdsKeyboard());
        dragRow(0, [&](QDrag& drag) { EXPECT_TRUE(drop(waitForRail()->cards().first(), drag, Qt::NoModifier)); });
        MoveOrCopyChoiceCard* card = waitForQuestion();
        ASSERT_TRUE(card);
        EXPECT_TRUE(dialog->isShown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
        // A window with this flag refuses the focus, so it has to be off for as long as the
        // question holds the keyboard.
        EXPECT_FALSE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
        switch (c.answer) {
        case Answer::returnKey:
        case Answer::escapeKey: {
            // The keys go where the window's focus is, as typed keys do.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == dialog; }, 30000));
            QTest::keyClick(panel->windowHandle(), c.answer == Answer::returnKey ? Qt::Key_Return : Qt::Key_Escape);
            break;
        }
        case Answer::copy: QTest::mouseClick(card->copyButton(), Qt::LeftButton); break;
        case Answer::closeButton: QTest::mouseClick(card->closeButton(), Qt::LeftButton); break;
        case Answer::backdrop: QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(30, 300)); break;
        }
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
        EXPECT_FALSE(dialog->isShown());
        EXPECT_FALSE(view->dragMode().pendingDropChoice());
        EXPECT_EQ(session->items().size(), c.itemsLeft);
        EXPECT_FALSE(panel->holdsKeyboard());
        EXPECT_EQ(front.activations().size(), activationsBefore + 1);
        EXPECT_EQ(front.activations().last(), editor.windowId);
    }
}

// A dialog that comes before the question takes the keyboard over while the
// question waits; the question takes it again when that dialog closes.
TEST_F(MoveRail, AnEarlierDialogTakesTheKeyboardOverWhileTheQuestionWaits)
{
    FrontApp editor;
    editor.windowId = 0x4200022;
    front.setFrontmost(editor);
    dragRow(0, [&](QDrag& drag) { EXPECT_TRUE(drop(waitForRail()->cards().first(), drag, Qt::NoModifier)); });
    ASSERT_TRUE(waitForQuestion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));

    view->presentAddText();
    // The question is only put out of sight. The drop it asks about stays pending, which is what
    // lets it come back later.
    EXPECT_FALSE(view->moveOrCopyDialog()->isShown());
    EXPECT_TRUE(view->dragMode().pendingDropChoice());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->addTextDialog()->editor()->hasFocus(); }, 30000));
    // The keyboard passes from one dialog to the other inside the panel, so the editor's window
    // must not be activated in between.
    EXPECT_TRUE(front.activations().isEmpty());

    view->addTextDialog()->dismiss();
    EXPECT_TRUE(view->moveOrCopyDialog()->isShown());
    // The question is shown again at once, but the focus may follow later, and Return only reaches
    // the dialog once it has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view->moveOrCopyDialog(); }, 30000));
    QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Moved 1 item to \u201CHome\u201D")});
    EXPECT_FALSE(panel->holdsKeyboard());
    EXPECT_EQ(front.activations().last(), editor.windowId);
}

TEST_F(MoveRail, SeveralSelectedItemsAreAskedAboutTogetherAndTheCardMovesByItsHeader)
{
    // Ctrl adds each clicked row to the selection. Row 2 is then dragged as part of it, so rows 1
    // and 2 go together and row 0 stays.
    QTest::mouseClick(view->itemList()->rows().at(1), Qt::LeftButton, Qt::ControlModifier, QPoint(4, 10));
    QTest::mouseClick(view->itemList()->rows().at(2), Qt::LeftButton, Qt::ControlModifier, QPoint(4, 10));
    dragRow(2, [&](QDrag& drag) { EXPECT_TRUE(drop(waitForRail()->cards().first(), drag, Qt::NoModifier)); });
    MoveOrCopyChoiceCard* card = waitForQuestion();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Move 2 items to \u201CHome\u201D?"));
    EXPECT_FALSE(card->subtitleLabel()->isVisible());

    const QPoint before = card->pos();
    QWidget* handle = card->handle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(80, 10));
    // Built by hand because QTest::mouseMove has no parameter for held buttons. The left button is
    // given as held and not as newly pressed, as in a real move.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), handle->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(60, 40));
    // From the press at (80, 10) to the move at (60, 40) is 20 to the left and 30 down, and the
    // card has to shift by just that.
    EXPECT_EQ(card->pos() - before, QPoint(-20, 30));

    QTest::mouseClick(card->moveButton(), Qt::LeftButton);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Moved 2 items to \u201CHome\u201D")});
    // Two of the three items left Work, and Home grows from one to three.
    EXPECT_EQ(session->items().size(), 1);
    EXPECT_TRUE(view->state().selectedItemIDs().isEmpty());
    EXPECT_EQ(library->board(home.id)->items.size(), 3);
    // The image's file went along and is gone from this board's folder.
    EXPECT_EQ(assetFiles(work.id).size(), 0);
    EXPECT_EQ(assetFiles(home.id).size(), 1);
}

TEST_F(MoveRail, TheRailAndTheQuestionComeInFromTheTrailingEdgeAndTheRailGoesBackOutToIt)
{
    // The tests below read the offsets of running transitions, so the animations have to be on
    // before the drag starts.
    Motion::setAnimationsOff(false);
    // Gives 0 for a widget without a transition effect, so a check for more than 0 also proves
    // that an effect is in place.
    const auto offsetX = [](QWidget* widget) {
        auto* effect = qobject_cast<TransitionEffect*>(widget->graphicsEffect());
        return effect ? effect->offset().x() : 0.0;
    };
    BoardDragRail* rail = view->dragRail();
    dragRow(0, [&](QDrag& drag) {
        waitForRail();
        // waitForRail returns as soon as the rail is visible, which is at the start of its slide,
        // so the offset can still be read here.
        EXPECT_GT(offsetX(rail), 0) << "beyond its place, towards the trailing edge";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rail->graphicsEffect(); }, 30000)) << "and then in place";
        EXPECT_TRUE(drop(rail->cards().first(), drag, Qt::NoModifier));
    });
    // The drag is over: the rail moves out fading while the question comes.
    ASSERT_TRUE(Transition::isLeaving(rail));
    auto* leaving = qobject_cast<TransitionEffect*>(rail->graphicsEffect());
    ASSERT_TRUE(leaving);
    // A positive x is to the right, where the rail came from; the scale of 1.0 below shows that it
    // doesn't shrink on the way.
    EXPECT_GT(leaving->shift().x(), 0);
    EXPECT_EQ(leaving->scale(), 1.0);

    MoveOrCopyChoiceCard* card = waitForQuestion();
    ASSERT_TRUE(card);
    EXPECT_GT(offsetX(card), 0) << "the card moves in from the trailing edge";
    // The dialog widget is itself the backdrop and has an effect of its own, apart from the
    // card's, so one can fade in place while the other slides.
    auto* backdrop = qobject_cast<TransitionEffect*>(view->moveOrCopyDialog()->graphicsEffect());
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->scale(), 1.0) << "while the backdrop only fades in";
    EXPECT_EQ(backdrop->offset(), QPointF());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rail->isHidden(); }, 30000));

    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(Transition::isLeaving(view->moveOrCopyDialog())) << "it fades out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->moveOrCopyDialog()->isHidden(); }, 30000));
    EXPECT_EQ(session->items().size(), 3);
}

} // namespace

// Dragging items of the open board onto the card of another saved board:
// when the rail shows, how the copy keys decide, the question and its
// answers, and what the user is told.
#include "BoardFixture.h"
#include "boards/BoardDragMode.h"
#include "boards/BoardPanelState.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Plays the part of a row drag against BoardDragMode, with no real mouse or drag loop. The open
// board is Other, with three items, and Home is the saved board that receives drops. A drag runs
// in a fixed order: `startDrag` arms the mode and records the items, `dropOnBoard` takes that
// record, and `dragFinished` ends the drag. The drop is carried out only in a later turn of the
// event loop, so tests wait for its message or its question. Successes land in `toasts` and
// failures in `problems`, and `keyboard` stands for the keys held down.
class DragMode : public BoardFixture {
protected:
    void SetUp() override
    {
        home = addBoard("Home", {textItem("on home")});
        // The id is set before the image item is made, because the image's file is stored under
        // this board's id.
        other.id = QUuid::createUuid();
        image = assetItem(other.id, BoardItemType::image, "png", pngBytes());
        other.name = "Other";
        other.items = {textItem("first"), image, textItem("third")};
        other.createdAt = other.updatedAt = clock.now();
        // Other is saved before it is loaded, so the session has a stored board open and a move
        // can be written back to it.
        library->addNewBoard(other);
        session->loadFromBoard(other);
        makeMode();
    }

    void makeMode()
    {
        // The mode holds a plain pointer to the state, so it has to go before the state is
        // replaced.
        mode.reset();
        state = std::make_unique<BoardPanelState>(*session, library.get());
        // The keyboard is passed as a function, so a test that changes `keyboard` during a drag is
        // noticed at the next reading.
        mode = std::make_unique<BoardDragMode>(BoardDragMode::Services{
            state.get(), library.get(), [this] { return keyboard; }, [this](const QString& text) { toasts << text; },
            [this](const QString& text) { problems << text; }});
        // The safety time of 60 s is longer than the 30 s waits, so it cannot end a rail while a
        // test is still waiting on it.
        mode->setTimings({.railDelayMs = 20, .safetyTimeoutMs = 60'000, .modifierPollMs = 5});
    }

    // What a row does when its drag starts.
    void startDrag(const BoardItem& item)
    {
        mode->beginItemDrag();
        // The record is shared by the whole process, not held by the mode. It carries the
        // selection and the source board, and `dropOnBoard` refuses a drop without it.
        BoardRowDrag::pending() =
            BoardRowDrag::multiItemDrag(item, session->items(), state->selectedItemIDs(), session->loadedBoardId());
    }
    // A drag that reaches the rail, is dropped on `target` and returns.
    void dragAndDrop(const BoardItem& item, const Board& target, Qt::KeyboardModifiers dropKeys)
    {
        startDrag(item);
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mode->isDraggingItems(); }, 30000));
        ASSERT_TRUE(mode->dropOnBoard(target, dropKeys));
        mode->dragFinished();
    }
    // Reads the library afresh and returns a copy, so a value taken before a drop does not change
    // with it. The id must belong to a stored board.
    Board stored(const QUuid& id) const { return *library->board(id); }

    Board home;
    Board other;
    BoardItem image;
    Qt::KeyboardModifiers keyboard = Qt::NoModifier;
    QStringList toasts;
    QStringList problems; // told with the warning sign
    std::unique_ptr<BoardPanelState> state;
    std::unique_ptr<BoardDragMode> mode;
};

TEST_F(DragMode, TheRailShowsAfterAMomentWithTheOtherBoardsAndGoesWhenTheDragReturns)
{
    addBoard("Talk");
    QSignalSpy shown(mode.get(), &BoardDragMode::draggingChanged);
    startDrag(session->items().first());
    EXPECT_FALSE(mode->isDraggingItems());
    EXPECT_TRUE(mode->isArmed());
    QTRY_VERIFY_WITH_TIMEOUT(mode->isDraggingItems(), 30000);
    QStringList offered;
    for (const Board& b : mode->railTargets())
        offered << b.name;
    // The open board is not offered, and Talk, though saved after Home, is listed before it.
    EXPECT_EQ(offered, (QStringList{"Talk", "Home"}));

    mode->dragFinished();
    EXPECT_FALSE(mode->isDraggingItems());
    EXPECT_FALSE(mode->isArmed());
    // One signal for the rail appearing and one for it going. Arming alone sends none.
    EXPECT_EQ(shown.count(), 2);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(DragMode, AQuickDragNeverShowsTheRailAndOneSavedBoardNeverArms)
{
    // With a delay of a minute the rail cannot appear before the drag is finished.
    mode->setTimings({.railDelayMs = 60'000, .safetyTimeoutMs = 60'000, .modifierPollMs = 5});
    startDrag(session->items().first());
    EXPECT_TRUE(mode->isArmed());
    mode->dragFinished();
    EXPECT_FALSE(mode->isArmed());
    EXPECT_FALSE(mode->isDraggingItems());

    // One board in the library, whether it is the open one or not.
    library->deleteBoard(home.id);
    // Other is now the only saved board. In the first round it is open; in the second the session
    // is empty, so Other would be a different board, and still nothing arms.
    for (bool unsaved : {false, true}) {
        if (unsaved)
            session->clear();
        startDrag(textItem("x"));
        EXPECT_FALSE(mode->isArmed());
        // The row's record of the drag is still made.
        EXPECT_TRUE(BoardRowDrag::pending().has_value());
    }
}

TEST_F(DragMode, TheSafetyTimeOutEndsARailWhoseDragNeverReturns)
{
    // `dragFinished` is not called in this test, so only the 80 ms limit can take the rail down.
    mode->setTimings({.railDelayMs = 5, .safetyTimeoutMs = 80, .modifierPollMs = 5});
    startDrag(session->items().first());
    QTRY_VERIFY_WITH_TIMEOUT(mode->isDraggingItems(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!mode->isDraggingItems(), 30000);
}

TEST_F(DragMode, TheRailsLookFollowsTheCopyKeysWhileTheDragRuns)
{
    keyboard = Qt::AltModifier; // held before the drag starts
    startDrag(session->items().first());
    // Read straight after the start, with no event loop in between, so the keys are looked at when
    // the drag begins and not first at a poll.
    EXPECT_TRUE(mode->isCopyHeld());
    keyboard = Qt::NoModifier;
    // No key event is sent. The change is found by the 5 ms poll.
    QTRY_VERIFY_WITH_TIMEOUT(!mode->isCopyHeld(), 30000);
    keyboard = Qt::ControlModifier;
    QTRY_VERIFY_WITH_TIMEOUT(mode->isCopyHeld(), 30000);
    mode->dragFinished();
    // Control still counts as held in `keyboard`, so it is the end of the drag that clears the
    // look.
    EXPECT_FALSE(mode->isCopyHeld());
}

// Which drops copy at once and which ask: the drop event's keys or the
// keyboard's, since either may have missed the key.
TEST_F(DragMode, CtrlOrAltCopiesAtOnceAndAPlainDropAsks)
{
    const struct {
        Qt::KeyboardModifiers dropKeys;
        Qt::KeyboardModifiers keyboardNow;
        bool copiesAtOnce;
    } cases[] = {
        {Qt::ControlModifier, Qt::NoModifier, true}, {Qt::AltModifier, Qt::NoModifier, true},
        {Qt::NoModifier, Qt::ControlModifier, true}, {Qt::NoModifier, Qt::AltModifier, true},
        {Qt::NoModifier, Qt::NoModifier, false},     {Qt::ShiftModifier, Qt::ShiftModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropKeys.toInt() * 1000 + c.keyboardNow.toInt());
        toasts.clear();
        // Counted anew in each round because Home keeps its copies: it starts with 1 item and has
        // 5 after the four copying cases.
        const int before = int(stored(home.id).items.size());
        keyboard = c.keyboardNow;
        dragAndDrop(session->items().first(), home, c.dropKeys);
        // The keys are let go before the drop is carried out, so the choice between copying and
        // asking must rest on what was read earlier.
        keyboard = Qt::NoModifier;
        // Nothing happens while the drag is still unwinding.
        EXPECT_EQ(stored(home.id).items.size(), before);
        if (c.copiesAtOnce) {
            QTRY_COMPARE_WITH_TIMEOUT(toasts, QStringList{QStringLiteral("Copied 1 item to \u201CHome\u201D")}, 30000);
            EXPECT_EQ(stored(home.id).items.size(), before + 1);
            EXPECT_FALSE(mode->pendingDropChoice());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
            EXPECT_EQ(state->currentDialog(), BoardPanelState::Dialog::moveOrCopy);
            EXPECT_TRUE(toasts.isEmpty());
            EXPECT_EQ(stored(home.id).items.size(), before);
            // Closes the question, so the next case does not find this one still pending.
            mode->cancelChoice();
        }
        EXPECT_EQ(session->items().size(), 3);
    }
}

TEST_F(DragMode, TheQuestionsAnswersMoveCopyOrLeaveAllAsItWas)
{
    // Two of three selected, dragged by one of them.
    state->toggleSelection(session->items()[0].id);
    state->toggleSelection(image.id);
    const QList<BoardItem> items = session->items();

    // The dragged image belongs to the selection, so the drag carries both selected items.
    dragAndDrop(image, home, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
    EXPECT_EQ(mode->choiceContext().itemCount, 2);
    // A label is given only for a single item, as with "third" further down.
    EXPECT_FALSE(mode->choiceContext().firstItemLabel);
    EXPECT_EQ(mode->choiceContext().targetBoard.name, "Home");
    mode->cancelChoice();
    EXPECT_FALSE(mode->pendingDropChoice());
    EXPECT_EQ(state->currentDialog(), BoardPanelState::Dialog::none);
    EXPECT_EQ(session->items(), items);
    EXPECT_EQ(state->selectedItemIDs().size(), 2);
    EXPECT_TRUE(toasts.isEmpty());

    dragAndDrop(image, home, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
    mode->chooseCopy();
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Copied 2 items to \u201CHome\u201D"));
    // A copy clears the selection, so the toggle below selects the third item alone.
    EXPECT_TRUE(state->selectedItemIDs().isEmpty());
    EXPECT_EQ(session->items(), items);
    // One item was there and two were copied, which makes 3.
    EXPECT_EQ(stored(home.id).items.size(), 3);

    state->toggleSelection(session->items()[2].id);
    dragAndDrop(session->items()[2], home, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
    EXPECT_EQ(mode->choiceContext().firstItemLabel, QString("third"));
    mode->chooseMove();
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Moved 1 item to \u201CHome\u201D"));
    EXPECT_EQ(session->items(), items.mid(0, 2));
    // A move also saves the source board without its item, which is why the session reports no
    // unsaved changes afterwards.
    EXPECT_EQ(stored(other.id).items, items.mid(0, 2));
    EXPECT_EQ(stored(home.id).items.last().content, "third");
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_FALSE(mode->pendingDropChoice());
}

TEST_F(DragMode, AMoveOrCopyThatPlacesNothingIsToldAndKeepsTheSelection)
{
    // With its file gone the image cannot be copied, and as it is the only item dragged, nothing
    // is placed.
    QFile::remove(assetPath(other.id, *image.assetFilename));
    state->toggleSelection(image.id);
    dragAndDrop(image, home, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(problems, QStringList{QStringLiteral("Nothing was copied to \u201CHome\u201D")}, 30000);
    EXPECT_TRUE(toasts.isEmpty()) << "a failure is not told as a success";
    EXPECT_EQ(state->selectedItemIDs(), QSet<QUuid>{image.id});

    // The board went away while the question was up.
    dragAndDrop(session->items()[0], home, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
    // The pending choice keeps its own record of the target, so the message can still name Home
    // after the board is deleted.
    library->deleteBoard(home.id);
    mode->chooseMove();
    EXPECT_EQ(problems.last(), QStringLiteral("Nothing was moved to \u201CHome\u201D"));
    // Items leave the source only once they have been placed, so a failed move keeps all three.
    EXPECT_EQ(session->items().size(), 3);
}

TEST_F(DragMode, ADropWithoutAnItemDragOfThisPanelIsRefused)
{
    // Clears what an earlier drag may have left in the shared record.
    BoardRowDrag::pending().reset();
    EXPECT_FALSE(mode->dropOnBoard(home, Qt::ControlModifier));
    mode->dragFinished();
    ASSERT_TRUE(waitPastTimers(0)); // past the next turn, where a drop is carried out
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(stored(home.id).items.size(), 1);
    EXPECT_TRUE(log().contains("BOARD_RAIL_DROP_FIRED | board=" + uuidText(home.id) + " hasPending=no"))
        << log().toStdString();

    // A drop takes the drag: a second drop finds none.
    startDrag(session->items().first());
    EXPECT_TRUE(mode->dropOnBoard(home, Qt::NoModifier));
    EXPECT_FALSE(mode->dropOnBoard(home, Qt::NoModifier));
    EXPECT_TRUE(log().contains("hasPending=yes"));
}

TEST_F(DragMode, OpeningAnotherBoardOrClosingThePanelForgetsTheDrop)
{
    dragAndDrop(session->items().first(), home, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mode->pendingDropChoice().has_value(), 30000);
    // The pending items belong to the board that was open, so loading another one drops both the
    // choice and its dialog.
    session->loadFromBoard(stored(home.id));
    EXPECT_FALSE(mode->pendingDropChoice());
    EXPECT_EQ(state->currentDialog(), BoardPanelState::Dialog::none);

    startDrag(session->items().first());
    mode.reset(); // the panel closes mid-drag
    // The record outlives the mode, so the mode has to clear it on destruction; otherwise a later
    // drop would find a drag that no longer exists.
    EXPECT_FALSE(BoardRowDrag::pending().has_value());
}

} // namespace

// The panel's save, open and close chains against a library that can
// refuse: which step shows after each answer, what is written, and that a
// refused save or a cancelled dialog never closes the panel later.
#include "BoardFixture.h"
#include "boards/BoardSaveFlow.h"

#include <QCoreApplication>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;
using Step = BoardSaveFlow::Step;

namespace {

// Keeps boards in memory under the rules the flow has to cope with: an update needs a known id, an
// add needs an unknown one. Calls are logged before the answer is decided, so refused attempts
// appear in the log too.
class FakeSaveLibrary : public BoardSaveLibrary {
public:
    bool contains(const QUuid& id) const override { return boards.contains(id); }
    bool update(const QUuid& id, const QString& name, const QList<BoardItem>& items) override
    {
        calls << QStringLiteral("update ") + name;
        if (refuse || !boards.contains(id))
            return false;
        // The name and the number of items are enough to tell whether a save took the whole board.
        boards[id] = {name, int(items.size())};
        return true;
    }
    bool addNew(const QUuid& id, const QString& name, const QList<BoardItem>& items) override
    {
        calls << QStringLiteral("add ") + name;
        if (refuseAdd || boards.contains(id))
            return false;
        boards[id] = {name, int(items.size())};
        return true;
    }
    void pruneOrphanAssets(const QUuid&) override { calls << QStringLiteral("prune"); }

    QHash<QUuid, std::pair<QString, int>> boards;
    QStringList calls;
    // The two refusals are separate, so a test can fail the update and still let the same items be
    // added as a new board.
    bool refuse = false;
    bool refuseAdd = false;
};

class SaveFlow : public BoardFixture {
protected:
    SaveFlow()
        : flow(*session, fake, {[this] { ++closed; }, [this](const QString& t) { toasts << t; }})
    {
        // Steps that follow a closing dialog come through a timer; one millisecond keeps the waits
        // short.
        flow.setChainDelayMs(1);
    }

    // Adds to whatever the session already holds and does not clear it, so a second call with 1
    // makes two items.
    void newBoardWith(int count)
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QStringLiteral("item %1").arg(i + 1);
        session->addItems(texts);
    }

    // A stored board, open in the session with one change not saved.
    void loadedBoardWithChange(const QString& name)
    {
        const Board board = addBoard(name, {textItem("a")});
        // The flow under test saves through the fake, which refuses ids it does not hold, so the
        // board has to be entered there under the same id.
        fake.boards[board.id] = {name, 1};
        session->loadFromBoard(board);
        session->addItems({"b"});
        ASSERT_TRUE(session->hasUnsavedChanges());
    }

    // Runs the event loop until the chained step has come. The 30 seconds are just a ceiling; the
    // wait ends as soon as the step matches.
    void waitForStep(Step step) { QTRY_COMPARE_WITH_TIMEOUT(flow.step(), step, 30000); }

    // Declared before the flow, which is handed this object in the constructor: members are built
    // in declaration order and destroyed in reverse.
    FakeSaveLibrary fake;
    BoardSaveFlow flow;
    int closed = 0;
    QStringList toasts;
};

TEST_F(SaveFlow, NothingToLoseClosesAndOpensAtOnce)
{
    flow.attemptClose(); // empty new board
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(flow.step(), Step::idle);

    const Board board = addBoard("Home", {textItem("a")});
    session->loadFromBoard(board);
    // Items alone do not bring up the question; for a loaded board it is the unsaved flag that
    // counts.
    session->setHasUnsavedChanges(false);
    flow.attemptOpenDialog();
    EXPECT_EQ(flow.step(), Step::openDialog);
    flow.dismissOpenDialog();
    flow.attemptClose();
    EXPECT_EQ(closed, 2);
}

TEST_F(SaveFlow, ConfirmationTextsFollowTheBoardAndTheCount)
{
    newBoardWith(1);
    flow.attemptOpenDialog();
    EXPECT_EQ(flow.confirmTitle(), "Save this board first?");
    EXPECT_EQ(flow.confirmMessage(), "You have 1 unsaved item. Switching boards without saving will discard them.");
    // The ellipsis tells that a name will be asked for. A loaded board already has one, so its
    // button below reads just "Save".
    EXPECT_EQ(flow.confirmSaveText(), "Save\u2026");
    flow.dismissConfirm();
    // Cancelling kept the first item, so this makes two and checks the plural.
    newBoardWith(1);
    flow.attemptClose();
    EXPECT_EQ(flow.confirmTitle(), "Save this board?");
    EXPECT_EQ(flow.confirmMessage(), "You have 2 unsaved items. Closing without saving will discard them.");
    flow.dismissConfirm();

    loadedBoardWithChange("Work");
    flow.attemptClose();
    EXPECT_EQ(flow.confirmTitle(), "Save changes?");
    // A loaded board is named instead of counted, since what would be lost are changes and not the
    // whole board.
    EXPECT_EQ(flow.confirmMessage(),
              "You have unsaved changes to \u201CWork\u201D. Closing without saving will lose them.");
    EXPECT_EQ(flow.confirmSaveText(), "Save");
}

TEST_F(SaveFlow, CloseOfANewBoardSavesThroughTheDialogThenCloses)
{
    newBoardWith(3);
    flow.attemptClose();
    ASSERT_EQ(flow.step(), Step::closeConfirm);
    // A board without a name cannot be written yet. The flow notes that a close is wanted and
    // shows the name dialog one timer step later.
    flow.confirmSave();
    waitForStep(Step::saveDialog);
    EXPECT_TRUE(flow.closeAfterSave());
    EXPECT_EQ(flow.saveBoardName(), "");

    // Names are trimmed before they are judged, so three spaces are as good as nothing.
    flow.setSaveBoardName("   ");
    flow.commitSaveDialog(); // blank: the dialog stays, nothing written
    EXPECT_EQ(flow.step(), Step::saveDialog);
    EXPECT_TRUE(fake.calls.isEmpty());

    flow.setSaveBoardName("  Work ");
    flow.commitSaveDialog();
    EXPECT_EQ(fake.calls, QStringList{"add Work"});
    // The board is stored under the id the session has worked with all along, and that id then
    // becomes the loaded one. A later save will therefore update this board instead of adding
    // another.
    EXPECT_EQ(fake.boards.value(session->workingBoardId()), std::make_pair(QString("Work"), 3));
    EXPECT_EQ(session->loadedBoardId(), session->workingBoardId());
    EXPECT_EQ(session->loadedBoardName(), "Work");
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(toasts, QStringList{"Saved as \u201CWork\u201D"});
    EXPECT_EQ(closed, 1);
    // The noted close is used up by the save; left standing, it would close the panel after some
    // later save.
    EXPECT_FALSE(flow.closeAfterSave());
}

TEST_F(SaveFlow, LoadedBoardIsUpdatedInPlaceFromEachEntry)
{
    struct Case {
        const char* name;
        std::function<void(BoardSaveFlow&)> run;
        int closed;
        Step after;
    };
    // All three entries must write the same two calls and differ just in what follows: nothing, a
    // close, or the open dialog.
    const QList<Case> cases = {
        {"header save", [](BoardSaveFlow& f) { f.presentSaveDialog(); }, 0, Step::idle},
        {"close confirmation",
         [](BoardSaveFlow& f) {
             f.attemptClose();
             f.confirmSave();
         },
         1, Step::idle},
        {"open confirmation",
         [](BoardSaveFlow& f) {
             f.attemptOpenDialog();
             f.confirmSave();
         },
         0, Step::openDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closed = 0;
        toasts.clear();
        fake.calls.clear();
        loadedBoardWithChange("Home");
        c.run(flow);
        // Pruning comes after the update has gone through, because until then the stored board may
        // still name the files.
        EXPECT_EQ(fake.calls, (QStringList{"update Home", "prune"}));
        EXPECT_FALSE(session->hasUnsavedChanges());
        EXPECT_EQ(toasts, QStringList{"Updated \u201CHome\u201D"});
        EXPECT_EQ(closed, c.closed);
        // The close was already counted, but the open dialog comes through the timer and has to be
        // waited for.
        waitForStep(c.after);
        // Brings the last case back to idle too.
        flow.dismissOpenDialog();
    }
}

TEST_F(SaveFlow, ARefusedSaveKeepsTheBoardUnsavedStopsTheChainAndOffersANewBoard)
{
    loadedBoardWithChange("Home");
    fake.refuse = true;
    flow.attemptClose();
    flow.confirmSave();
    EXPECT_EQ(flow.step(), Step::saveFailed);
    EXPECT_EQ(BoardSaveFlow::failureTitle(flow.failedName()), "Could not save \u201CHome\u201D");
    EXPECT_EQ(fake.calls, QStringList{"update Home"}); // no prune after a refusal
    EXPECT_TRUE(session->hasUnsavedChanges());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(toasts.isEmpty());
    // The failure drops the noted close along with the save.
    EXPECT_FALSE(flow.closeAfterSave());

    // The board vanished from the library meanwhile: a new one takes the items.
    fake.boards.clear();
    // Goes through the add, which the fake still allows, since just updates are refused here. The
    // failed save's name is used again without asking.
    flow.saveFailedAsNew();
    EXPECT_EQ(flow.step(), Step::idle);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(fake.boards.value(session->workingBoardId()), std::make_pair(QString("Home"), 2));
    EXPECT_EQ(toasts, QStringList{"Saved as \u201CHome\u201D"});
    EXPECT_EQ(closed, 0); // the close asked before the failure is not carried out
}

TEST_F(SaveFlow, ARefusedFirstSaveFromTheCloseQuestionNeverClosesLater)
{
    newBoardWith(2);
    fake.refuseAdd = true;
    flow.attemptClose();
    flow.confirmSave();
    waitForStep(Step::saveDialog);
    flow.setSaveBoardName("Work");
    flow.commitSaveDialog();
    EXPECT_EQ(flow.step(), Step::saveFailed);
    EXPECT_TRUE(session->hasUnsavedChanges());
    // A refused first save must not leave the board looking stored, or the next save would try to
    // update something the library never took.
    EXPECT_FALSE(session->loadedBoardId().has_value());
    flow.saveFailedAsNew(); // refused again: told again
    EXPECT_EQ(flow.step(), Step::saveFailed);
    flow.dismissFailure();

    fake.refuseAdd = false;
    // This save is asked for on its own. It succeeds, and the panel must stay open although the
    // refused attempt had begun with a close.
    flow.presentSaveDialog();
    flow.setSaveBoardName("Work");
    flow.commitSaveDialog();
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(closed, 0);
}

TEST_F(SaveFlow, CancellingTheSaveDialogForgetsThePendingCloseOrOpen)
{
    // A pending close and a pending open are noted separately, so both are tried.
    for (bool fromClose : {true, false}) {
        SCOPED_TRACE(fromClose ? "close" : "open");
        // The first round ends with a saved board. Clearing starts a new one without a name, so
        // that saving shows the dialog again.
        session->clear();
        newBoardWith(2);
        if (fromClose)
            flow.attemptClose();
        else
            flow.attemptOpenDialog();
        flow.confirmSave();
        waitForStep(Step::saveDialog);
        flow.dismissSaveDialog();
        EXPECT_FALSE(flow.closeAfterSave());
        EXPECT_FALSE(flow.openDialogAfterSave());
        EXPECT_EQ(flow.saveBoardName(), "");

        // A second, unrelated save would carry out whatever the cancelled dialog had left behind.
        flow.presentSaveDialog();
        flow.setSaveBoardName(fromClose ? "One" : "Two");
        flow.commitSaveDialog();
        ASSERT_TRUE(waitPastTimers(100)); // past any chained step (1 ms here)
        EXPECT_EQ(flow.step(), Step::idle);
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(SaveFlow, DiscardClosesOrShowsTheOpenDialogAndCancelKeepsEverything)
{
    newBoardWith(2);
    flow.attemptClose();
    flow.dismissConfirm();
    EXPECT_EQ(flow.step(), Step::idle);
    EXPECT_EQ(closed, 0);

    flow.attemptOpenDialog();
    flow.confirmDiscard();
    // Discarding on the way to the open dialog goes through the timer, unlike the discard for a
    // close further down, which is done when the call returns.
    waitForStep(Step::openDialog);
    EXPECT_EQ(session->items().size(), 2); // nothing changes until a board is picked
    flow.dismissOpenDialog();

    flow.attemptClose();
    flow.confirmDiscard();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(fake.calls.isEmpty());
    // Discarded means gone: the next panel starts empty and nothing asks.
    EXPECT_TRUE(session->items().isEmpty());
    EXPECT_FALSE(flow.hasUnsavedWork());
}

TEST_F(SaveFlow, BoardsOpenedFromElsewhereAskFirstWhenWorkWouldBeLost)
{
    int replaced = 0;
    // The callback stands for loading the other board. Here it just counts, so the session's items
    // stay and the flow can ask again below.
    flow.attemptReplaceBoard([&] { ++replaced; });
    EXPECT_EQ(replaced, 1); // nothing to lose

    newBoardWith(1);
    flow.attemptReplaceBoard([&] { ++replaced; });
    EXPECT_EQ(flow.step(), Step::openConfirm);
    flow.dismissConfirm();
    EXPECT_EQ(replaced, 1);

    flow.attemptReplaceBoard([&] { ++replaced; });
    flow.confirmDiscard();
    // After the answer the callback runs a timer step later, once the question has gone.
    QTRY_COMPARE_WITH_TIMEOUT(replaced, 2, 30000);
    EXPECT_EQ(flow.step(), Step::idle);

    // The discard before this did not empty the session: the work is there until the callback
    // replaces it, so the question comes up again.
    flow.attemptReplaceBoard([&] { ++replaced; });
    flow.confirmSave();
    waitForStep(Step::saveDialog);
    flow.setSaveBoardName("Kept");
    flow.commitSaveDialog();
    QTRY_COMPARE_WITH_TIMEOUT(replaced, 3, 30000);
    // One save in the whole test so far; neither the cancelled nor the discarded request wrote
    // anything.
    EXPECT_EQ(fake.calls, QStringList{"add Kept"});

    // Another question on screen does not let unsaved work go unasked: the
    // request takes its place, and a pending close is forgotten.
    const std::function<void()> questions[] = {
        [&] { flow.attemptClose(); },
        [&] { flow.attemptOpenDialog(); },
        [&] {
            // The board was saved as "Kept" above, and saving a loaded board shows no dialog.
            // Clearing gives a board that still needs a name.
            session->clear();
            newBoardWith(1); // never saved: Save asks for a name
            flow.presentSaveDialog();
        },
    };
    for (const std::function<void()>& show : questions) {
        // The distance from the start of the array is the index of the case.
        SCOPED_TRACE(&show - questions);
        session->addItems({"more"});
        show();
        ASSERT_NE(flow.step(), Step::idle);
        flow.attemptReplaceBoard([&] { ++replaced; });
        EXPECT_EQ(flow.step(), Step::openConfirm);
        EXPECT_FALSE(flow.closeAfterSave());
        flow.dismissConfirm();
        // A cancelled request is dropped together with its callback, so the count stays at 3.
        EXPECT_EQ(replaced, 3);
    }
}

// Quitting asks what closing the panel asks whenever work would be lost:
// each answer either ends the program with the work saved or discarded as
// the user chose, or keeps it running with the work as it was.
// A long list goes in over many event-loop turns; a save or a quit asked
// meanwhile stores the whole of it, and nothing is added after the save.
TEST_F(SaveFlow, ASaveDuringALongAddKeepsEveryItem)
{
    // Two full steps and a short one of 7 lines, so neither saving after the first step nor
    // leaving out the remainder would pass.
    QStringList lines;
    for (int i = 0; i < 2 * BoardSession::bulkAddStep + 7; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const int listed = int(lines.size());
    struct Case {
        const char* what;
        bool loaded;
        std::function<void()> save; // with no event-loop turn before it
        int closed;
        bool quits;
        QString written;
    };
    // Declared ahead of the table because its functions capture it by reference; it is set back to
    // 0 in each round.
    int quits = 0;
    const Case cases[] = {
        {"the header's save of a saved board", true, [&] { flow.presentSaveDialog(); }, 0, false, "Home"},
        {"the close's save of a saved board", true,
         [&] {
             flow.attemptClose();
             flow.confirmSave();
         },
         1, false, "Home"},
        {"the quit's save of a new board", false,
         [&] {
             // Before the first step nothing is on the board yet: the quit
             // must still ask.
             flow.attemptQuit([&] { ++quits; });
             ASSERT_EQ(flow.step(), Step::closeConfirm);
             flow.confirmSave();
             waitForStep(Step::saveDialog);
             flow.setSaveBoardName("Lines");
             flow.commitSaveDialog();
         },
         1, true, "Lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->clear();
        fake.boards.clear();
        closed = quits = 0;
        int before = 0;
        if (c.loaded) {
            loadedBoardWithChange("Home");
            // The stored count must be these items plus the whole list.
            before = int(session->items().size());
        }
        session->addItems(lines);
        // Guards the test itself: had the add already finished, the save would have nothing to
        // complete.
        ASSERT_TRUE(session->isAddingItems());
        c.save();
        // A loaded board is saved under its own id, a new one under the session's working id.
        const QUuid id = c.loaded ? *session->loadedBoardId() : session->workingBoardId();
        EXPECT_EQ(fake.boards.value(id), std::make_pair(c.written, before + listed));
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_FALSE(session->isAddingItems());
        // Gives a step still queued from the add its chance to run. If the save had not ended the
        // add, the count below would grow past the full list.
        QCoreApplication::processEvents();
        EXPECT_EQ(session->items().size(), before + listed) << "no step left over";
        EXPECT_FALSE(session->hasUnsavedChanges());
    }
}

TEST_F(SaveFlow, QuitAsksTheClosesQuestionAndOnlySaveOrDontSaveQuit)
{
    enum class Open { none, fresh, loaded };
    struct Case {
        const char* what;
        Open board;
        std::function<void()> answer; // to the question, and what follows it
        bool quits;
        QStringList writes;
    };
    // Each row gives the answer to the question, whether the program then ends, and the exact
    // library calls. A cancelled dialog writes nothing, while a refused update is logged but not
    // followed by a prune.
    const Case cases[] = {
        {"nothing to lose", Open::none, [] {}, true, {}},
        {"a saved board's changes saved", Open::loaded, [&] { flow.confirmSave(); }, true, {"update Work", "prune"}},
        {"a new board saved under a name", Open::fresh,
         [&] {
             flow.confirmSave();
             waitForStep(Step::saveDialog);
             flow.setSaveBoardName("Kept");
             flow.commitSaveDialog();
         },
         true, {"add Kept"}},
        {"don't save", Open::fresh, [&] { flow.confirmDiscard(); }, true, {}},
        {"cancel", Open::loaded, [&] { flow.dismissConfirm(); }, false, {}},
        {"the save dialog cancelled", Open::fresh,
         [&] {
             flow.confirmSave();
             waitForStep(Step::saveDialog);
             flow.dismissSaveDialog();
         },
         false, {}},
        {"the save refused", Open::loaded,
         [&] {
             fake.refuse = true;
             flow.confirmSave();
         },
         false, {"update Work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->clear();
        fake.calls.clear();
        // Every round starts with a library that accepts; the last case turns refusal on in its
        // answer, after the question has been shown.
        fake.refuse = false;
        closed = 0;
        if (c.board == Open::fresh)
            newBoardWith(2);
        else if (c.board == Open::loaded)
            loadedBoardWithChange("Work");
        const qsizetype items = session->items().size();
        int quits = 0;
        flow.attemptQuit([&] { ++quits; });
        if (c.board != Open::none) {
            // While the question is open the quit must wait, or the work would be gone before the
            // user has chosen.
            EXPECT_EQ(quits, 0) << "not before the answer";
            ASSERT_EQ(flow.step(), Step::closeConfirm) << "the close's own question";
            EXPECT_TRUE(flow.confirmMessage().contains(QStringLiteral("Closing without saving")));
        }
        c.answer();
        QCoreApplication::processEvents();
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(fake.calls, c.writes);
        if (!c.quits) {
            EXPECT_EQ(session->items().size(), items) << "the work stays as it was";
            // A later close of the panel is only a close.
            if (flow.step() == Step::saveFailed)
                flow.dismissFailure();
            // The refused case left the fake refusing; the close that follows is to be judged on
            // its own.
            fake.refuse = false;
            // If the flow still held the quit it was asked for, this close would end the program.
            // It must count as one close and no quit.
            flow.attemptClose();
            if (flow.step() == Step::closeConfirm)
                flow.confirmDiscard();
            EXPECT_EQ(quits, 0);
            EXPECT_EQ(closed, 1);
        }
    }
}

TEST_F(SaveFlow, DiscardingKeepsTheSavedBoardsFilesAndSavingRemovesTheUnused)
{
    // Works on the fixture's library instead of the fake, because the fake just logs pruning, and
    // here the files on disk are what counts.
    BoardStoreSaveLibrary real(library.get());
    // Keeps its default delay: the discard and the update below are both done when their calls
    // return. The toast callback is left empty, which the save has to cope with.
    BoardSaveFlow realFlow(*session, real, {[this] { ++closed; }, {}});
    Board board = addBoard("Files");
    BoardItem kept = assetItem(board.id, BoardItemType::image, "png", pngBytes());
    BoardItem dropped = assetItem(board.id, BoardItemType::image, "png", pngBytes(Qt::blue));
    board.items = {kept, dropped};
    ASSERT_TRUE(library->update(board.id, board.name, board.items));

    // Discarded: the stored board still names both files, and both stay;
    // the file only the discarded work added goes. The board stays open as
    // the library holds it, so nothing is asked again.
    session->loadFromBoard(*library->board(board.id));
    // Takes out the second image in the session alone; the stored board still names its file.
    session->remove(1);
    ASSERT_TRUE(session->addAssetItem(BoardItemType::image, writeFile("added.png", pngBytes(Qt::green)),
                                      QStringLiteral("image/png"), std::nullopt));
    // Kept, dropped and added: removing an item does not delete its file at once, which is what
    // lets a discard go back to the stored board.
    ASSERT_EQ(assetFiles(board.id).size(), 3);
    realFlow.attemptClose();
    realFlow.confirmDiscard();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(library->board(board.id)->items.size(), 2);
    QStringList both{*kept.assetFilename, *dropped.assetFilename};
    // Both lists are sorted, so the order in which the directory is read does not matter.
    both.sort();
    QStringList files = assetFiles(board.id);
    files.sort();
    EXPECT_EQ(files, both);
    EXPECT_EQ(session->loadedBoardId(), board.id);
    EXPECT_EQ(session->items().size(), 2);
    EXPECT_FALSE(realFlow.hasUnsavedWork());

    // Saved: the file no item names any more goes.
    session->loadFromBoard(*library->board(board.id));
    // The same removal as before, but this time it is saved, so the stored board stops naming the
    // file and pruning may take it.
    session->remove(1);
    // A loaded board has a name, so this writes directly and no dialog has to be answered.
    realFlow.presentSaveDialog();
    EXPECT_EQ(library->board(board.id)->items.size(), 1);
    EXPECT_EQ(assetFiles(board.id), QStringList{*kept.assetFilename});
}

} // namespace

TEST_F(SaveFlow, TheOpenDialogsChoicesActOnlyWhileItShows)
{
    const Board board = addBoard("Board", {textItem("a"), textItem("b")});
    // Holds the function the flow hands to the archive dialog, so the test can play the user's
    // choice later and at a moment of its own.
    std::function<void(const Board&)> pendingImport;
    std::optional<Step> stepAtImport;
    // The import callback refers to the very object being built. That works because it runs later,
    // when an import is asked for.
    BoardSaveFlow importing(*session, fake, {[] {}, [](const QString&) {},
                                             [&](std::function<void(const Board&)> then) {
                                                 stepAtImport = importing.step();
                                                 pendingImport = std::move(then);
                                             }});

    // Neither choice may act while no open dialog is showing; turning the event loop afterwards
    // also catches one that would act late.
    importing.openBoard(board);
    importing.importBoardFromOpenDialog();
    QCoreApplication::processEvents();
    EXPECT_FALSE(session->loadedBoardId()) << "no dialog, no choice";
    EXPECT_FALSE(stepAtImport);

    importing.presentOpenDialog();
    // The choice closes the dialog and loads the board within the call.
    importing.openBoard(board);
    EXPECT_EQ(importing.step(), Step::idle);
    EXPECT_EQ(session->loadedBoardId(), board.id);
    EXPECT_EQ(session->items().size(), 2);

    importing.presentOpenDialog();
    importing.importBoardFromOpenDialog();
    EXPECT_EQ(importing.step(), Step::idle);
    // The import starts a timer step after the dialog was closed; the wait ends once the callback
    // has been stored.
    QTRY_VERIFY_WITH_TIMEOUT(pendingImport, 30000);
    EXPECT_EQ(stepAtImport, Step::idle) << "the archive dialog comes after the card has gone";
    const Board imported = addBoard("Imported", {textItem("i")});
    // Handing over the imported board opens it at once, and it counts as saved.
    pendingImport(imported);
    EXPECT_EQ(session->loadedBoardId(), imported.id);
    EXPECT_FALSE(session->hasUnsavedChanges());
}

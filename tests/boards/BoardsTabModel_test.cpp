// The Boards tab's own actions on a fake library: the delete question and
// what "Delete" does, the keyboard's rows, renaming in place, and which
// drops may reorder the boards; the search over long texts, answered by a
// worker.
#include "TestEnvironment.h"
#include "boards/ui/BoardListDrag.h"
#include "boards/ui/BoardsTabLibrary.h"
#include "boards/ui/BoardsTabModel.h"
#include "boards/ui/BoardsTabSearch.h"
#include "boards/ui/InPlaceRename.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

// Tests the model of the Boards tab against a library held in a plain list, along with the small
// rename and drag helpers it works with. The model reads the boards from the fake and calls back
// into it to delete or reorder; the fake records those calls, and the fixture's callbacks record
// what was opened and which toasts were shown. Tests either edit the list directly, which the
// model isn't told about, or go through deleteBoard, which emits changed(). Searches over long
// texts finish later on a worker, so those tests wait until isSearching() is false before they
// read the final rows.
class FakeBoardsLibrary : public BoardsTabLibrary {
public:
    QList<Board> list;
    QList<QUuid> deleted;
    QList<std::pair<QUuid, QUuid>> reorders;

    QList<Board> boards() const override { return list; }
    void deleteBoard(const QUuid& id) override
    {
        deleted.append(id);
        list.removeIf([&](const Board& b) { return b.id == id; });
        // Sent after the list has changed, so that a listener reading boards() at once no longer
        // finds the board.
        Q_EMIT changed();
    }
    void togglePinned(const QUuid& id) override
    {
        for (Board& b : list)
            if (b.id == id)
                b.isPinned = !b.isPinned;
        Q_EMIT changed();
    }
    void setAccentColor(const QUuid&, const std::optional<BoardAccentColor>&) override {}
    // The request is recorded and the list keeps its order, so a test checks what the model asked
    // for and not a result of the move.
    void reorderBoard(const QUuid& source, const QUuid& target) override { reorders.append({source, target}); }
};

Board board(const QString& name, QList<BoardItem> items = {})
{
    Board b;
    b.name = name;
    b.items = std::move(items);
    return b;
}

BoardItem text(const QString& content)
{
    BoardItem item;
    item.content = content;
    // Label and content are the same, so a search word occurs in both or in neither.
    item.label = content;
    return item;
}

class BoardsTab : public ::testing::Test {
protected:
    BoardsTab()
    {
        // Chosen for the search "inv": it matches one board name, Inventory, and one item on each
        // of two boards, "inv codes" and "involved trip". Sales has no items and never matches.
        library.list = {board("Inventory", {text("stock list"), text("inv codes")}), board("Sales"),
                        board("Travel", {text("involved trip")})};
        BoardsTabModel::Callbacks c;
        c.onOpenBoard = [this](const Board& b) { opened.append(b.name); };
        // The slash and the content tell this callback's entries from those of onOpenBoard, which
        // adds the bare board name.
        c.onOpenBoardItem = [this](const Board& b, const BoardItem& i) { opened.append(b.name + "/" + i.content); };
        c.showToast = [this](const QString& text) { toasts.append(text); };
        makeModel(c);
    }
    void makeModel(BoardsTabModel::Callbacks c) { model = std::make_unique<BoardsTabModel>(library, std::move(c)); }

    // Declared before the model, which is built on this library, so that the model is destroyed
    // first.
    FakeBoardsLibrary library;
    std::unique_ptr<BoardsTabModel> model;
    QStringList opened;
    QStringList toasts;
};

} // namespace

TEST_F(BoardsTab, DeleteRemovesTheBoardAfterTheQuestionAndNamesItAsItWasAsked)
{
    // A copy, so that its id and name outlast the change made to the list below.
    const Board sales = library.list.at(1);
    model->requestDelete(sales);
    ASSERT_TRUE(model->deleteConfirmBoard());
    EXPECT_TRUE(library.deleted.isEmpty()) << "asking deletes nothing";

    // The rename falls between question and answer. The deletion goes by the id, which stays the
    // same, while the toast uses the name the user saw in the question.
    library.list[1].name = QStringLiteral("Renamed meanwhile");
    model->confirmDelete();
    EXPECT_EQ(library.deleted, QList<QUuid>{sales.id});
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Deleted \u201CSales\u201D")});
    EXPECT_FALSE(model->deleteConfirmBoard());
}

TEST_F(BoardsTab, CancelOrABoardGoneMeanwhileDeletesNothingAndTellsNothing)
{
    const Board sales = library.list.at(1);
    model->requestDelete(sales);
    model->cancelDelete();
    EXPECT_FALSE(model->deleteConfirmBoard());

    model->requestDelete(sales);
    // The list is edited without changed(), so confirmDelete itself has to look whether the board
    // is still there.
    library.list.removeAt(1); // another window deleted it
    model->confirmDelete();
    EXPECT_TRUE(library.deleted.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(model->deleteConfirmBoard()) << "the question closes all the same";

    model->confirmDelete(); // no question open
    EXPECT_TRUE(library.deleted.isEmpty());
}

TEST_F(BoardsTab, KeyboardRowsAreTheListedBoardsThenTheFoundItems)
{
    // Pinning moves Travel to the front of the listed boards but not of the found items, where its
    // item still comes after that of Inventory.
    library.list[2].isPinned = true;
    model->setSearchText(QStringLiteral("inv"));
    // Boards: Inventory. Items: "inv codes" (Inventory), "involved trip" (Travel).
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(model->openRow(0));
    EXPECT_TRUE(model->openRow(2));
    // The rows are opened as 0, 2, 1, so that the recorded order shows each number reaching its
    // own row. Row 3 is one past the end: it returns false and opens nothing.
    EXPECT_TRUE(model->openRow(1));
    EXPECT_FALSE(model->openRow(3));
    EXPECT_EQ(opened, (QStringList{"Inventory", "Travel/involved trip", "Inventory/inv codes"}));

    model->setSearchText(QString());
    EXPECT_EQ(model->rowCount(), 3);
    opened.clear();
    model->openRow(0);
    EXPECT_EQ(opened, QStringList{"Travel"}) << "the pinned board is listed first";
}

TEST_F(BoardsTab, AnItemOpensItsBoardWhenThePickerCannotOpenAtAnItem)
{
    BoardsTabModel::Callbacks c;
    c.onOpenBoard = [this](const Board& b) { opened.append(b.name); };
    makeModel(c);
    // No board name contains "trip", so row 0 is the found item. With onOpenBoardItem left unset,
    // its board is opened through onOpenBoard.
    model->setSearchText(QStringLiteral("trip"));
    model->openRow(0);
    EXPECT_EQ(opened, QStringList{"Travel"});
}

TEST(InPlaceRenameRules, CommitsOnceWithATrimmedChangedName)
{
    struct Case {
        const char* typed;
        std::optional<QString> committed;
    };
    const Case cases[] = {
        {"  Work \n", QStringLiteral("Work")},
        {"Notes", std::nullopt},       // unchanged
        {" \n\t ", std::nullopt},      // blank: the field closes, nothing is renamed
        {"notes", QStringLiteral("notes")}, // case is a change
    };
    for (const Case& c : cases) {
        InPlaceRename rename;
        rename.start(QStringLiteral("Notes"));
        // The typed text is trimmed before it is compared with the name at the start: "  Work \n"
        // gives "Work", while a name equal to "Notes" or a blank one gives nothing. Each of these
        // ends the renaming.
        EXPECT_EQ(rename.commit(QString::fromUtf8(c.typed)), c.committed) << c.typed;
        EXPECT_FALSE(rename.isRenaming());
        // Return, then the focus leaving the closed field: the second end
        // finds nothing to commit.
        EXPECT_EQ(rename.commit(QString::fromUtf8(c.typed)), std::nullopt) << c.typed;
    }
    InPlaceRename never;
    EXPECT_EQ(never.commit(QStringLiteral("Other")), std::nullopt) << "no field was open";
}

TEST_F(BoardsTab, OnlyOurOwnPendingBoardDragReorders)
{
    const Board a = library.list.at(0), b = library.list.at(1);
    std::unique_ptr<QMimeData> ours(BoardListDrag::makeMimeData(a));
    EXPECT_EQ(ours->text(), "Inventory");
    // It has the same plain text as our own payload, so a check of the text alone would let it
    // through.
    QMimeData foreign;
    foreign.setText(QStringLiteral("Inventory"));

    // Text from another program, with or without a board drag under way.
    EXPECT_FALSE(model->dropOn(&foreign, false, b.id));
    model->drag().begin(a.id);
    EXPECT_FALSE(model->drag().accepts(&foreign, false));
    EXPECT_FALSE(model->dropOn(&foreign, false, b.id));
    // Our type, but not from our own list (another window of ours).
    EXPECT_FALSE(model->dropOn(ours.get(), false, b.id));
    EXPECT_TRUE(library.reorders.isEmpty());

    // Onto its own row: refused, and the drag is used up.
    EXPECT_FALSE(model->dropOn(ours.get(), true, a.id));
    EXPECT_FALSE(model->drag().pending());
    EXPECT_FALSE(model->dropOn(ours.get(), true, b.id));

    // The refused drop ended the drag, so a new one has to begin before a drop can succeed. The
    // pair recorded is the dragged board, then the target.
    model->drag().begin(a.id);
    EXPECT_TRUE(model->dropOn(ours.get(), true, b.id));
    EXPECT_EQ(library.reorders, (QList<std::pair<QUuid, QUuid>>{{a.id, b.id}}));
    EXPECT_FALSE(model->drag().pending());
}

TEST_F(BoardsTab, ADragThatEndedElsewhereLeavesNothingForALaterDrop)
{
    const Board a = library.list.at(0), b = library.list.at(1);
    std::unique_ptr<QMimeData> ours(BoardListDrag::makeMimeData(a));
    model->drag().begin(a.id);
    model->drag().end(); // dropped outside the list: the drag's exec returned
    EXPECT_FALSE(model->dropOn(ours.get(), true, b.id));

    // A payload naming another board than the one being dragged.
    std::unique_ptr<QMimeData> stale(BoardListDrag::makeMimeData(library.list.at(2)));
    model->drag().begin(a.id);
    // The payload has our type and comes from our list, but its id is that of the third board
    // while the pending drag is for the first. Both have to agree.
    EXPECT_FALSE(model->dropOn(stale.get(), true, b.id));
    QMimeData garbled;
    // Our own type with bytes that are no id: payloadId gives an empty result, so the type alone
    // proves nothing.
    garbled.setData(BoardListDrag::mimeType(), "not an id");
    EXPECT_FALSE(BoardListDrag::payloadId(&garbled));
    EXPECT_TRUE(library.reorders.isEmpty());
}

namespace {

// More text than the tab looks through on the GUI thread, with `word` at
// its very end.
BoardItem longText(const QString& word)
{
    // The filler alone has inlineCharacters characters, so with the blank and the word a single
    // item is already past the limit.
    return text(QString(BoardsTabSearch::inlineCharacters, QLatin1Char('x')) + QLatin1Char(' ') + word);
}

QStringList foundBoards(const BoardsTabModel& model)
{
    // One entry for each found item, so a board with two hits would appear twice.
    QStringList out;
    for (const BoardsTabRules::ItemResult& r : model.itemResults())
        out << r.board.name;
    return out;
}

} // namespace

TEST_F(BoardsTab, LongTextsAreSearchedByAWorkerWhoseAnswerChangesTheRows)
{
    library.list.append(board("Logs", {longText("needle")}));
    QSignalSpy changed(model.get(), &BoardsTabModel::contentChanged);
    model->setSearchText(QStringLiteral("Needle"));
    EXPECT_TRUE(model->isSearching()) << "the key is answered before the texts are looked through";
    EXPECT_TRUE(model->itemResults().isEmpty()) << "the last answer (no search) stands meanwhile";
    // Counted while the search is still open, which leaves out the signals sent by setSearchText
    // itself. What comes on top is the worker's answer.
    const qsizetype before = changed.size();
    ASSERT_TRUE(waitUntil([&] { return !model->isSearching(); }));
    EXPECT_EQ(changed.size(), before + 1) << "the answer tells the rows once";
    EXPECT_EQ(foundBoards(*model), QStringList{"Logs"});
    EXPECT_EQ(model->rowCount(), 1);

    // Asked again with nothing changed: the answer is kept, no new search.
    EXPECT_EQ(foundBoards(*model), QStringList{"Logs"});
    EXPECT_FALSE(model->isSearching());
}

TEST_F(BoardsTab, AnAnswerOvertakenByTypingNeverShows)
{
    library.list.append(board("Logs", {longText("needle")}));
    QList<QStringList> shown;
    // The rows are noted at every signal, because a wrong answer shown for a moment would be gone
    // again by the final check.
    QObject::connect(model.get(), &BoardsTabModel::contentChanged, model.get(), [&] { shown << foundBoards(*model); });
    model->setSearchText(QStringLiteral("needle"));
    model->setSearchText(QStringLiteral("stock"));
    ASSERT_TRUE(waitUntil([&] { return !model->isSearching(); }));
    // Past any worker still running for "needle".
    QThreadPool::globalInstance()->waitForDone();
    // Delivers what a finished worker may have queued for this thread, so the checks below come
    // after a late answer has had its chance.
    QCoreApplication::processEvents();
    EXPECT_EQ(foundBoards(*model), QStringList{"Inventory"});
    for (const QStringList& rows : shown)
        EXPECT_FALSE(rows.contains("Logs")) << "an answer for \"needle\" was shown";
}

TEST_F(BoardsTab, ABoardGoneDuringASearchLeavesTheRowsAtOnce)
{
    library.list.append(board("Logs", {longText("needle")}));
    // The second board with the same word makes the difference visible: one found item has to go
    // at once and the other has to stay.
    library.list.append(board("Dumps", {longText("needle")}));
    model->setSearchText(QStringLiteral("needle"));
    ASSERT_TRUE(waitUntil([&] { return !model->isSearching(); }));
    ASSERT_EQ(foundBoards(*model), (QStringList{"Logs", "Dumps"}));

    // Unlike an edit of the list, this emits changed(), which starts a new search over the
    // remaining boards.
    library.deleteBoard(library.list.last().id);
    EXPECT_EQ(foundBoards(*model), QStringList{"Logs"}) << "the gone board's item is not kept while the worker looks";
    ASSERT_TRUE(waitUntil([&] { return !model->isSearching(); }));
    EXPECT_EQ(foundBoards(*model), QStringList{"Logs"});
}

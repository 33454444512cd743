// The picker keeps its view between showings: shown again after the
// history changed while it was hidden (or with what the user left in it),
// it shows what a picker built anew over the same store shows; the Boards
// tab keeps the rows of the boards a change of the library left alone.
#include "PickerViewFixture.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerListModel.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerSelectionBar.h"
#include "picker/PickerTabButton.h"
#include "picker/state/PickerNavState.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Turns a showing into a list of text lines through state(), so that two showings can be compared
// line by line and a mismatch names the fact that differs. The table test lets one step act on the
// open picker and another on the store while it is hidden, then sets the second showing against
// that of a picker newly made over the same store. The remaining tests watch model signals, build
// counts or the identity of board rows across a hide. The helpers are public because the plain
// functions and table lambdas below get the fixture by reference.
class PickerShowAgain : public ::testing::Test, public PickerWithBoardsFixture {
public:
    // Work done in one turn of the event loop can queue more for the next, hence three turns. This
    // is a fixed number and no wait for a condition; what may take longer is awaited with
    // waitUntil, as the deleted board's row is below.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // An ASSERT in a helper ends only the helper: the failure is recorded, but the calling test
    // goes on. It also forces the return type to be void.
    void hide()
    {
        picker->hidePicker();
        settle();
        ASSERT_FALSE(picker->window()->isVisible());
    }

    // What the user sees of a showing and what the next key acts on.
    QStringList state() const
    {
        // Eleven lines are added in a fixed order whatever the picker holds, so line i means the
        // same thing in any two results. A new line must be added unconditionally to keep that.
        QStringList out;
        out << QStringLiteral("rows: ") + shown().join(QStringLiteral(" | "));
        // A field emptied with its undo history intact looks like a new one, yet Ctrl+Z would
        // bring the old search back. The undo flag tells the two apart.
        out << QStringLiteral("search field: '%1', undo %2")
                   .arg(view().searchField()->text())
                   .arg(view().searchField()->isUndoAvailable());
        // Read from the model as well as from the field, so that one of them reset without the
        // other shows as a difference.
        out << QStringLiteral("search: '%1'").arg(model().searchText());
        out << QStringLiteral("chosen: %1").arg(model().selectedIds().size());
        out << QStringLiteral("selected index %1, keyboard %2")
                   .arg(picker->navState().selectedIndex())
                   .arg(picker->navState().isUsingKeyboard());
        out << QStringLiteral("highlighted row %1, hovered row %2")
                   .arg(list().highlightedRow())
                   .arg(list().hoveredRow());
        out << QStringLiteral("scrolled to %1").arg(list().verticalScrollBar()->value());
        // isHidden() tells whether the widget itself is hidden, while isVisible() would also
        // depend on its parents being shown.
        out << QStringLiteral("footer %1, selection bar %2")
                   .arg(!view().footer()->isHidden())
                   .arg(!view().selectionBar()->isHidden());
        out << QStringLiteral("dialog %1, question %2")
                   .arg(model().dialogs().anyEditorOpen())
                   .arg(model().dialogs().clearAllConfirmShown());
        out << QStringLiteral("saved mark %1").arg(!view().header()->savedMark()->isHidden());
        // A row kept from the last showing is as tall as one measured anew.
        QStringList heights;
        // Only rows that touch the viewport are listed. The top is noted beside the height, so a
        // wrong height also shows in the places of the rows under it.
        const QRect seen = list().viewport()->rect();
        for (int row = 0; row < list().listModel().rowCount(); ++row)
            if (const QRect rect = list().entryRect(row); rect.intersects(seen))
                heights << QStringLiteral("%1 at %2").arg(rect.height()).arg(rect.top());
        out << QStringLiteral("rows in view: ") + heights.join(QStringLiteral(", "));
        return out;
    }
};

// One table entry. Both steps are called without a check, so an entry with nothing to do gives an
// empty lambda: calling an empty std::function throws. The first step gets the fixture to act as
// the user, the second only the store, since the picker is hidden by then.
struct HiddenChange {
    const char* name;
    // What the user leaves in the picker before it goes.
    std::function<void(PickerShowAgain&)> leave;
    // What changes while it is hidden.
    std::function<void(ClipboardManager&)> change;
};

// What the user leaves behind.
void scrollDown(PickerShowAgain& t)
{
    // Steps by key and not by scroll bar, so that a selected index and the keyboard flag can be
    // left behind as well as a scroll position. With the table's 40 items, 25 steps stay short of
    // the end.
    for (int i = 0; i < 25; ++i)
        t.key(Qt::Key_Down);
    t.settle();
}
void chooseTwo(PickerShowAgain& t)
{
    // Ctrl+click adds a row to the selection instead of replacing it. Each row is looked up by its
    // text at the moment of the click, so no index has to be known.
    t.click(t.rowOf(QStringLiteral("item 1")), Qt::ControlModifier);
    t.click(t.rowOf(QStringLiteral("item 2")), Qt::ControlModifier);
    t.settle();
}
void search(PickerShowAgain& t, const QString& text)
{
    t.view().searchField()->setFocus();
    QTest::keyClicks(t.view().searchField(), text);
    // A key pressed after the typing leaves keyboard use behind along with the search text;
    // state() reports both.
    t.key(Qt::Key_Down);
    t.settle();
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HiddenChange. Without it a failing entry would be printed as the raw bytes of the struct.
void PrintTo(const HiddenChange& change, std::ostream* out)
{
    *out << change.name;
}

// A class of its own because TEST_P needs the parameter interface, and googletest does not allow
// TEST_F and TEST_P in one suite. The tests without a parameter stay on the base fixture.
class PickerShowAgainTable : public PickerShowAgain, public ::testing::WithParamInterface<HiddenChange> {};

// No entry says what should be seen: the picker made anew after the same change is the reference.
// An entry therefore needs only its two steps.
TEST_P(PickerShowAgainTable, ShowsWhatAPickerBuiltAnewShows)
{
    const HiddenChange& change = GetParam();
    store->setItems(texts(40));
    open();
    // A QPointer turns null when its object is deleted, so a new view that happened to get the old
    // address could not pass for the kept one.
    QPointer<PickerView> kept = &view();
    change.leave(*this);
    hide();
    // The change comes after the hide has settled, and is itself settled before the next showing,
    // so whatever it queues runs while the picker is still hidden.
    change.change(*store);
    settle();

    open();
    ASSERT_EQ(&view(), kept.data()) << "the view is kept between showings";
    const QStringList again = state();

    // The second showing has to be recorded before this call, because state() reads through the
    // current picker and from here on that is the new one.
    makePicker();
    open();
    const QStringList fresh = state();
    ASSERT_EQ(again.size(), fresh.size());
    // Compared line by line so that a failure prints just the facts that differ. The size check
    // above keeps the index within both lists.
    for (qsizetype i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(again.at(i).toStdString(), fresh.at(i).toStdString()) << change.name;
}

// The entries pair what is left behind with a change that could upset it: rows added above a
// scrolled view, chosen rows followed by a deletion or a clearing, and leftovers with no change at
// all.
INSTANTIATE_TEST_SUITE_P(
    WhileHidden, PickerShowAgainTable,
    ::testing::Values(
        HiddenChange{"a copy added at the top",
                     [](PickerShowAgain& t) { scrollDown(t); },
                     [](ClipboardManager& store) {
                         // Replaces the whole list through setItems(), while the next entry adds
                         // its items one by one through insertToolResult().
                         QList<ClipboardItem> items = store.items();
                         items.prepend(ClipboardItem::makeText(QStringLiteral("copied while hidden")));
                         store.setItems(items);
                     }},
        HiddenChange{"several copies made",
                     [](PickerShowAgain& t) { scrollDown(t); },
                     [](ClipboardManager& store) {
                         for (int i = 0; i < 3; ++i)
                             store.insertToolResult(ClipboardItem::makeText(QStringLiteral("copy %1").arg(i)));
                     }},
        HiddenChange{"an item in view given a longer text",
                     [](PickerShowAgain&) {},
                     [](ClipboardManager& store) {
                         // Four lines in place of a short text can make the row taller. The
                         // heights in state() would show a row kept at its old measure.
                         store.updateItemContent(store.items().at(2).id,
                                                 QStringLiteral("item 2, now\nrunning over\nfour lines\nof text"));
                     }},
        HiddenChange{"an item in view labelled",
                     [](PickerShowAgain&) {},
                     [](ClipboardManager& store) {
                         store.setCustomLabel(store.items().at(1).id, QStringLiteral("Kept"), std::nullopt);
                     }},
        HiddenChange{"an item deleted",
                     [](PickerShowAgain& t) { chooseTwo(t); },
                     [](ClipboardManager& store) { store.remove(store.items().at(1)); }},
        HiddenChange{"an item pinned",
                     [](PickerShowAgain& t) { scrollDown(t); },
                     [](ClipboardManager& store) { store.pinItem(store.items().at(3).content.toString()); }},
        HiddenChange{"the history cleared",
                     [](PickerShowAgain& t) { chooseTwo(t); },
                     [](ClipboardManager& store) { store.clearAll(); }},
        HiddenChange{"search text left from last time",
                     [](PickerShowAgain& t) { search(t, QStringLiteral("item 3")); },
                     [](ClipboardManager&) {}},
        HiddenChange{"nothing changed, a row chosen and scrolled away",
                     [](PickerShowAgain& t) {
                         // The choosing comes first: its clicks need rows near the top, which the
                         // 25 steps down may move out of view.
                         chooseTwo(t);
                         scrollDown(t);
                     },
                     [](ClipboardManager&) {}}),
    [](const ::testing::TestParamInfo<HiddenChange>& info) {
        // googletest takes only letters, digits and underscores in a parameter name, so "an item
        // deleted" becomes "anitemdeleted". Names must still differ after this. The cast is needed
        // because isalnum is undefined for negative char values.
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// --- What a showing after copies costs ----------------------------------------

// Copies made while the picker is away go on top of the store's list in
// place: the picker shares none of it meanwhile. Shown again, it makes the
// rows of the new items and keeps every other row, built and measured.
TEST_F(PickerShowAgain, CopiesWhileHiddenMakeOnlyTheirOwnRowsWhenShown)
{
    // More than the list offers at first.
    StoreSettings settings = store->settings();
    // Raised before the items go in, so that the 300 and the 1 + 3 copies made later all fit
    // within the limit.
    settings.maxRemember = 1000;
    store->setSettings(settings);
    store->setItems(texts(300));
    open();
    // The second round starts from the list the first one left. The number of copies is part of
    // each text, so "copy 0 of 1" and "copy 0 of 3" are different items.
    for (const int copies : {1, 3}) {
        SCOPED_TRACE(copies);
        hide();
        // A QList shares its data until someone writes to it, and isDetached() is true only for a
        // sole holder. If the hidden picker held the list too, the next insertion would first have
        // to copy every entry.
        EXPECT_TRUE(store->items().isDetached()) << "the hidden picker shares the history";
        for (int i = 0; i < copies; ++i)
            store->insertToolResult(ClipboardItem::makeText(QStringLiteral("copy %1 of %2").arg(i).arg(copies)));
        settle();
        EXPECT_TRUE(store->items().isDetached()) << "a copy while hidden is kept by the picker";

        const PickerListModel& rows = list().listModel();
        // The spies and the build count are set up after the copies and before the showing, so
        // they measure the showing alone. buildCount() is a running total, hence the difference
        // taken below.
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        const int built = list().rowDelegate().historyStamp().buildCount();
        open();
        settle();
        EXPECT_EQ(resets.size(), 0);
        int made = 0;
        // rowsInserted carries the parent, the first and the last row, both ends included: rows 0
        // to 2 make 2 - 0 + 1 = 3. Summing accepts one signal for three rows as well as three
        // signals for one each.
        for (const QList<QVariant>& range : inserted)
            made += range.at(2).toInt() - range.at(1).toInt() + 1;
        EXPECT_EQ(made, copies) << "rows made for the copies";
        EXPECT_LE(list().rowDelegate().historyStamp().buildCount() - built, copies) << "rows built for the copies";
        // The copy made last stands first: of three copies, numbered from 0, that is "copy 2 of
        // 3".
        EXPECT_EQ(shown().first(), QStringLiteral("copy %1 of %2").arg(copies - 1).arg(copies));
    }
}

// --- The Boards tab's rows --------------------------------------------------

TEST_F(PickerShowAgain, TheBoardsTabKeepsTheRowsOfBoardsAChangeLeftAlone)
{
    const Board kept = addBoard(QStringLiteral("Kept"));
    const Board renamed = addBoard(QStringLiteral("Renamed"));
    const Board deleted = addBoard(QStringLiteral("Deleted"));
    open();
    PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
    BoardsTabView& tab = *view().boardsTab();
    // These hold the identity of each row widget and turn null when it is destroyed, which tells a
    // row kept from one made again.
    QPointer<BoardRowView> keptRow = tab.boardRow(kept.id);
    QPointer<BoardRowView> renamedRow = tab.boardRow(renamed.id);
    QPointer<BoardRowView> deletedRow = tab.boardRow(deleted.id);
    ASSERT_TRUE(keptRow && renamedRow && deletedRow);

    // One change of each kind at once.
    ASSERT_TRUE(library->rename(renamed.id, QStringLiteral("Renamed again")));
    library->deleteBoard(deleted.id);
    const Board added = addBoard(QStringLiteral("Added"));
    settle();
    EXPECT_EQ(tab.boardRow(kept.id), keptRow.data()) << "the unchanged board keeps its row";
    // Asserted because the row is read through two lines further down. If the old widget is
    // already destroyed, its pointer is null and the next check holds for any row found.
    ASSERT_NE(tab.boardRow(renamed.id), nullptr);
    EXPECT_NE(tab.boardRow(renamed.id), renamedRow.data()) << "the renamed board's row is made again";
    EXPECT_EQ(tab.boardRow(renamed.id)->board().name, QStringLiteral("Renamed again"));
    EXPECT_EQ(tab.boardRow(deleted.id), nullptr);
    // Deleting a widget can be put off to a later turn of the event loop, so its end is waited
    // for, while the lookup by id must fail at once.
    EXPECT_TRUE(waitUntil([&] { return deletedRow.isNull(); })) << "the deleted board's row goes";
    ASSERT_NE(tab.boardRow(added.id), nullptr);
    // The board added last comes first and a rename keeps its place, so with "Deleted" gone the
    // order is Added, Renamed again, Kept.
    QStringList order;
    for (BoardRowView* row : tab.boardRows()) {
        order << row->board().name;
        EXPECT_TRUE(row->isVisible()) << row->board().name.toStdString();
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Added"), QStringLiteral("Renamed again"), QStringLiteral("Kept")}))
        << "the rows stand in the library's order";

    // Shown again after a change made while hidden: the same holds.
    QPointer<BoardRowView> renamedAgainRow = tab.boardRow(renamed.id);
    hide();
    // Only this board changes while the picker is hidden, so the other two must come back with the
    // very same row widgets.
    library->togglePinned(added.id);
    settle();
    open();
    EXPECT_EQ(&tab, view().boardsTab());
    EXPECT_EQ(tab.boardRow(kept.id), keptRow.data());
    EXPECT_EQ(tab.boardRow(renamed.id), renamedAgainRow.data());
    ASSERT_NE(tab.boardRow(added.id), nullptr);
    EXPECT_TRUE(tab.boardRow(added.id)->board().isPinned) << "the pinned board's row shows it pinned";
}

TEST_F(PickerShowAgain, TheBoardsTabStartsFoldedAndAtItsTopOnEveryShowing)
{
    for (int i = 0; i < 12; ++i)
        addBoard(QStringLiteral("Board %1").arg(i), {});
    open();
    PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
    BoardsTabView& tab = *view().boardsTab();
    tab.boardRows().first()->setExpanded(true);
    // Scrolling needs content taller than the view. The assertion below makes sure of it: with a
    // maximum of 0 the check after the next showing would hold without proving anything.
    tab.scrollArea()->verticalScrollBar()->setValue(tab.scrollArea()->verticalScrollBar()->maximum());
    ASSERT_GT(tab.scrollArea()->verticalScrollBar()->value(), 0);
    hide();

    open();
    settle();
    EXPECT_EQ(tab.scrollArea()->verticalScrollBar()->value(), 0);
    for (BoardRowView* row : tab.boardRows())
        EXPECT_FALSE(row->isExpanded()) << row->board().name.toStdString();
}

} // namespace

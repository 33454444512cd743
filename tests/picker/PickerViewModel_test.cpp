// The rules of one showing of the picker: what Return, the digits and Tab
// paste or switch, the multi-selection and its order, the layers that cover
// the list, and the clear notice.
#include "PickerFixture.h"
#include "TestEnvironment.h"

#include <QTimer>
#include <optional>
#include "picker/PickerDialogState.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerViewModel.h"
#include "ai/SnippetTranslateProgress.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives the view model without a window. A test fills the store, sets the navigation state or
// calls the model, then reads what the three callbacks recorded. The store, the defaults, the
// clock and builders such as texts() and pin() come from the base fixture.
class PickerViewModelTest : public ::testing::Test, protected PickerStoreFixture {
protected:
    void SetUp() override
    {
        // The dialog state is one object shared by the whole process, so a flag left open by an
        // earlier test would still be set here and could block the list keys.
        PickerDialogState::shared().setOpen(false);
        makeModel();
    }

    // Builds a model over the store and navigation state as they stand. A test may call it again
    // once the store is filled; the recorded picks are kept, while the selection and search of the
    // old model go with it.
    void makeModel()
    {
        // Assigning the new model alone would build it first and destroy the old one afterwards. A
        // model that goes with an editor up clears the shared dialog flag, so the old one has to
        // be gone before the new one publishes to it.
        model.reset();
        PickerViewModel::Callbacks callbacks;
        // The callbacks stand where the real paste would be: they append what they are given, so a
        // test can tell which of the three ways was taken, with what and in which order.
        callbacks.onSelect = [this](const ClipboardItem& item) { selected.append(item); };
        callbacks.onPasteMultiple = [this](const QList<ClipboardItem>& items) { pastedTogether.append(items); };
        callbacks.onMerge = [this](const QList<ClipboardItem>& items) { merged.append(items); };
        model = std::make_unique<PickerViewModel>(*store, nav, std::move(callbacks));
        // Ties this model's layers to the shared flag; the dialog tests open editors on the model
        // and read the result from that flag.
        model->dialogs().publishTo(&PickerDialogState::shared());
        model->appeared();
    }

    // Pastes from Return as the view would after the key was queued.
    bool press(const PickerKeyAction& action) { return model->handleKeyAction(action); }

    // Gives the text of each single pick in the order it was made. Picks add up over a test, so a
    // test with several steps clears `selected` between them.
    QStringList selectedTexts() const
    {
        QStringList out;
        for (const ClipboardItem& i : selected)
            out.append(i.content.toString());
        return out;
    }

    static QStringList contents(const QList<ClipboardItem>& items)
    {
        QStringList out;
        for (const ClipboardItem& i : items)
            out.append(i.content.toString());
        return out;
    }

    // Declared before the model, so it is built first and destroyed last; the model keeps working
    // with this same object, and tests change it behind the model's back.
    PickerNavState nav{defaults};
    std::unique_ptr<PickerViewModel> model;
    QList<ClipboardItem> selected;
    // One inner list for each call of the callback: the outer size counts the pastes, the inner
    // list holds the items of one paste in order.
    QList<QList<ClipboardItem>> pastedTogether;
    QList<QList<ClipboardItem>> merged;
};

// --- Return ------------------------------------------------------------------

TEST_F(PickerViewModelTest, ReturnPastesTheHoveredRowBeforeTheKeyboardSelection)
{
    // Pins come before history, so the pin is row 0 and the three items are rows 1 to 3. The
    // keyboard selection on row 2 is "item 1", which is what would be pasted if the hover did not
    // win.
    const QuickPin p = pin(QStringLiteral("pinned text"));
    store->setQuickPins({p});
    store->setItems(texts(3));
    nav.setUsingKeyboard(true);
    nav.setSelectedIndex(2);
    model->pointerEnteredRow(0); // the pin
    // The pointer turned keyboard mode off; the arrow would turn it back on.
    nav.setUsingKeyboard(true);

    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("pinned text")});
}

TEST_F(PickerViewModelTest, ReturnWithAStaleHoverFallsThroughToTheKeyboardSelection)
{
    store->setItems(texts(3));
    // A random id matches no row. The lookup has to fail quietly and go on to the keyboard
    // selection; with no pins, row 1 is "item 1".
    nav.setHoveredId(QUuid::createUuid()); // deleted meanwhile
    nav.setUsingKeyboard(true);
    nav.setSelectedIndex(1);

    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("item 1")});
}

TEST_F(PickerViewModelTest, ReturnWithoutKeyboardUseSkipsPinsUnlessSearching)
{
    // Starts with pins and an empty history, so the default target of Return, the newest history
    // item, does not exist.
    store->setQuickPins({pin(QStringLiteral("pin one")), pin(QStringLiteral("pin two"))});

    EXPECT_FALSE(press(PickerKeyAction::enter())) << "two pins and no history: nothing to paste";
    EXPECT_TRUE(selected.isEmpty());

    nav.moveSelection(+1); // the first arrow only shows the highlight on row 0
    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("pin one")});

    selected.clear();
    // The arrow above left keyboard mode on, and with it Return would take the selected row 0, a
    // pin, again.
    nav.setUsingKeyboard(false);
    store->setItems(texts(2));
    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("item 0")}) << "the newest history item, below the pins";

    selected.clear();
    model->setSearchText(QStringLiteral("pin"));
    // Setting a search text turns keyboard mode on by itself. It is turned off again so that the
    // search rule is tested and not the keyboard selection.
    nav.setUsingKeyboard(false);
    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("pin one")}) << "while searching, the first pin";
}

TEST_F(PickerViewModelTest, ReturnOnTheBoardsTabPastesNothing)
{
    // The history has items, so a Return that ignored the tab would have something to paste. Both
    // keyboard mode off and on are tried, since they choose the row in different ways.
    store->setItems(texts(2));
    nav.setActiveTab(PickerTab::boards);
    EXPECT_FALSE(press(PickerKeyAction::enter()));
    nav.setUsingKeyboard(true);
    EXPECT_FALSE(press(PickerKeyAction::enter()));
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(PickerViewModelTest, ReturnPastesOneItemEvenWithSeveralSelected)
{
    // Row 0 is left out of the selection on purpose: Return pastes "item 0", which shows that it
    // does not look at the selection at all. Pasting several goes through pasteSelected().
    const QList<ClipboardItem> items = texts(4);
    store->setItems(items);
    for (int i : {1, 2, 3})
        model->toggleSelection(items.at(i).id);

    EXPECT_TRUE(press(PickerKeyAction::enter()));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("item 0")});
    EXPECT_TRUE(pastedTogether.isEmpty());
}

TEST_F(PickerViewModelTest, PinsAndSnippetsPasteAsTransientTextItems)
{
    // Two spaces and 300 letters make 302 characters. The preview is cut to 200 first and trimmed
    // after, which leaves 198 letters; trimming first would leave 200. The content keeps its
    // leading spaces.
    const QString longText = QStringLiteral("  ") + QString(300, QLatin1Char('x'));
    const QuickPin p = pin(longText);
    store->setQuickPins({p});
    nav.setUsingKeyboard(true);

    EXPECT_TRUE(model->pasteNavigableRow(0));
    ASSERT_EQ(selected.size(), 1);
    const ClipboardItem& item = selected.first();
    EXPECT_NE(item.id, p.id) << "a fresh identity";
    EXPECT_EQ(item.content, longText);
    EXPECT_EQ(item.preview, QString(198, QLatin1Char('x'))) << "the first 200 characters, trimmed";
    EXPECT_EQ(item.timestamp, clock.now());
    EXPECT_TRUE(item.isText());
    EXPECT_FALSE(item.isCode);
    EXPECT_FALSE(item.sourceApp.has_value());
    EXPECT_TRUE(store->items().isEmpty()) << "never put into the history";
}

// --- Digits ------------------------------------------------------------------

TEST_F(PickerViewModelTest, DigitsCountHistoryRowsOfTheCurrentFilter)
{
    // Digits start at 1 and count history rows alone. Without a search digit 1 is "item 0",
    // although two pins stand above it. Under "match" two items are left, so digit 2 is the second
    // of those and digit 3 has no row and returns false.
    store->setQuickPins({pin(QStringLiteral("a pin")), pin(QStringLiteral("another pin"))});
    QList<ClipboardItem> items = texts(5);
    // Preview and content change together, so that neither field still holds the old "item 3" text
    // while the other matches the search.
    items[3].preview = items[3].content = QStringLiteral("match one");
    items[4].preview = items[4].content = QStringLiteral("match two");
    store->setItems(items);

    EXPECT_TRUE(press(PickerKeyAction::digit(1)));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("item 0")}) << "digit 1 skips the pins";

    selected.clear();
    model->setSearchText(QStringLiteral("match"));
    EXPECT_FALSE(press(PickerKeyAction::digit(3))) << "only two items match";
    EXPECT_TRUE(press(PickerKeyAction::digit(2)));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("match two")});
}

TEST_F(PickerViewModelTest, DigitOnTheSnippetsTabRecordsTheUseAndPastesTheContent)
{
    store->setPinnedItems({snippet(QStringLiteral("One"), QStringLiteral("first")),
                           snippet(QStringLiteral("Two"), QStringLiteral("second"))});
    nav.setActiveTab(PickerTab::snippets);

    // Digit 2 is the snippet at index 1. Its content is pasted, its use count goes from 0 to 1 and
    // its last use is set to the clock's time; the snippet at index 0 must stay untouched.
    EXPECT_TRUE(press(PickerKeyAction::digit(2)));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("second")});
    EXPECT_EQ(store->pinnedItems().at(1).useCount, 1);
    EXPECT_EQ(store->pinnedItems().at(1).lastUsedAt, clock.now());
    EXPECT_EQ(store->pinnedItems().at(0).useCount, 0);
}

TEST_F(PickerViewModelTest, QueuedActionsStopAtTheFirstPaste)
{
    store->setItems(texts(3));
    // sendKeyAction() puts the action in a queue and returns. Both digits are waiting before the
    // model handles either, as when two keys are hit quickly.
    nav.sendKeyAction(PickerKeyAction::digit(2));
    nav.sendKeyAction(PickerKeyAction::digit(1));
    EXPECT_TRUE(selected.isEmpty()) << "handled on the next turn of the event loop";

    // Gives the event loop the turn in which the queue is handled. Digit 2 pastes "item 1" and
    // empties the queue, so digit 1 does not paste a second item.
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("item 1")});
    EXPECT_TRUE(nav.pendingKeyActions().isEmpty()) << "the second digit is dropped";
}

// --- Tab and row bounds ----------------------------------------------------------

TEST_F(PickerViewModelTest, TabFromBoardsGoesToClipboardEmptiesTheSearchAndIsRemembered)
{
    store->setItems(texts(3));
    nav.setActiveTab(PickerTab::boards);
    model->setSearchText(QStringLiteral("item"));
    nav.setSelectedIndex(2);

    // The result tells whether something was pasted, not whether the key did anything: the tab
    // changes and the result is still false.
    EXPECT_FALSE(press(PickerKeyAction::cycleTab()));
    EXPECT_EQ(nav.activeTab(), PickerTab::clipboard);
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(nav.selectedIndex(), 0);
    // The Boards tab counts no rows, so 3 shows that the count was taken again for the new tab.
    EXPECT_EQ(nav.visibleRowCount(), 3);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pickerLastTab")), QStringLiteral("clipboard"));
    EXPECT_TRUE(selected.isEmpty());

    // The next navigation state (the next launch) starts on it.
    press(PickerKeyAction::cycleTab());
    // A new navigation state on the same defaults reads the tab back from them. The second press
    // went from clipboard to snippets, so each switch is stored, not just the first.
    EXPECT_EQ(PickerNavState(defaults).activeTab(), PickerTab::snippets);
}

TEST_F(PickerViewModelTest, PasteNavigableRowOutsideTheRowsDoesNothing)
{
    store->setItems(texts(2));
    // With two items the valid rows are 0 and 1, so -1 and 2 are the nearest indexes outside at
    // either end.
    EXPECT_FALSE(model->pasteNavigableRow(-1));
    EXPECT_FALSE(model->pasteNavigableRow(2));
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(PickerViewModelTest, ArrowsStayInsideTheRows)
{
    store->setItems(texts(3));
    // moveSelection() stops at the row count held by the navigation state, so that count must
    // match the store before the arrows are tried.
    model->syncVisibleRowCount();

    nav.moveSelection(+1);
    EXPECT_TRUE(nav.isUsingKeyboard());
    EXPECT_EQ(nav.selectedIndex(), 0) << "the first press only shows the highlight";
    for (int i = 0; i < 5; ++i)
        nav.moveSelection(+1);
    // After the first press the index is still 0; the next five give 1, 2, 2, 2, 2. Going up gives
    // 1, 0, 0, 0, 0: the selection stops at the ends and does not wrap round.
    EXPECT_EQ(nav.selectedIndex(), 2);
    for (int i = 0; i < 5; ++i)
        nav.moveSelection(-1);
    EXPECT_EQ(nav.selectedIndex(), 0);

    // With no rows the last valid index would be -1; the selection has to rest at 0 instead.
    store->setItems({});
    nav.moveSelection(+1);
    EXPECT_EQ(nav.selectedIndex(), 0);
}

TEST_F(PickerViewModelTest, SelectionIsPulledBackWhenRowsGo)
{
    store->setItems(texts(3));
    // Index 7 lies past the last row, 2, and is pulled back to it. Index 1 below is inside the
    // rows, so the same call leaves it alone.
    nav.setSelectedIndex(7);
    model->syncVisibleRowCount();
    EXPECT_EQ(nav.selectedIndex(), 2);

    nav.setSelectedIndex(1);
    model->syncVisibleRowCount();
    EXPECT_EQ(nav.selectedIndex(), 1);

    // A change of the row count re-syncs by itself.
    store->setItems(texts(1));
    // Going from three rows to one moves the selection from 1 to 0 with no call to
    // syncVisibleRowCount().
    EXPECT_EQ(nav.visibleRowCount(), 1);
    EXPECT_EQ(nav.selectedIndex(), 0);

    nav.setActiveTab(PickerTab::boards);
    EXPECT_EQ(nav.visibleRowCount(), 0);
}

TEST_F(PickerViewModelTest, AStandingSearchFollowsEveryChangeOfTheHistory)
{
    store->setItems(texts(3));
    // The search is set once and not touched again, so every later change in the lists has to come
    // from the store. "Invoice" finds "INVOICES" and "invoice 7": case is ignored, and labels are
    // searched as well as contents.
    model->setSearchText(QStringLiteral("Invoice"));
    EXPECT_TRUE(model->lists().filteredItems.isEmpty());

    // A label set on a listed item, a new item on top, an item removed:
    // each shows at once under the same search.
    const QUuid labelled = store->items().at(1).id;
    store->setCustomLabel(labelled, QStringLiteral("INVOICES"), std::nullopt);
    ASSERT_EQ(model->lists().filteredItems.size(), 1);
    EXPECT_EQ(model->lists().filteredItems.first().id, labelled);

    // The old items are taken from the store, not from texts(), so the label set above is kept and
    // two rows match. Removing index 0 afterwards takes the new item away and leaves the labelled
    // one.
    store->setItems(QList<ClipboardItem>{text(QStringLiteral("invoice 7"))} + store->items());
    EXPECT_EQ(model->navigableRows().size(), 2);
    EXPECT_EQ(nav.visibleRowCount(), 2);

    QList<ClipboardItem> fewer = store->items();
    fewer.removeAt(0);
    store->setItems(fewer);
    EXPECT_EQ(model->lists().filteredItems.size(), 1);
    EXPECT_EQ(nav.visibleRowCount(), 1);
}

TEST_F(PickerViewModelTest, TypingShowsTheHighlightOnTheFirstRowAndEmptyingHidesIt)
{
    store->setItems(texts(3));
    nav.setSelectedIndex(2);
    nav.setHoveredId(store->items().at(1).id);

    // Typing moves the selection from row 2 to row 0 and drops the hover. A hover left standing
    // would hide the highlight and would also win over it on Return.
    model->setSearchText(QStringLiteral("i"));
    EXPECT_EQ(nav.selectedIndex(), 0);
    EXPECT_TRUE(nav.isUsingKeyboard());
    EXPECT_FALSE(nav.hoveredId().has_value());
    EXPECT_TRUE(model->isKeyboardHighlighted(0));

    model->setSearchText(QString());
    EXPECT_FALSE(nav.isUsingKeyboard());
}

TEST_F(PickerViewModelTest, HoveringAPinHidesTheKeyboardHighlight)
{
    store->setQuickPins({pin(QStringLiteral("p"))});
    store->setItems(texts(2));
    model->pointerEnteredRow(0);
    // Entering the row turned keyboard mode off, so it is set again here; otherwise the missing
    // highlight on row 1 would prove nothing about the hover. Once the pointer leaves, the
    // highlight is back on the same index.
    nav.setUsingKeyboard(true);
    nav.setSelectedIndex(1);
    EXPECT_FALSE(model->isKeyboardHighlighted(1));
    model->pointerLeftRows();
    EXPECT_TRUE(model->isKeyboardHighlighted(1));
}

// A key typed in the search with a long text among the pins or snippets,
// and two items chosen: the rows, their count and the bar below them all
// ask for the lists, which search each long text at most once a key and
// fold it at most once for as long as it stays, whether it is plain ASCII
// or goes beyond Latin-1.
TEST_F(PickerViewModelTest, EachKeyReadsALongPinOrSnippetOnceAndFoldsItOnlyOnce)
{
    struct Case {
        const char* name;
        bool pinned; // else a snippet
        QString line;
    };
    const Case cases[] = {
        {"ascii snippet", false, QStringLiteral("GET /index.html 200 the lazy dog\n")},
        {"snippet beyond Latin-1", false, QStringLiteral("Caf\u00e9: 5 \u20ac, the lazy dog\n")},
        {"pin beyond Latin-1", true, QStringLiteral("Caf\u00e9: 5 \u20ac, the lazy dog\n")},
    };
    // Typed on, taken back, taken from the front, in capitals, emptied.
    const QStringList keys = {QStringLiteral("l"),    QStringLiteral("la"),     QStringLiteral("laz"),
                              QStringLiteral("lazy"), QStringLiteral("lazy d"), QStringLiteral("lazy"),
                              QStringLiteral("azy"),  QStringLiteral("LAZY"),   QString()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100,000 lines make 3.3 million UTF-16 units for the ASCII line and 2.4 million for the
        // other. That dwarfs the allowance of 10,000 for all the short texts, so one extra pass
        // over the long text breaks the bounds below.
        const QString longText = c.line.repeated(100 * 1000);
        const quint64 longSize = quint64(longText.size());
        QList<PinnedSnippet> snippets;
        for (int i = 0; i < 50; ++i)
            snippets.append(snippet(QStringLiteral("Snippet %1").arg(i), QStringLiteral("Kind regards, %1").arg(i)));
        if (c.pinned)
            store->setQuickPins({pin(longText)});
        else
            snippets.append(snippet(QStringLiteral("Log"), longText));
        store->setPinnedItems(snippets);
        store->setItems(texts(20, QStringLiteral("lazy dog")));
        // A new model for each case starts with no search and no selection, so the two items
        // chosen next are the whole selection.
        makeModel();
        // The chosen items contain "lazy dog", which every key in the list matches, so both stay
        // in selectedItems() at each step.
        model->toggleSelection(store->items().at(1).id);
        model->toggleSelection(store->items().at(2).id);

        // The counters are running totals, so differences are compared. This one is taken before
        // the first key and spans the whole list of keys, while the count of units read is taken
        // anew for each key.
        const quint64 foldedAtStart = SearchFolding::foldedUnits();
        for (const QString& key : keys) {
            SCOPED_TRACE(qPrintable(key));
            const quint64 read = PickerSearch::wholeTextUnitsRead();
            model->setSearchText(key);
            // What the view asks for at each key.
            model->navigableRows();
            model->syncVisibleRowCount();
            model->canMergeSelection();
            EXPECT_EQ(model->selectedItems().size(), 2);
            // An empty key is no search, so there is no match to count. For the other keys the sum
            // is 1, because none of the short snippets contains even the first key, "l".
            if (!key.isEmpty())
                EXPECT_EQ(model->lists().searchedSnippets.size() + model->lists().filteredPins.size(), 1)
                    << "the long text is found";
            // For the ASCII text the limit is 3.31 million units and two passes would read 6.6
            // million, so a list rebuilt for one of the calls above would show up here.
            EXPECT_LT(PickerSearch::wholeTextUnitsRead() - read, longSize + 10000);
        }
        // All the keys share one folding of the long text. Folding it again for a longer, shorter
        // or capital key would at least double the total.
        EXPECT_LT(SearchFolding::foldedUnits() - foldedAtStart, longSize + 10000);
    }
}

// --- Multi-selection -----------------------------------------------------------

TEST_F(PickerViewModelTest, SelectedItemsFollowTheOrderOfChoosingAndTheSearch)
{
    QList<ClipboardItem> items = texts(3);
    // Without "item" in its text this row drops out under the search used below, though it was the
    // first one chosen.
    items[2].preview = items[2].content = QStringLiteral("hidden by the search");
    store->setItems(items);
    for (int i : {2, 0, 1})
        model->toggleSelection(items.at(i).id);
    EXPECT_EQ(contents(model->selectedItems()),
              (QStringList{QStringLiteral("hidden by the search"), QStringLiteral("item 0"), QStringLiteral("item 1")}));

    model->setSearchText(QStringLiteral("item"));
    EXPECT_EQ(contents(model->selectedItems()), (QStringList{QStringLiteral("item 0"), QStringLiteral("item 1")}));
    EXPECT_EQ(model->selectedIds().size(), 3) << "a hidden item stays selected";

    model->setSearchText(QString());
    EXPECT_EQ(model->selectedItems().size(), 3);

    // Toggling a chosen item takes it out and leaves the others in their order: 2, 0, 1 becomes 2,
    // 1.
    model->toggleSelection(items.at(0).id);
    EXPECT_EQ(model->selectedIds(), (QList<QUuid>{items.at(2).id, items.at(1).id}));
}

TEST_F(PickerViewModelTest, SelectAllAddsTheMissingItemsAndClearsOnlyWhenAllAreSelected)
{
    const QList<ClipboardItem> items = texts(10);
    store->setItems(items);
    for (int i : {5, 2, 7})
        model->toggleSelection(items.at(i).id);

    // The trigger reaches the model within the call, unlike a queued key action, so the result can
    // be checked without running the event loop.
    nav.flipSelectAllTrigger();
    // Earlier choices keep their places in front and the missing items follow in list order: 5, 2,
    // 7, then 0, 1, 3, 4, 6, 8, 9.
    QList<QUuid> expected{items.at(5).id, items.at(2).id, items.at(7).id};
    for (int i : {0, 1, 3, 4, 6, 8, 9})
        expected.append(items.at(i).id);
    EXPECT_EQ(model->selectedIds(), expected);

    nav.flipSelectAllTrigger();
    EXPECT_TRUE(model->selectedIds().isEmpty());
}

TEST_F(PickerViewModelTest, SelectAllAfterASearchSelectsTheShownItemsRatherThanClearing)
{
    QList<ClipboardItem> items = texts(4);
    items[2].preview = items[2].content = QStringLiteral("found A");
    items[3].preview = items[3].content = QStringLiteral("found B");
    store->setItems(items);
    model->toggleSelection(items.at(0).id);
    model->toggleSelection(items.at(1).id);
    model->setSearchText(QStringLiteral("found"));

    // Two selected and two shown: equal counts, but not the same items.
    model->selectAll();
    // The two items hidden by the search stay selected in front, and the two shown are added
    // behind them.
    EXPECT_EQ(model->selectedIds(),
              (QList<QUuid>{items.at(0).id, items.at(1).id, items.at(2).id, items.at(3).id}));
}

TEST_F(PickerViewModelTest, PasteSelectedHandsOverTheSelectionInOrderAndClearsIt)
{
    const QList<ClipboardItem> items = texts(3);
    store->setItems(items);
    // An empty selection must not reach the callback, so its receiver does not get an empty list.
    model->pasteSelected();
    EXPECT_TRUE(pastedTogether.isEmpty()) << "an empty selection does nothing";

    model->toggleSelection(items.at(2).id);
    model->toggleSelection(items.at(0).id);
    nav.flipPasteSelectedTrigger();
    ASSERT_EQ(pastedTogether.size(), 1);
    // The order is that of choosing, item 2 before item 0, not that of the list.
    EXPECT_EQ(contents(pastedTogether.first()), (QStringList{QStringLiteral("item 2"), QStringLiteral("item 0")}));
    EXPECT_TRUE(model->selectedIds().isEmpty());
}

TEST_F(PickerViewModelTest, MergeNeedsTwoTextItems)
{
    const ClipboardItem a = text(QStringLiteral("a"));
    const ClipboardItem picture = image();
    const ClipboardItem b = text(QStringLiteral("b"));
    store->setItems({a, picture, b});

    // Two items are selected but just one is text, so the count of the selection alone does not
    // allow a merge.
    model->toggleSelection(a.id);
    model->toggleSelection(picture.id);
    nav.flipMergeTrigger();
    EXPECT_TRUE(merged.isEmpty());
    EXPECT_EQ(model->selectedIds().size(), 2) << "the selection stays";

    model->toggleSelection(b.id);
    nav.flipMergeTrigger();
    ASSERT_EQ(merged.size(), 1);
    // The picture is left out of the merge although it was selected between the two texts, yet the
    // whole selection is cleared afterwards, picture included.
    EXPECT_EQ(contents(merged.first()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(model->selectedIds().isEmpty());
}

// --- Layers over the list ------------------------------------------------------

TEST_F(PickerViewModelTest, ADialogCountsAsOpenWhileAnyEditorIsUp)
{
    using E = PickerDialogLayers::Editor;
    PickerDialogLayers& dialogs = model->dialogs();
    // Two editors are up at once, so closing one must not clear the shared flag while the other
    // still stands.
    dialogs.openEditor(E::saveSnippet);
    dialogs.openEditor(E::label);
    EXPECT_TRUE(PickerDialogState::shared().isOpen());

    dialogs.closeEditor(E::label);
    EXPECT_TRUE(PickerDialogState::shared().isOpen()) << "the save-as-snippet editor is still on screen";
    EXPECT_TRUE(dialogs.isEditorOpen(E::saveSnippet));

    dialogs.closeAllEditors();
    EXPECT_FALSE(PickerDialogState::shared().isOpen());

    dialogs.openEditor(E::content);
    // The shared flag outlives the model, so the model has to clear it on its way out, or a dialog
    // would count as open with no picker there. `dialogs` refers into the model and must not be
    // used after this.
    model.reset(); // the picker closed with the editor up
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
}

TEST_F(PickerViewModelTest, ListKeysDoNothingWhileALayerCoversTheList)
{
    const QList<ClipboardItem> items = texts(2);
    store->setItems(items);
    // Gives pasteSelected() something to hand over; with an empty selection it would do nothing
    // anyway, and the checks below would prove nothing.
    model->toggleSelection(items.at(0).id);

    model->dialogs().openEditor(PickerDialogLayers::Editor::label);
    EXPECT_FALSE(press(PickerKeyAction::enter()));
    EXPECT_FALSE(press(PickerKeyAction::digit(1)));
    model->pasteSelected();
    model->dialogs().closeAllEditors();

    // The clear confirmation is a layer of its own beside the editors, so the same keys are tried
    // under it separately.
    model->dialogs().setClearAllConfirmShown(true);
    EXPECT_FALSE(press(PickerKeyAction::enter()));
    EXPECT_FALSE(press(PickerKeyAction::digit(1)));
    model->pasteSelected();
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(pastedTogether.isEmpty());

    model->dialogs().setClearAllConfirmShown(false);
    // The same digit pastes once the layer is gone, which shows that the layer was what stopped it
    // before.
    EXPECT_TRUE(press(PickerKeyAction::digit(1)));
}

TEST_F(PickerViewModelTest, UnpinningAHistoryRowTakesOnePinOfItsText)
{
    const ClipboardItem item = text(QStringLiteral("twice pinned"));
    store->setItems({item});
    // Pins have identities of their own and are matched to the history row by text. Each toggle
    // removes the first match, so two pins of one text need two toggles, and a third pins the text
    // again in front of "other".
    const QuickPin first = pin(item.content.toString());
    const QuickPin second = pin(item.content.toString());
    const QuickPin other = pin(QStringLiteral("other"));
    store->setQuickPins({first, second, other});

    model->togglePin(item);
    EXPECT_EQ(store->quickPins(), (QList<QuickPin>{second, other}));
    EXPECT_TRUE(model->isItemPinned(item)) << "the other pin of the text still stands";
    model->togglePin(item);
    EXPECT_EQ(store->quickPins(), QList<QuickPin>{other});
    model->togglePin(item);
    ASSERT_EQ(store->quickPins().size(), 2) << "pinned again, on top";
    EXPECT_EQ(store->quickPins().first().content, item.content);
}

TEST_F(PickerViewModelTest, EditorsOpenWithAFreshIdentityEachTime)
{
    using E = PickerDialogLayers::Editor;
    PickerDialogLayers& dialogs = model->dialogs();
    dialogs.openEditor(E::label);
    // The token goes up by one at each opening, so the same editor opened twice in a row can still
    // be told apart from its earlier showing.
    const int first = dialogs.editorOpenToken();
    dialogs.closeEditor(E::label);
    dialogs.openEditor(E::label);
    EXPECT_EQ(dialogs.editorOpenToken(), first + 1);
}

// --- Clear notice and translation line --------------------------------------------

TEST(ClearToastTest, TextsAndHowLongTheyStay)
{
    EXPECT_EQ(ClearToast::clearedText(1), QStringLiteral("Cleared 1 item"));
    EXPECT_EQ(ClearToast::clearedText(4), QStringLiteral("Cleared 4 items"));

    ClearToast toast;
    // The first time, 300 ms, is for a notice with Undo and the second, 60 ms, for one without.
    // The probes at 200 ms and 120 ms fall between the two.
    toast.setTimings({300, 60});
    toast.showClearUndoToast(3);
    EXPECT_EQ(toast.message(), QStringLiteral("Cleared 3 items"));
    EXPECT_TRUE(toast.showsUndo());

    // A second notice replaces the first and runs its own full time.
    toast.showClearToast(QStringLiteral("Nothing to clear"), false);
    EXPECT_FALSE(toast.showsUndo());
    // Timers fire in the order they come due, however late: a notice gone
    // when this one fires went well before the time with Undo.
    const std::optional<bool> shownAt200 = probeWhenTimerFires(200, [&] { return toast.message().has_value(); });
    // An empty result means the probe itself did not run; it is checked first because reading the
    // value of an empty optional is undefined.
    ASSERT_TRUE(shownAt200.has_value());
    EXPECT_FALSE(*shownAt200) << "without Undo it goes early";
    EXPECT_FALSE(toast.showsUndo()) << "hiding leaves the Undo flag alone";

    // Comes about 200 ms after the first notice. Had that notice's 300 ms timer been left running,
    // it would fire about 100 ms into this one and hide it before the check at 120 ms.
    toast.showClearUndoToast(1);
    std::optional<bool> shownLater;
    // At 120 ms a notice held for 60 ms would be gone and one held for 300 ms still stands. The
    // precise timer keeps the check near that time.
    QTimer::singleShot(120, Qt::PreciseTimer, [&] { shownLater = toast.message().has_value(); });
    ASSERT_TRUE(waitUntil([&] { return shownLater.has_value(); }));
    EXPECT_TRUE(*shownLater) << "with Undo it stays longer";
    toast.hide();
    EXPECT_FALSE(toast.message().has_value());
}

TEST(SnippetTranslateProgressTest, NamesTheTargetLanguageOfTheSnippetBeingTranslated)
{
    PinnedSnippet translating;
    translating.id = QUuid::createUuid();
    PinnedSnippet other;
    other.id = QUuid::createUuid();
    // Holds the id of the snippet being translated and the code of the target language. The line
    // appears for the snippet with that id; another snippet, or no running translation, gives no
    // value.
    const TranslatingSnippet running{translating.id, QStringLiteral("fr")};

    EXPECT_EQ(snippetTranslateProgress(translating, running), QStringLiteral("Translating to French\u2026"));
    EXPECT_EQ(snippetTranslateProgress(other, running), std::nullopt);
    EXPECT_EQ(snippetTranslateProgress(translating, std::nullopt), std::nullopt);
    EXPECT_EQ(languageDisplayName(QStringLiteral("pt")), QStringLiteral("Portuguese"));
    // A code with no known language name falls back to the code in capitals, so the line still has
    // something to show.
    EXPECT_EQ(languageDisplayName(QStringLiteral("qq")), QStringLiteral("QQ"));
}

} // namespace

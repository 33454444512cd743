// The picker view on the offscreen platform, driven as a user drives it:
// the header, the search, the clipboard list with its rows, hover buttons,
// highlight, scrolling, empty states, the bottom bar, the result outline
// and error capsule, and what later work of a view does once the picker is
// rebuilt.
#include "PickerViewFixture.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/ClearAllConfirmation.h"
#include "picker/ClearToastView.h"
#include "picker/SelectionBarButton.h"
#include "picker/SymbolMenuButton.h"
#include <QMenu>
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "picker/PickerBanner.h"
#include "picker/SnippetEditorDialog.h"
#include "picker/SymbolButton.h"
#include "ui/Theme.h"
#include "ui/Transition.h"
#include "ui/EmptyStateView.h"
#include "picker/ErrorCapsule.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerSearchBox.h"
#include "picker/PickerSelectionBar.h"
#include "picker/PickerTabButton.h"
#include "picker/SymbolButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QLabel>
#include <QSignalSpy>
#include "ui/AppNotifications.h"
#include "picker/actions/ActionResults.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives a real picker window with synthetic mouse, key, wheel and menu events, then checks what
// the widgets, the model, the store and the pasteboard hold. A test usually fills the store, calls
// open(), acts through view(), list() or model(), and reads the state back. Tests that change
// services or timings do so before makePicker(), so that the picker they open is built with them.
// Much of the work finishes on a later turn of the event loop, which is why checks are preceded by
// processEvents() or wrapped in waitUntil() or a QTRY macro.
class PickerViewTest : public ::testing::Test, protected PickerViewFixture {
protected:
    // Presses and releases in the middle of the button, so the switch goes through the button's
    // own mouse handling, unlike the tests that call chooseTab() on the model. The button is
    // looked up on each call and so belongs to the present picker, even after makePicker().
    void clickTab(PickerTab tab)
    {
        PickerTabButton* button = view().header()->tabButton(tab);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // Puts the focus in the field and types one character at a time. What the field already holds
    // stays, so calls add up: "apple" followed by "zz" searches for "applezz". A test that wants a
    // fresh search has to clear the field first.
    void type(const QString& text)
    {
        view().searchField()->setFocus();
        QTest::keyClicks(view().searchField(), text);
    }
    int scrollValue() const { return list().verticalScrollBar()->value(); }
    // A row counts as in view when its whole rectangle lies inside the viewport; one cut off at
    // the edge, even by a pixel, does not. Both rectangles are in viewport coordinates, so no
    // mapping is needed.
    bool fullyInView(int row) const { return list().viewport()->rect().contains(list().entryRect(row)); }
};

// --- Header ---------------------------------------------------------------------

TEST_F(PickerViewTest, TheHeaderCarriesTheTabsTheSearchFieldAndItsButtons)
{
    open();
    PickerHeader* header = view().header();
    EXPECT_EQ(header->tabButton(PickerTab::clipboard)->text(), QStringLiteral("Clipboard"));
    EXPECT_EQ(header->tabButton(PickerTab::snippets)->text(), QStringLiteral("Snippets"));
    EXPECT_EQ(header->tabButton(PickerTab::boards)->text(), QStringLiteral("Boards"));
    EXPECT_TRUE(header->tabButton(PickerTab::clipboard)->isActive());
    EXPECT_EQ(view().searchField()->placeholderText(), QStringLiteral("Search..."))
        << "the key routing recognises the field by it";
    EXPECT_FALSE(view().searchField()->hasFocus()) << "the keys belong to the list on opening";
    EXPECT_TRUE(header->savedMark()->isHidden());
    // An ASSERT, because the next check calls first(), which needs a list that isn't empty.
    ASSERT_EQ(view().bannerArea()->shownBanners().size(), 1) << "only the pointer to the privacy settings";
    EXPECT_EQ(view().bannerArea()->shownBanners().first(), view().bannerArea()->privacyBanner());
    EXPECT_TRUE(view().dialogOverlay()->isHidden());

    view().bannerArea()->privacyBanner()->dismissButton()->click();
    EXPECT_TRUE(view().bannerArea()->isHidden()) << "no banner: the content follows the header's separator";
}

TEST_F(PickerViewTest, TheSearchFieldKeepsItsPlaceOnEveryTab)
{
    open();
    // Runs the pending events first, so that a layout asked for by the tab change is done before
    // the frame is read. The position is mapped to the view because the field's own pos() is
    // relative to its parent and would miss a move of the parent.
    const auto searchFrame = [this] {
        QCoreApplication::processEvents();
        QWidget* field = view().searchField();
        return QRect(field->mapTo(&view(), QPoint(0, 0)), field->size());
    };
    const QRect onClipboard = searchFrame();
    // The clipboard comes last so that the way back from another tab is measured too, against the
    // frame taken before any switch.
    for (PickerTab tab : {PickerTab::snippets, PickerTab::boards, PickerTab::clipboard}) {
        view().header()->tabButton(tab)->click();
        EXPECT_EQ(searchFrame(), onClipboard) << rawValue(tab).toStdString();
    }
}

TEST_F(PickerViewTest, ATabButtonSwitchesTheTabEmptiesTheSearchAndIsRemembered)
{
    store->setItems(texts(3));
    open();
    type(QStringLiteral("item"));
    clickTab(PickerTab::snippets);
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::snippets);
    EXPECT_TRUE(view().header()->tabButton(PickerTab::snippets)->isActive());
    EXPECT_FALSE(view().header()->tabButton(PickerTab::clipboard)->isActive());
    EXPECT_EQ(view().searchField()->text(), QString());
    // The tab is stored as its raw string, the same value that rawValue() gives, so this text is
    // part of what is saved between runs.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pickerLastTab")), QStringLiteral("snippets"));

    type(QStringLiteral("x"));
    clickTab(PickerTab::snippets);
    EXPECT_EQ(view().searchField()->text(), QString()) << "the active tab's button empties the search too";

    clickTab(PickerTab::boards);
    EXPECT_EQ(view().tabContent(), view().boardsTab());
    EXPECT_TRUE(view().boardsTab()->emptyState()) << "an empty library";
    clickTab(PickerTab::clipboard);
    EXPECT_EQ(view().tabContent(), view().listView());
}

TEST_F(PickerViewTest, TheFooterHintsFollowTheTab)
{
    open();
    // The first hint is the same on the three tabs, so the table holds what differs: how many
    // hints there are and which one ends the row.
    struct Case {
        PickerTab tab;
        int count;
        QString last;
    };
    for (const Case& c : {Case{PickerTab::clipboard, 4, QStringLiteral("Multi Select")},
                          Case{PickerTab::snippets, 4, QStringLiteral("Quick Paste")},
                          Case{PickerTab::boards, 3, QStringLiteral("Hover for actions")}}) {
        SCOPED_TRACE(rawValue(c.tab).toStdString());
        model().chooseTab(c.tab);
        const QList<FooterHint>& hints = view().footer()->hints();
        // Has to stop the test on a wrong count, since first() and last() below need a list with
        // something in it.
        ASSERT_EQ(hints.size(), c.count);
        EXPECT_EQ(hints.first().text, QStringLiteral("Switch Tab"));
        EXPECT_EQ(hints.last().text, c.last);
    }
}

TEST_F(PickerViewTest, TheClearButtonComesWithTheFirstCharacterAndEmptiesTheSearch)
{
    store->setItems(texts(3));
    open();
    SymbolButton* clear = view().header()->searchBox()->clearButton();
    EXPECT_TRUE(clear->isHidden());
    type(QStringLiteral("i"));
    EXPECT_FALSE(clear->isHidden());
    QTest::mouseClick(clear, Qt::LeftButton, Qt::NoModifier, clear->rect().center());
    // Field and model are checked separately: if the button emptied the text alone, the list would
    // go on being filtered by the old search.
    EXPECT_EQ(view().searchField()->text(), QString());
    EXPECT_EQ(model().searchText(), QString());
    EXPECT_TRUE(clear->isHidden());
}

TEST_F(PickerViewTest, ALongSearchKeepsTheGroupNarrowAndTheButtonsAtTheRightEdge)
{
    open();
    SymbolButton* close = view().header()->closeButton();
    // The button's right edge in the view's coordinates, measured before the typing. The
    // comparison afterwards then shows whether a growing search group pushed the buttons along.
    const int right = close->mapTo(&view(), close->rect().topRight()).x();
    type(QString(300, QLatin1Char('w')));
    // Qt lays widgets out on a posted event, so widths and positions are read after the queue has
    // been worked off; without this they could still be those from before the typing.
    QCoreApplication::processEvents();
    EXPECT_LE(view().header()->searchBox()->width(), PickerSearchBox::maximumWidth);
    EXPECT_EQ(close->mapTo(&view(), close->rect().topRight()).x(), right);
}

TEST_F(PickerViewTest, ReturnInTheSearchFieldPastesTheFirstRowEvenWithAnEmptySearch)
{
    store->setItems(texts(3));
    open();
    // The focus is in the field but nothing is typed and no arrow has been pressed, so there is
    // neither a search nor a highlight to go by. Return then falls to the first row, "item 0".
    view().searchField()->setFocus();
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(writtenText(), QStringLiteral("item 0"));
    EXPECT_FALSE(picker->window()->isVisible());
}

TEST_F(PickerViewTest, SettingsAndCloseButtons)
{
    // The spy needs a living picker to connect to, and it has to be there before the gear is
    // clicked. Where the fixture has no picker yet, the comma expression builds one first and then
    // yields its pointer; open() afterwards shows this same picker.
    QSignalSpy settings(picker ? picker.get() : (makePicker(), picker.get()), &PickerWindow::openSettingsRequested);
    open();
    SymbolButton* gear = view().header()->settingsButton();
    QTest::mouseClick(gear, Qt::LeftButton, Qt::NoModifier, gear->rect().center());
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(gear->toolTip(), QStringLiteral("Settings"));

    SymbolButton* close = view().header()->closeButton();
    QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
    EXPECT_FALSE(picker->window()->isVisible());
    // The log entry names who asked for the closing, so the test tells a close from the view's
    // button apart from a window that went away for another reason.
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=view")));
}

TEST_F(PickerViewTest, TheHeaderMovesTheWindowButItsButtonsStayButtons)
{
    open();
    PickerHeader* header = view().header();
    const QPoint before = picker->window()->pos();
    // Between the tab group and the search group: an empty part of the row.
    const QPoint empty(header->width() / 2 - 20, 6);
    // childAt() returns null where no child widget lies. This makes sure that the press lands on
    // the header itself; over a button the button would take it, and the test would fail for a
    // reason that has nothing to do with dragging.
    ASSERT_EQ(header->childAt(empty), nullptr);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, empty);
    // Built by hand so that the event says the left button is held during the move, which is what
    // makes it a drag. The global position is given as well, since the header's own coordinates
    // shift along with the window while it is dragged.
    QMouseEvent move(QEvent::MouseMove, QPointF(empty + QPoint(40, 25)), header->mapToGlobal(QPointF(empty + QPoint(40, 25))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, empty + QPoint(40, 25));
    EXPECT_EQ(picker->window()->pos(), before + QPoint(40, 25));

    // The same header under a plain click: the tab changes and the window stays at the place the
    // drag left it, 40 to the right and 25 down from the start.
    clickTab(PickerTab::snippets);
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::snippets);
    EXPECT_EQ(picker->window()->pos(), before + QPoint(40, 25));
}

// --- Search and the list ----------------------------------------------------------

TEST_F(PickerViewTest, TypingFiltersTheListAndBringsMatchingSnippets)
{
    store->setItems({text(QStringLiteral("apple pie")), text(QStringLiteral("banana")), text(QStringLiteral("apple juice"))});
    store->setPinnedItems({snippet(QStringLiteral("Apple order"), QStringLiteral("3 kg")),
                           snippet(QStringLiteral("Pears"), QStringLiteral("2 kg"))});
    open();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("apple pie"), QStringLiteral("banana"), QStringLiteral("apple juice")}));

    type(QStringLiteral("apple"));
    // One string stands for one list entry, and the empty one is the textless entry between the
    // history and the snippets. The number in the heading counts matching snippets, here 1 of the
    // 2 in the store. The title matches although it begins with a capital.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("apple pie"), QStringLiteral("apple juice"), QString(),
                                    QStringLiteral("From your snippets 1"), QStringLiteral("Apple order")}));
    // Typed after "apple", so the search is now "applezz", which neither a text nor a snippet
    // holds.
    type(QStringLiteral("zz"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("No results")});

    // Emptied by code rather than by keys, which the list has to follow too. Three entries mean
    // that the snippet section is gone again along with the search.
    view().searchField()->clear();
    EXPECT_EQ(shown().size(), 3);
}

// Copies made while the picker is away (a picture every second, say) build
// and measure no rows for nobody; opened again, it shows them all.
TEST_F(PickerViewTest, AHiddenPickerBuildsNoRowsYetShowsWhatCameMeanwhile)
{
    store->setItems({text(QStringLiteral("first"))});
    open();
    picker->hidePicker();
    // The count below must start from a picker that is really away; rows built while it is still
    // closing would otherwise be taken for rows built while hidden.
    ASSERT_TRUE(test::waitUntil([&] { return !picker->window()->isVisible(); }));
    const int builds = list().rowDelegate().historyStamp().buildCount();

    QImage shot(40, 30, QImage::Format_RGB32);
    for (const auto& [name, color] : {std::pair(QStringLiteral("cyan"), QColor(Qt::darkCyan)),
                                      std::pair(QStringLiteral("red"), QColor(Qt::darkRed))}) {
        // A new colour makes the second picture differ from the first, so the history gets two
        // distinct images.
        shot.fill(color);
        QList<ClipboardItem> items = store->items();
        // The picture goes in front and then the text goes in front of it. After both rounds the
        // order is text red, picture red, text cyan, picture cyan, first: five rows, with the
        // texts at 0, 2 and 4.
        items.prepend(ClipboardItem::makeImage(ImageHandle::fromImage(shot)));
        items.prepend(text(QStringLiteral("text after ") + name));
        store->setItems(items);
        // Lets an update that the change may have posted run now. Otherwise the count could be
        // unchanged merely because the work had not come up yet.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list().rowDelegate().historyStamp().buildCount(), builds) << "rows built while hidden";

    open();
    const QStringList rows = shown();
    ASSERT_EQ(rows.size(), 5) << rows.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("text after red"));
    EXPECT_EQ(rows[2], QStringLiteral("text after cyan"));
    EXPECT_EQ(rows[4], QStringLiteral("first"));
    // A picture has no text to compare, so its row is matched by the item's id. Index 1 is the red
    // picture, below the text that was prepended after it.
    EXPECT_EQ(list().listModel().entry(1)->row->item()->id, store->items().at(1).id) << "the latest picture second";
    // Its rows are measured and painted as the list shows them.
    EXPECT_GT(list().rowDelegate().historyStamp().buildCount(), builds);
}

TEST_F(PickerViewTest, EmptyStatesSayWhatTheirPartsSay)
{
    // The pins stay listed above the notice about an empty history, so the clipboard tab shows its
    // empty state beneath them and doesn't give up the whole list to it.
    store->setQuickPins({pin(QStringLiteral("one")), pin(QStringLiteral("two"))});
    open();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Pinned 2"), QStringLiteral("one"), QStringLiteral("two"), QString(),
                                    QStringLiteral("Nothing copied yet\nCopy something with Ctrl+C to get started")}));

    model().chooseTab(PickerTab::snippets);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Add Snippet"),
                                    QStringLiteral("Save text you reuse often\nSnippets are short pieces of text you keep "
                                                   "on hand \u2014 email signatures, support replies, code stubs, "
                                                   "addresses, anything you paste over and over.\nClick + Add "
                                                   "Snippet above, or right-click any clipboard item \u2192 Save as "
                                                   "Snippet.")}));
    store->setPinnedItems({snippet(QStringLiteral("Greeting"), QStringLiteral("Hello"))});
    // The store now has a snippet, so an empty result means something else than an empty library
    // and gets its own words. The entry for adding a snippet stays above both.
    type(QStringLiteral("zz"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Add Snippet"), QStringLiteral("No matching snippets")}));
}

TEST_F(PickerViewTest, ANewSearchStartsAtTheTop)
{
    store->setItems(texts(40));
    open();
    // Starts from the very bottom, and the search "item" then matches all 40 texts. The list
    // therefore doesn't get shorter, and a scroll value of 0 can't come from a shrunken range but
    // has to be set by the new search.
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum());
    ASSERT_GT(scrollValue(), 0);
    type(QStringLiteral("item"));
    EXPECT_EQ(scrollValue(), 0);
}

// --- Rows -------------------------------------------------------------------------

TEST_F(PickerViewTest, AClickPastesAndClosesButWithASelectionItSelects)
{
    store->setItems(texts(3));
    open();
    // Ctrl+click selects without pasting, which is how a selection starts. While it lasts, plain
    // clicks select as well.
    click(rowOf(QStringLiteral("item 0")), Qt::ControlModifier);
    EXPECT_EQ(model().selectedIds(), QList<QUuid>{store->items().at(0).id});
    EXPECT_EQ(pasteboard.writeCount(), 0);

    click(rowOf(QStringLiteral("item 2")));
    // The order is counted from 1: "item 0" was chosen first and has number 1, "item 2" comes
    // second and has number 2.
    EXPECT_EQ(model().selectionOrder(store->items().at(2).id), 2) << "a click adds to the selection";
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_TRUE(picker->window()->isVisible());

    // A plain click on a row that is already selected takes it out again. With both gone the
    // selection is empty, and the next plain click pastes and closes once more.
    click(rowOf(QStringLiteral("item 0")));
    click(rowOf(QStringLiteral("item 2")));
    ASSERT_TRUE(model().selectedIds().isEmpty());
    click(rowOf(QStringLiteral("item 1")));
    EXPECT_EQ(writtenText(), QStringLiteral("item 1"));
    EXPECT_FALSE(picker->window()->isVisible());
}

TEST_F(PickerViewTest, PinAndSnippetRowsPasteTheirText)
{
    store->setItems(texts(1));
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    PinnedSnippet s = snippet(QStringLiteral("Sign-off"), QStringLiteral("Best regards"));
    store->setPinnedItems({s});
    open();
    click(rowOf(QStringLiteral("pinned words")));
    EXPECT_EQ(writtenText(), QStringLiteral("pinned words"));
    EXPECT_EQ(store->items().size(), 1) << "a pin's paste leaves the history alone";

    // The paste closed the picker, so it is opened anew. The snippet's row comes into the
    // clipboard tab with a search that matches it, hence the typing before the click.
    open();
    type(QStringLiteral("Sign"));
    click(rowOf(QStringLiteral("Sign-off")));
    EXPECT_EQ(writtenText(), QStringLiteral("Best regards"));
    // A pasted snippet counts its use in the store, while the pin's paste above left the history
    // as it was.
    EXPECT_EQ(store->pinnedItems().first().useCount, 1);
}

TEST_F(PickerViewTest, ThePinButtonPinsATextAndUnpinsItAgain)
{
    store->setItems({text(QStringLiteral("keep me")), text(QStringLiteral("other"))});
    open();
    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("keep me")), RowButton::pin));
    ASSERT_EQ(store->quickPins().size(), 1);
    EXPECT_EQ(store->quickPins().first().content, QStringLiteral("keep me"));
    EXPECT_EQ(shown().first(), QStringLiteral("Pinned 1"));

    // The text is now listed twice, under the pins at the top and in the history below. The last
    // match is the history's row, whose button has to have turned from pin to unpin.
    const int row = shown().lastIndexOf(QStringLiteral("keep me"));
    EXPECT_FALSE(buttonPos(row, RowButton::pin)) << "a pinned text offers to unpin";
    ASSERT_TRUE(clickButton(row, RowButton::unpin));
    EXPECT_TRUE(store->quickPins().isEmpty());
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_F(PickerViewTest, SaveAsSnippetIsOfferedOnTextAndPinRowsAndOpensTheEditorOnTheText)
{
    ClipboardItem picture = image();
    store->setItems({text(QStringLiteral("  Deploy steps:\n  build, test, ship  ")), picture});
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    open();
    // A picture's row is found by its preview text. buttonPos() gives nothing when the row doesn't
    // offer the button, and that empty result is the check.
    EXPECT_FALSE(buttonPos(rowOf(picture.preview.toString()), RowButton::saveSnippet)) << "pictures are not snippets";

    // The row shows the text without its outer spaces, so it is looked up in trimmed form. The
    // editor gets the text as it was copied, with the spaces, and trims it on saving; the checks
    // below follow it through these three forms.
    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("Deploy steps:\n  build, test, ship")), RowButton::saveSnippet));
    auto* editor = qobject_cast<SnippetEditorDialog*>(
        view().dialogOverlay()->layer(PickerDialogOverlay::Layer::saveSnippet));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->contentDraft(), QStringLiteral("  Deploy steps:\n  build, test, ship  "));
    EXPECT_TRUE(editor->titleDraft().isEmpty());
    EXPECT_TRUE(PickerDialogState::shared().isOpen()) << "Escape now closes the editor, not the picker";
    QTest::keyClicks(editor->nameField(), QStringLiteral("Deploy"));
    editor->saveButton()->click();
    ASSERT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("Deploy steps:\n  build, test, ship"))
        << "handed over trimmed, inner line breaks kept";
    EXPECT_EQ(store->pinnedItems().first().title, QStringLiteral("Deploy"));
    EXPECT_FALSE(view().header()->savedMark()->isHidden()) << "the header says it was saved";
    EXPECT_EQ(pasteboard.writeCount(), 0) << "saving pastes nothing";
    EXPECT_TRUE(picker->window()->isVisible());
    // The dialog state is shared by the whole process, so a dialog left marked as open would go on
    // holding back the picker's keys, here and in later tests.
    EXPECT_FALSE(PickerDialogState::shared().isOpen());

    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("pinned words")), RowButton::saveSnippet));
    // Fetched again, because the pointer from before belongs to the editor that was closed on
    // saving.
    editor = qobject_cast<SnippetEditorDialog*>(
        view().dialogOverlay()->layer(PickerDialogOverlay::Layer::saveSnippet));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->contentDraft(), QStringLiteral("pinned words"));
    EXPECT_TRUE(editor->titleDraft().isEmpty()) << "a fresh editor, not the last one's name";
}

TEST_F(PickerViewTest, PinRowsUnpinAndRemoveAlike)
{
    store->setItems(texts(1));
    for (const RowButton button : {RowButton::unpin, RowButton::remove}) {
        // Set anew for each button, since the round before removed "a pin". The second pin is
        // there to show that only the clicked one goes.
        store->setQuickPins({pin(QStringLiteral("a pin")), pin(QStringLiteral("another"))});
        open();
        ASSERT_TRUE(clickButton(rowOf(QStringLiteral("a pin")), button));
        ASSERT_EQ(store->quickPins().size(), 1);
        EXPECT_EQ(store->quickPins().first().content, QStringLiteral("another"));
        // Reads what was written to the defaults, not what the store holds in memory. If nothing
        // was written, the empty array makes the check for "another" fail cleanly instead of
        // reading an empty optional.
        const QString saved = QString::fromUtf8(defaults.dataValue(QStringLiteral("quickPins")).value_or(QByteArray()));
        EXPECT_TRUE(saved.contains(QStringLiteral("another")));
        EXPECT_FALSE(saved.contains(QStringLiteral("a pin"))) << "the change is saved";
    }
}

TEST_F(PickerViewTest, DeletingASelectedRowRenumbersTheRestOfTheSelection)
{
    store->setItems(texts(4));
    open();
    // Selected in an order that differs from the list's, so the numbers are 1 for "item 1", 2 for
    // "item 3" and 3 for "item 0". Removing the first has to move the others up to 1 and 2 while
    // keeping their order.
    for (const char* t : {"item 1", "item 3", "item 0"})
        click(rowOf(QString::fromLatin1(t)), Qt::ControlModifier);
    // Taken before the deletion, because index 1 belongs to another item as soon as the store has
    // removed this one.
    const QUuid first = store->items().at(1).id;
    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("item 1")), RowButton::remove));
    EXPECT_FALSE(model().selectedIds().contains(first));
    // The selection is renumbered at once, but the store still has its four items, so "item 3" and
    // "item 0" are found at their old indexes. After the events have run, index 3 would no longer
    // exist.
    EXPECT_EQ(model().selectionOrder(store->items().at(3).id), 1);
    EXPECT_EQ(model().selectionOrder(store->items().at(0).id), 2);
    QCoreApplication::processEvents(); // the store removes on its next turn
    EXPECT_EQ(rowOf(QStringLiteral("item 1")), -1);
    EXPECT_EQ(store->items().size(), 3);
    EXPECT_EQ(view().selectionBar()->count(), 2);
}

TEST_F(PickerViewTest, PasteAsPlainTextLeavesTheFormattingBehind)
{
    ClipboardItem rich = text(QStringLiteral("bold words"));
    // The item carries HTML and RTF beside its text, so there is formatting of both kinds that the
    // plain paste has to leave out.
    rich.setHtmlData(QByteArrayLiteral("<b>bold words</b>"));
    rich.setRtfData(QByteArrayLiteral("{\\rtf1 \\b bold words}"));
    store->setItems({rich});
    open();
    ASSERT_TRUE(clickButton(0, RowButton::pastePlain));
    // Stops the test if nothing was written, since the checks below dereference the optional.
    ASSERT_TRUE(pasteboard.lastWritten().has_value());
    EXPECT_EQ(writtenText(), QStringLiteral("bold words"));
    EXPECT_FALSE(pasteboard.lastWritten()->has(QStringLiteral("text/html")));
    EXPECT_FALSE(pasteboard.lastWritten()->has(QStringLiteral("text/rtf")));
    EXPECT_EQ(store->items().first().htmlData(), rich.htmlData()) << "the history item keeps its formatting";
}

TEST_F(PickerViewTest, ToolButtonsShowOnlyWhenTheToolIsThereAndHandItTheItem)
{
    ClipboardItem picture = image();
    store->setItems({picture, text(QStringLiteral("words"))});
    open();
    for (const RowButton tool : {RowButton::preview, RowButton::extractText, RowButton::pickColor, RowButton::pin})
        EXPECT_FALSE(buttonPos(0, tool)) << "nothing to open";

    // Each service notes its name and the item's id in one list, so a single comparison shows that
    // the right tool was called, with the right item, once, and in the order of the clicks.
    QStringList calls;
    services.togglePreview = [&](const ClipboardItem& i) { calls.append(QStringLiteral("preview ") + i.id.toString()); };
    services.extractText = [&](const ClipboardItem& i) { calls.append(QStringLiteral("text ") + i.id.toString()); };
    services.pickColor = [&](const ClipboardItem& i) { calls.append(QStringLiteral("colour ") + i.id.toString()); };
    // The new picker is built now that the services are set, and its picture row offers the tools
    // that the same row lacked above.
    makePicker();
    open();
    const QString id = picture.id.toString();
    ASSERT_TRUE(clickButton(0, RowButton::preview));
    ASSERT_TRUE(clickButton(0, RowButton::extractText));
    ASSERT_TRUE(clickButton(0, RowButton::pickColor));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("preview ") + id, QStringLiteral("text ") + id,
                                  QStringLiteral("colour ") + id}));
    EXPECT_FALSE(buttonPos(1, RowButton::extractText)) << "text recognition is for pictures";
    EXPECT_TRUE(buttonPos(1, RowButton::preview));
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_F(PickerViewTest, TheRemoveBackgroundButtonHandsOnTheHistorysItem)
{
    ClipboardItem picture = image();
    store->setItems({picture, text(QStringLiteral("words"))});
    open();
    EXPECT_FALSE(buttonPos(0, RowButton::removeBackground)) << "nothing to cut out with";

    QList<ClipboardItem> asked;
    // Keeps copies of the items it is given, so that the label can be read afterwards as it was at
    // the time of the call.
    services.removeBackground = [&](const ClipboardItem& i) { asked.append(i); };
    makePicker();
    open();
    EXPECT_FALSE(buttonPos(1, RowButton::removeBackground)) << "only pictures have a background to remove";
    // The row asks by identity; the picker hands on the item as the history
    // has it now.
    store->setCustomLabel(picture.id, QStringLiteral("logo"), std::nullopt);
    // The label was set after the picker opened. If the row handed over the item it was built
    // with, the label would be missing; "logo" shows that the item was looked up again by its id.
    ASSERT_TRUE(clickButton(0, RowButton::removeBackground));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().id, picture.id);
    EXPECT_EQ(asked.first().customLabel(), QStringLiteral("logo"));

    // The notification carries just an id. A fresh one matches nothing in the history, so the
    // lookup finds no item and the service isn't called a second time.
    Q_EMIT AppNotifications::shared().removeBackground(QUuid::createUuid());
    EXPECT_EQ(asked.size(), 1) << "an item no longer in the history asks for nothing";
}

TEST_F(PickerViewTest, ButtonsShowWhileThePointerIsOverTheirRowAndAreNamed)
{
    store->setItems(texts(2));
    open();
    const int row = rowOf(QStringLiteral("item 0"));
    // Looking for the button leaves the pointer over its row, since hover buttons are there only
    // while the row is hovered. The checks of the hovered row below rely on this; no separate
    // hover() is called.
    const std::optional<QPoint> pin = buttonPos(row, RowButton::pin);
    ASSERT_TRUE(pin);
    const PickerListEntry* entry = list().listModel().entry(row);
    EXPECT_EQ(list().rowDelegate().toolTipAt(*entry, list().entryRect(row), *pin), QStringLiteral("Pin"));
    EXPECT_EQ(list().hoveredRow(), row);
    EXPECT_EQ(picker->navState().hoveredId(), store->items().first().id);

    // Leaving the list has to clear the hover in two places: the row that the list lights, and the
    // id that the navigation state shares with the rest of the picker.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&list(), &leave);
    EXPECT_EQ(list().hoveredRow(), -1);
    EXPECT_FALSE(picker->navState().hoveredId().has_value());
}

// The hover buttons never stay on a row the pointer is no longer over:
// not when it leaves the rows for the list's margins or the capsule over
// them (the list itself hears nothing then), and not when the list
// scrolls or changes under a pointer that stays put. While the keys lead,
// a row that slides under the still pointer is not lit at all.
TEST_F(PickerViewTest, TheHoverFollowsThePointerOffTheRowsAndWhileTheListMovesUnderIt)
{
    store->setItems(texts(30));
    open();
    const int first = rowOf(QStringLiteral("item 0"));
    hover(first);
    ASSERT_EQ(list().hoveredRow(), first);
    QEvent leave(QEvent::Leave);
    // Sent to the viewport alone. When the pointer moves from the rows to the margin or onto the
    // capsule it leaves the viewport but not the list, so a list that listened only to its own
    // leave event would keep the row lit.
    QCoreApplication::sendEvent(list().viewport(), &leave);
    EXPECT_EQ(list().hoveredRow(), -1) << "the pointer left the rows";
    EXPECT_FALSE(picker->navState().hoveredId().has_value());

    // Scrolled by the wheel, or the keys, under a pointer that stays put.
    const int row = rowOf(QStringLiteral("item 3"));
    const QPoint at = rowCenter(row);
    moveTo(at);
    ASSERT_EQ(list().hoveredRow(), row);
    // Moves the content by two row heights without any mouse event, so the hover can't be
    // corrected by a pointer move and has to follow the scrolling itself.
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->value() + list().entryRect(row).height() * 2);
    QCoreApplication::processEvents();
    // The row at the pointer is worked out from the list's geometry and not written as a number,
    // because the offset in pixels depends on how high the rows are.
    const int under = list().indexAt(at).row();
    ASSERT_NE(under, row);
    EXPECT_EQ(list().hoveredRow(), under) << "the row now under the pointer is the hovered one";
    EXPECT_EQ(picker->navState().hoveredId(), list().listModel().entry(under)->row->rowId());

    // The keys take the highlight and scroll the list under the resting
    // pointer: the rows that slide under it are not lit, so that the one
    // lit row is the keyboard's, which Return pastes.
    key(Qt::Key_Down);
    ASSERT_TRUE(picker->navState().isUsingKeyboard());
    EXPECT_EQ(list().hoveredRow(), -1) << "the keys took the highlight from the pointer's row";
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->value() + list().entryRect(under).height() * 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(list().hoveredRow(), -1);
    EXPECT_FALSE(picker->navState().hoveredId().has_value());
    EXPECT_TRUE(picker->navState().isUsingKeyboard()) << "only the pointer's own moves take the highlight";
    // The store removes on a later turn, which the wait for 29 of the 30 items covers. The list
    // then moves under the pointer again, but while the keys lead this must not light a row.
    store->remove(store->items().at(0));
    QTRY_COMPARE(store->items().size(), 29);
    EXPECT_EQ(list().hoveredRow(), -1) << "nor does a change of the list under it";

    // The wheel is the pointer's: the row it brings under the pointer is lit
    // and takes the highlight.
    QWheelEvent wheel(QPointF(at), QPointF(list().viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel event carries an angle of -120, which is one notch downwards. In contrast to
    // setting the scroll bar, as above, it tells the list that the pointer's user did this, so the
    // highlight goes back from the keys to the pointer.
    QCoreApplication::sendEvent(list().viewport(), &wheel);
    EXPECT_EQ(list().hoveredRow(), list().indexAt(at).row());
    EXPECT_FALSE(picker->navState().isUsingKeyboard());

    // Without the keys, the list changes under the pointer: the row now
    // there is hovered.
    store->remove(store->items().at(0));
    QTRY_COMPARE(store->items().size(), 28);
    // Waited for and not read at once, as the hover catches up after the list has taken in the
    // change. The row at the pointer is worked out afresh on every try.
    QTRY_COMPARE(list().hoveredRow(), list().indexAt(at).row());
    EXPECT_EQ(picker->navState().hoveredId(), list().listModel().entry(list().hoveredRow())->row->rowId());
}

TEST_F(PickerViewTest, TheBarButtonUnderThePointerLightsUp)
{
    store->setItems(texts(2));
    open();
    const int row = rowOf(QStringLiteral("item 0"));
    const std::optional<QPoint> pin = buttonPos(row, RowButton::pin);
    const std::optional<QPoint> remove = buttonPos(row, RowButton::remove);
    ASSERT_TRUE(pin && remove);
    // Cuts a square of 20 by 20 around a viewport position out of the rendered window. The picture
    // has two pixels per unit, so corner and size are doubled: a button at (100, 50) in the window
    // gives the square of 40 by 40 pixels whose corner is at (180, 80).
    auto looks = [&](QPoint at) {
        const QPoint origin = list().viewport()->mapTo(picker->window(), QPoint(0, 0));
        return render().copy(QRect((at + origin - QPoint(10, 10)) * 2, QSize(40, 40)));
    };
    hover(row);
    // Both buttons are pictured while the pointer is on the row but on neither of them. These are
    // the unlit looks that later pictures are compared with, pixel by pixel.
    const QImage pinAlone = looks(*pin);
    const QImage removeAlone = looks(*remove);
    moveTo(*pin);
    EXPECT_NE(looks(*pin), pinAlone) << "the button under the pointer is lit";
    EXPECT_EQ(looks(*remove), removeAlone) << "the others are not";
    // Moving from one button straight to the next has to light the new one and also return the old
    // one to exactly its unlit look.
    moveTo(*remove);
    EXPECT_EQ(looks(*pin), pinAlone);
    EXPECT_NE(looks(*remove), removeAlone);
}

TEST_F(PickerViewTest, ARightClickOpensTheItemMenuOfAHistoryRowOrOfAPinsText)
{
    QStringList menus;
    // Stands in for the real menu and shows nothing; it just notes which kind of row asked and
    // with what content. The pin service below does the same, so a mix-up of the two would show in
    // the list.
    services.showItemMenu = [&](const ClipboardItem& item, const QPoint&) {
        menus.append((item.isImage ? QStringLiteral("image ") : QStringLiteral("text ")) + item.content.toString());
    };
    services.showPinMenu = [&](const ClipboardItem& item, const QPoint&) {
        menus.append(QStringLiteral("pin ") + item.content.toString());
    };
    makePicker();
    store->setItems({image(), text(QStringLiteral("words"))});
    store->setQuickPins({pin(QStringLiteral("pinned"))});
    store->setPinnedItems({snippet(QStringLiteral("Greeting"), QStringLiteral("hello"))});
    open();
    type(QStringLiteral("e")); // every row matches: image, pinned, Greeting
    for (const QString& row : {QStringLiteral("Image \u2014 4 \u00D7 4"), QStringLiteral("pinned"), QStringLiteral("Greeting")}) {
        const QPoint at = rowCenter(rowOf(row));
        // A menu of our own runs until it is closed.
        QTimer::singleShot(0, [&menus] {
            // For the image and the pin no popup is open, because the services above show none, so
            // the timer does nothing there. For the snippet it finds the menu, notes its first
            // action and closes it, without which sendEvent() below would not return.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menus.append(QStringLiteral("snippet ") + menu->actions().first()->text());
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list().viewport(), &event);
    }
    // A picture's content is empty text, which is why its entry ends right after "image ".
    EXPECT_EQ(menus, (QStringList{QStringLiteral("image "), QStringLiteral("pin pinned"), QStringLiteral("snippet Color")}))
        << "a pin's text gets the pin menu, which labels and edits nothing; a snippet row has a menu of its own";
    EXPECT_EQ(pasteboard.writeCount(), 0);
}

TEST_F(PickerViewTest, TheMenuKeysOpenTheHighlightedRowsMenuAtTheRow)
{
    struct Opened {
        QString what;
        QPoint at;
    };
    QList<Opened> opened;
    services.showItemMenu = [&](const ClipboardItem& item, const QPoint& at) { opened.append({item.content.toString(), at}); };
    services.showPinMenu = [&](const ClipboardItem& item, const QPoint& at) {
        opened.append({QStringLiteral("pin ") + item.content.toString(), at});
    };
    makePicker();
    store->setItems(texts(30));
    store->setQuickPins({pin(QStringLiteral("pinned"))});
    store->setPinnedItems({snippet(QStringLiteral("Greeting"), QStringLiteral("hello"))});
    open();
    // Gives the painted part of a row in screen coordinates, because the services get their
    // position in those. It is worked out after the menu was asked for, so it allows for any
    // scrolling done on the way.
    const auto rowOnScreen = [this](const QString& text) {
        const QRect rect = PickerRowDelegate::rowRect(list().entryRect(rowOf(text)));
        return QRect(list().viewport()->mapToGlobal(rect.topLeft()), rect.size());
    };

    // From the search field, where the keyboard is when the picker opens.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int downs;
        QString expected;
    } cases[] = {
        // Before any arrow, the first row (Return's too); the first Down
        // only lights it, the next moves on.
        {Qt::Key_Menu, Qt::NoModifier, 0, QStringLiteral("pin pinned")},
        {Qt::Key_F10, Qt::ShiftModifier, 2, QStringLiteral("item 0")},
        {Qt::Key_Menu, Qt::NoModifier, 1, QStringLiteral("item 1")},
    };
    // The highlight carries over from case to case, so the arrows add up. The pin has index 0: no
    // arrow leaves Return's row, the pin; two arrows light the pin and move on to "item 0" at
    // index 1; one more reaches "item 1" at index 2.
    for (const auto& c : cases) {
        for (int i = 0; i < c.downs; ++i)
            key(Qt::Key_Down);
        opened.clear();
        key(c.key, c.mods);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 30000);
        EXPECT_EQ(opened.first().what, c.expected);
        EXPECT_TRUE(rowOnScreen(c.expected.startsWith(QStringLiteral("pin ")) ? QStringLiteral("pinned") : c.expected)
                        .contains(opened.first().at))
            << "opened at the row";
    }

    // A row the keyboard took far down is brought into view for its menu.
    for (int i = 0; i < 25; ++i)
        key(Qt::Key_Down);
    // Puts the list back to the top at once, so the highlighted row is out of view when the menu
    // key comes. 25 arrows from index 2 lead to index 27, and as the pin takes index 0 this is
    // "item 26".
    list().scrollToEntry(0, QAbstractItemView::PositionAtTop, 0);
    opened.clear();
    key(Qt::Key_Menu);
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 30000);
    EXPECT_EQ(opened.first().what, QStringLiteral("item 26"));
    EXPECT_TRUE(list().viewport()->rect().contains(list().viewport()->mapFromGlobal(opened.first().at)));

    // Menus of our own run until closed: whatever menu opens is read and
    // closed again.
    QString popupTitle;
    // A menu that runs its own event loop holds up the test's code, but timers still fire within
    // that loop. A repeating timer therefore gets at the menu whenever it opens, even if the key
    // is worked off later.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&popupTitle] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            popupTitle = menu->actions().isEmpty() ? QStringLiteral("(empty)") : menu->actions().first()->text();
            menu->close();
        }
    });
    closer.start();

    // A keyboard context menu event (what the X server sends along with the
    // Menu key) never opens the search field's own menu.
    QContextMenuEvent keyboardMenu(QContextMenuEvent::Keyboard, QPoint(4, 4));
    QCoreApplication::sendEvent(window(), &keyboardMenu);
    // Two checks, as a menu could have come in two ways: one that is still open shows as the
    // active popup, while one that ran its own loop would be closed by now and have left its title
    // behind.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(popupTitle, QString());

    // A snippet row opens its own menu.
    key(Qt::Key_Tab);
    // Tab switches the tab on a later turn. Without the wait the menu key might still reach the
    // clipboard tab, whose item menu goes to the service and sets no title.
    QTRY_COMPARE_WITH_TIMEOUT(model().navState().activeTab(), PickerTab::snippets, 30000);
    key(Qt::Key_Menu);
    QTRY_COMPARE_WITH_TIMEOUT(popupTitle, QStringLiteral("Color"), 30000);
    EXPECT_EQ(pasteboard.writeCount(), 0) << "no menu key pastes";
}

// A menu opened over the list takes the keyboard for as long as it is open;
// the rows look the same meanwhile, and are not painted again beneath it,
// neither as it opens nor as it closes.
TEST_F(PickerViewTest, AMenuOverTheListPaintsNoRowAgain)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.addAction(QStringLiteral("Delete"));
    // popup() returns at once, unlike exec(), so the test goes on while the menu is open and can
    // count the paints in that time.
    services.showItemMenu = [&](const ClipboardItem&, const QPoint& at) { menu.popup(at); };
    makePicker();
    store->setItems(texts(8));
    open();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The list must have the focus so that the opening menu takes it away and closing gives it
    // back. Qt's item views ask for a repaint of their viewport on such changes by default, and
    // this is the paint that must not happen.
    list().setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitPastPostedEvents());

    // Counts the paint events and lets everything through: the comparison adds 1 for a paint and 0
    // for anything else, and returning false leaves the event to the viewport.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } rows;
    // The rows are painted on the viewport, not on the list widget, so the filter has to sit
    // there. It is installed after the wait above, so that paints still owed to the arrows and the
    // focus aren't counted.
    list().viewport()->installEventFilter(&rows);
    key(Qt::Key_Menu);
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 30000);
    ASSERT_TRUE(waitPastPostedEvents());
    EXPECT_EQ(rows.paints, 0) << "the rows were painted again as the menu opened";
    menu.close();
    ASSERT_TRUE(waitPastPostedEvents());
    EXPECT_EQ(QApplication::focusWidget(), &list()) << "the keyboard is back in the list";
    EXPECT_EQ(rows.paints, 0) << "the rows were painted again as the menu closed";
}

// --- Keyboard highlight and scrolling -----------------------------------------------

TEST_F(PickerViewTest, TheArrowsMoveTheHighlightAndKeepItsRowInView)
{
    store->setItems(texts(40));
    open();
    // One arrow more than the index reached: the first Down lights row 0 where the highlight
    // already stands, and the other 30 move it to index 30.
    for (int i = 0; i < 31; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 30);
    const int row = rowOf(QStringLiteral("item 30"));
    EXPECT_TRUE(model().isKeyboardHighlighted(30));
    EXPECT_TRUE(fullyInView(row));

    // A change of the selection that no arrow asked for does not scroll.
    const int before = scrollValue();
    // Sets the index directly, as code other than an arrow would. The list is scrolled down to
    // "item 30", so "item 2" is above the view and has to stay there.
    picker->navState().setSelectedIndex(2);
    EXPECT_EQ(scrollValue(), before);
    EXPECT_FALSE(fullyInView(rowOf(QStringLiteral("item 2"))));
}

// A long history is laid out a page of rows at a time; the keyboard and
// the wheel still reach every row.
TEST_F(PickerViewTest, TheArrowsReachTheRowsOfALongListDownToItsLast)
{
    store->setItems(texts(5000));
    open();
    ASSERT_LT(list().listModel().rowCount(), 5000) << "the list lays out a page, not the whole history";
    key(Qt::Key_Down); // the keyboard takes the highlight
    for (int i = 0; i < 250; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 250);
    const int row = rowOf(QStringLiteral("item 250"));
    // rowOf() gives -1 for a text that isn't laid out, so this also shows that the list added
    // further rows as the highlight went past its first page.
    ASSERT_GE(row, 0);
    EXPECT_TRUE(fullyInView(row));

    // From the last but one, the next arrow reaches the last row.
    picker->navState().setSelectedIndex(4998);
    // A single step from 4998, far beyond what was laid out so far. The list has to lay out
    // everything down to index 4999 for this one key, after which the model has its full 5000
    // rows.
    key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 4999);
    const int last = list().listModel().rowCount() - 1;
    EXPECT_EQ(last, 4999);
    EXPECT_EQ(rowOf(QStringLiteral("item 4999")), last);
    EXPECT_TRUE(fullyInView(last));
    // At the end the highlight stays put and doesn't wrap round to the first row; Return then
    // pastes the last text.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->navState().selectedIndex(), 4999) << "the last row stays the last";
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(writtenText(), QStringLiteral("item 4999"));
}

TEST_F(PickerViewTest, TheWheelScrollsALongListDownToItsLastRow)
{
    store->setItems(texts(5000));
    open();
    QWidget* viewport = list().viewport();
    const QPoint at = viewport->rect().center();
    // No scroll value is negative, so the loop runs at least once. It ends when a turn of the
    // wheel changes nothing; the limit of 2000 turns keeps a list that moves for ever from hanging
    // the test.
    int before = -1;
    for (int turns = 0; turns < 2000 && scrollValue() != before; ++turns) {
        before = scrollValue();
        // Twenty notches at once, 20 times 120, so that the end of 5000 rows is reached in fewer
        // turns. Further pages have to be laid out on the way, or the scrolling would stop at the
        // end of an early page.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * 20), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_EQ(list().listModel().rowCount(), 5000);
    EXPECT_EQ(scrollValue(), list().verticalScrollBar()->maximum());
    EXPECT_TRUE(fullyInView(rowOf(QStringLiteral("item 4999"))));
}

TEST_F(PickerViewTest, AfterASearchNarrowsAndWidensALongListTheArrowsStillReachEveryRow)
{
    store->setItems(texts(5000));
    open();
    key(Qt::Key_Down);
    for (int i = 0; i < 250; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 250);

    // Each search lays out its first page anew.
    const auto arrowTo = [&](int index, const QString& text) {
        key(Qt::Key_Down); // the keyboard takes the highlight, if it lost it
        // Jumps to the row before the wanted one and lets one real arrow do the last step. For
        // index 251 this sets 250 and presses Down, so the laying out and the scrolling come from
        // the key and not from the test.
        picker->navState().setSelectedIndex(index - 1);
        key(Qt::Key_Down);
        // In a lambda an ASSERT leaves just the lambda: the test itself goes on after a failure
        // here.
        ASSERT_EQ(picker->navState().selectedIndex(), index);
        const int row = rowOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        EXPECT_EQ(list().listModel().rowOfNavigableIndex(index), row);
        EXPECT_TRUE(fullyInView(row)) << text.toStdString();
        EXPECT_TRUE(model().isKeyboardHighlighted(index));
    };
    // 2,084 texts hold a 4; the 252nd of them is "item 894".
    type(QStringLiteral("4"));
    // The plan holds every match, while rowCount() covers just the rows laid out so far. Of the
    // numbers below 4000, 4000 - 4 × 9 × 9 × 9 = 1084 have a 4 in them, and so do all 1000 from
    // 4000 to 4999, which makes 2084.
    ASSERT_EQ(list().listModel().plan().size(), 2084);
    EXPECT_EQ(scrollValue(), 0) << "a new search starts at the top";
    // Below 800 there are 233 numbers with a 4, and 18 more from 800 to 893, so 251 texts come
    // before "item 894" and its index, counted from 0, is 251.
    arrowTo(251, QStringLiteral("item 894"));

    view().searchField()->clear();
    ASSERT_EQ(list().listModel().plan().size(), 5000);
    EXPECT_EQ(scrollValue(), 0);
    // Without a search or pins the index is the number in the text. It lies far past the first
    // page, which was laid out afresh when the search was cleared.
    arrowTo(4001, QStringLiteral("item 4001"));
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(writtenText(), QStringLiteral("item 4001"));
}

TEST_F(PickerViewTest, ThePointerOverAPinTakesTheHighlightAway)
{
    store->setItems(texts(3));
    store->setQuickPins({pin(QStringLiteral("pinned"))});
    open();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The pin is index 0, so the second arrow puts the highlight on "item 0" at index 1.
    ASSERT_TRUE(model().isKeyboardHighlighted(1));
    hover(rowOf(QStringLiteral("pinned")));
    EXPECT_TRUE(model().hoveredPinned());
    // The pin and the three texts make four rows that the keys can reach, so this covers them all:
    // the highlight must be gone and not just moved to another row.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(model().isKeyboardHighlighted(i));
}

// --- Bottom bar, outline, capsule, Saved mark -----------------------------------------

TEST_F(PickerViewTest, ASelectionReplacesTheFooterWithTheSelectionBar)
{
    store->setItems(texts(3));
    open();
    EXPECT_FALSE(view().footer()->isHidden());
    EXPECT_TRUE(view().selectionBar()->isHidden());
    click(rowOf(QStringLiteral("item 1")), Qt::ControlModifier);
    EXPECT_TRUE(view().footer()->isHidden());
    EXPECT_FALSE(view().selectionBar()->isHidden());
    EXPECT_EQ(view().selectionBar()->count(), 1);
    click(rowOf(QStringLiteral("item 2")));
    EXPECT_EQ(view().selectionBar()->count(), 2);

    // The bar is tied to the selection and not to the tab, so it takes the place of the footer on
    // the snippets tab too. The selection is then ended back on the clipboard tab, where its rows
    // are.
    model().chooseTab(PickerTab::snippets);
    EXPECT_FALSE(view().selectionBar()->isHidden()) << "the selection outlives a change of tab";
    model().chooseTab(PickerTab::clipboard);
    click(rowOf(QStringLiteral("item 1")));
    click(rowOf(QStringLiteral("item 2")));
    EXPECT_FALSE(view().footer()->isHidden());
    EXPECT_TRUE(view().selectionBar()->isHidden());
    EXPECT_EQ(view().footer()->hints().last().text, QStringLiteral("Multi Select"));
}

TEST_F(PickerViewTest, AnActionResultIsOutlinedInGreenAndScrolledToTheTop)
{
    store->setItems(texts(40));
    open();
    const ClipboardItem target = store->items().at(25);
    const int row = rowOf(QStringLiteral("item 25"));
    // Looks at one point in the middle of the row's upper edge, one unit inside, where the outline
    // runs. The row's place is worked out on each call, since the list scrolls in between, and
    // doubled because the picture has two pixels per unit. Green has to lead red by more than 40
    // and blue by more than 20: (90, 180, 110) passes, any grey fails.
    auto greenAtEdge = [&] {
        const QImage image = render();
        const QRect rect = PickerRowDelegate::rowRect(list().entryRect(row));
        const QPoint edge = list().viewport()->mapTo(picker->window(), QPoint(rect.center().x(), rect.top() + 1));
        const QColor c = image.pixelColor(edge * 2);
        return c.green() > c.red() + 40 && c.green() > c.blue() + 20;
    };

    model().setActionHighlightId(target.id);
    model().setOcrScrollTarget(target.id);
    // Setting the target makes the list scroll at once and clear it again. A target left standing
    // could pull the list back to this row later.
    EXPECT_FALSE(model().ocrScrollTarget().has_value()) << "the list takes the target once";
    EXPECT_EQ(list().entryRect(row).top(), 0) << "scrolled to the top of the list";
    EXPECT_TRUE(greenAtEdge());

    model().setActionHighlightId(std::nullopt);
    EXPECT_FALSE(greenAtEdge());
}

// Whatever chose a tool on a row (the keys, the pointer, a screen reader),
// what the tool leaves (a new item, or the item itself) is afterwards the
// one lit row, and Return pastes it: never the row the pointer rested on
// when the menu opened, nor the row the new item pushed under it.
TEST_F(PickerViewTest, AfterAToolItsRowIsTheOneLitAndReturnPastesIt)
{
    // Three ways to open the menu times two kinds of result give the six cases below. They end in
    // the same checks, as the outcome must not depend on the way.
    enum class Way { keys, pointer, screenReader };
    enum class Leaves { newItem, sameItem };
    const struct {
        Way way;
        Leaves leaves;
        const char* what;
    } cases[] = {
        {Way::keys, Leaves::newItem, "keys, new item"},
        {Way::keys, Leaves::sameItem, "keys, the item itself"},
        {Way::pointer, Leaves::newItem, "pointer, new item"},
        {Way::pointer, Leaves::sameItem, "pointer, the item itself"},
        {Way::screenReader, Leaves::newItem, "screen reader, new item"},
        {Way::screenReader, Leaves::sameItem, "screen reader, the item itself"},
    };
    const QString source = QStringLiteral("bravo two");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The item menu's tool, delivered later as a worker's result is.
        std::optional<ClipboardItem> result;
        // Set in every round before makePicker(), because it refers to this round's case and
        // result, which are gone when the round ends.
        services.showItemMenu = [&](const ClipboardItem& item, const QPoint&) {
            // The tool finishes after the menu handler has returned. The item is captured by copy,
            // since the reference belongs to the caller and can't be relied on by then; the rest
            // is alive, as the test waits for the result within the same round.
            QTimer::singleShot(0, [&, item] {
                if (c.leaves == Leaves::newItem) {
                    // The text in capitals, "BRAVO TWO", is a new item that differs from its
                    // source. It enters the history and moves rows under the resting pointer,
                    // which is the hard part of this case.
                    result = ActionResults(*store).insertTextResult(item.content.toString().toUpper());
                } else {
                    result = item;
                    // Nothing new is stored here: the notification alone says that the tool is
                    // done with the item, and the picker has to light the row that is already
                    // there.
                    Q_EMIT AppNotifications::shared().actionConfirmed(item.id);
                }
            });
        };
        makePicker();
        store->setItems({text(QStringLiteral("charlie three")), text(source), text(QStringLiteral("alpha one"))});
        open();
        switch (c.way) {
        case Way::keys:
            key(Qt::Key_Down); // lights the first row
            key(Qt::Key_Down);
            key(Qt::Key_F10, Qt::ShiftModifier);
            break;
        case Way::pointer: {
            hover(rowOf(source));
            const QPoint at = rowCenter(rowOf(source));
            // The pointer is on the row beforehand, as with a real right click, so the row is
            // hovered when the menu opens and has to give way if the result is another row.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list().viewport(), &event);
            break;
        }
        case Way::screenReader: {
            // The pointer rests on another row meanwhile.
            hover(rowOf(QStringLiteral("alpha one")));
            // Goes the way of a screen reader: it asks the list for its accessible children and
            // picks the row by its name. If the list has no interface, the loop doesn't run and
            // the ASSERT below reports the missing row.
            QAccessibleInterface* listIface = QAccessible::queryAccessibleInterface(&list());
            QAccessibleInterface* row = nullptr;
            for (int i = 0; listIface && i < listIface->childCount(); ++i)
                if (QAccessibleInterface* each = listIface->child(i); each && each->text(QAccessible::Name) == source)
                    row = each;
            ASSERT_TRUE(row && row->actionInterface());
            row->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            break;
        }
        }
        // The result is empty until the tool's timer has fired, so it is tested before its id is
        // read. The outline on that id is the sign that the picker has taken the result in.
        QTRY_VERIFY_WITH_TIMEOUT(result && model().actionHighlightId() == result->id, 30000);
        QCoreApplication::processEvents();

        const int resultRow = list().listModel().rowOfId(result->id);
        ASSERT_GE(resultRow, 0);
        EXPECT_EQ(list().keyboardRow(), resultRow) << "the keyboard's highlight is on it";
        EXPECT_EQ(list().highlightedRow(), resultRow);
        // The pointer may light no row or the same row as the keys. Any other hovered row would be
        // a second lit one, which Return does not paste.
        EXPECT_TRUE(list().hoveredRow() < 0 || list().hoveredRow() == resultRow)
            << "lit by the resting pointer: " << shown().value(list().hoveredRow()).toStdString();
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(writtenText(), result->content, 30000);
    }
}

TEST_F(PickerViewTest, AnActionErrorShowsInACapsuleOverTheBottomOfTheList)
{
    store->setItems(texts(3));
    open();
    ErrorCapsule& capsule = list().errorCapsule();
    EXPECT_FALSE(capsule.isVisible());
    model().setActionErrorMessage(QStringLiteral("Couldn't read any text"));
    EXPECT_TRUE(capsule.isVisible());
    EXPECT_EQ(capsule.message(), QStringLiteral("Couldn't read any text"));
    // QRect::bottom() is the last line inside the rectangle, top plus height minus 1, hence the 1
    // taken off. With a list 400 high and a lift of 12, for instance, the capsule's last line
    // would be 387.
    EXPECT_EQ(capsule.geometry().bottom(), list().height() - 1 - ErrorCapsule::bottomLift);
    // A tolerance of 1, because halving an odd width rounds, and list and capsule need not round
    // the same way.
    EXPECT_NEAR(capsule.geometry().center().x(), list().width() / 2, 1);
    model().setActionErrorMessage(std::nullopt);
    EXPECT_FALSE(capsule.isVisible());
}

TEST_F(PickerViewTest, TheSavedMarkShowsForAMomentAndEveryShowingStartsWithoutIt)
{
    timings.snippetSavedFlash = std::chrono::milliseconds(50);
    makePicker();
    open();
    model().flashSnippetSaved();
    EXPECT_FALSE(view().header()->savedMark()->isHidden());
    EXPECT_TRUE(waitUntil([&] { return view().header()->savedMark()->isHidden(); }, 30000));

    // This flash isn't waited for. open() comes straight after it, so the mark has to be taken
    // away by the new showing and not by the timer running out.
    model().flashSnippetSaved();
    open();
    EXPECT_TRUE(view().header()->savedMark()->isHidden());
}

// --- Later work of an earlier showing -------------------------------------------------------

TEST_F(PickerViewTest, WhatAShowingStartedEndsWhenThePickerShowsAgain)
{
    // Long enough that everything started below is still under way when the picker is opened
    // again. Shorter times could end by themselves, and the test would then show nothing.
    timings.snippetSavedFlash = std::chrono::milliseconds(300);
    timings.view.list.scrollMs = 400;
    timings.view.list.capsuleMs = 400;
    timings.view.barInMs = 400;
    makePicker();
    store->setItems(texts(60));
    open();

    // Start everything that runs on: a scroll, the capsule, a fade, a flash.
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Down);
    model().setActionErrorMessage(QStringLiteral("failed"));
    click(rowOf(QStringLiteral("item 0")), Qt::ControlModifier);
    model().flashSnippetSaved();
    // Held by QPointer because reopening may delete an animation as well as stop it. The pointer
    // turns null in the first case, and the check below accepts either.
    QList<QPointer<QObject>> running;
    // Collects whatever runs at this moment by asking the window for its child animations, so the
    // test doesn't need to know which widget owns which one. At least three are needed for the
    // check after reopening to mean something.
    for (QPropertyAnimation* animation : picker->window()->findChildren<QPropertyAnimation*>())
        if (animation->state() == QAbstractAnimation::Running)
            running.append(animation);
    ASSERT_GE(running.size(), 3) << "scroll, capsule and fades are under way";
    QPointer<PickerView> oldView = &view();

    open();
    EXPECT_EQ(&view(), oldView.data()) << "the view is kept between showings";
    for (const QPointer<QObject>& animation : running)
        EXPECT_TRUE(animation.isNull()
                    || static_cast<QAbstractAnimation*>(animation.data())->state() != QAbstractAnimation::Running)
            << "an animation of the last showing runs on";

    // The new view's own flash is not cut short by the old one's timer.
    ASSERT_TRUE(waitPastTimers(150));
    // The first flash began at about 0 ms and would end near 300. This one begins some 150 ms
    // later and ends near 450, so the probe after another 200 ms, at about 350, sees the mark only
    // if the old timer no longer has a say.
    model().flashSnippetSaved();
    // Seen past the old flash's end (300 ms after it began, a coarse timer
    // up to 5% late) and before the new one's (at least 285 ms on).
    const auto flashing = probeWhenTimerFires(200, [&] { return model().snippetSavedFlash(); });
    ASSERT_TRUE(flashing.has_value());
    EXPECT_TRUE(*flashing);
    EXPECT_EQ(scrollValue(), 0);
    EXPECT_FALSE(list().errorCapsule().isVisible());
}

TEST_F(PickerViewTest, AMergedItemIsScrolledToAndOutlinedForAMoment)
{
    // Merges through the store itself, so that the merged item really enters the history and has a
    // row to scroll to.
    services.mergeItems = [this](const QList<ClipboardItem>& items, const QString& separator) {
        return store->mergeItems(items, separator);
    };
    timings.mergeConfirmDelay = std::chrono::milliseconds(20);
    timings.actionHighlight = std::chrono::milliseconds(300);
    makePicker();
    store->setItems(texts(40));
    open();
    // Moves the list away from the top, and the arrows then put the highlight on index 2. Both the
    // scroll position and the index thus have to change for the merged item, which arrives as the
    // first row.
    list().scrollToEntry(rowOf(QStringLiteral("item 30")), QAbstractItemView::PositionAtTop, 0);
    ASSERT_GT(list().verticalScrollBar()->value(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 2);

    picker->mergeSelectedItems({store->items().at(30), store->items().at(31)});
    ASSERT_TRUE(waitUntil([&] { return model().actionHighlightId().has_value(); }, 30000));
    const ClipboardItem merged = store->items().first();
    EXPECT_TRUE(merged.isMerged);
    EXPECT_EQ(model().actionHighlightId(), merged.id);
    // The highlight moves from index 2 to the merged item at the front, so the outlined row is
    // also the one that the keys are on.
    EXPECT_EQ(picker->navState().selectedIndex(), 0);
    const int row = list().listModel().rowOfId(merged.id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list().entryRect(row).top(), 0) << "its row at the top of the list";
    EXPECT_FALSE(model().ocrScrollTarget().has_value());

    EXPECT_TRUE(waitUntil([&] { return !model().actionHighlightId().has_value(); }, 30000)) << "the outline goes";
}

TEST_F(PickerViewTest, AMergeConfirmationIsDroppedWhenThePickerShowsAgainFirst)
{
    // Just joins the texts and returns an item without storing it. This test is about when the
    // confirmation comes, which needs a result but no row in the history.
    services.mergeItems = [this](const QList<ClipboardItem>& items, const QString& separator) {
        QStringList parts;
        for (const ClipboardItem& i : items)
            parts.append(i.content.toString());
        return std::optional<ClipboardItem>(text(parts.join(separator)));
    };
    timings.mergeConfirmDelay = std::chrono::milliseconds(50);
    makePicker();
    // The spy belongs to this one picker, so it is set up after makePicker() has built it.
    QSignalSpy confirmed(picker.get(), &PickerWindow::actionConfirmed);
    store->setItems(texts(3));

    open();
    picker->mergeSelectedItems(store->items().mid(0, 2));
    EXPECT_TRUE(confirmed.wait(30000)) << "confirmed to the picker that asked";

    // The second confirmation is due after 50 ms, but the picker is shown again before that.
    // Waiting for 200 ms goes well past the time, so a count still at 1 means that it was dropped
    // and isn't merely late.
    picker->mergeSelectedItems(store->items().mid(0, 2));
    open();
    ASSERT_TRUE(waitPastTimers(200));
    EXPECT_EQ(confirmed.count(), 1) << "the confirmation of a showing that ended is dropped";
}

} // namespace

// --- Header controls, banners, selection bar, clear notice -------------------------

namespace {

// Sends aboutToShow() by hand, so the menu brings its entries up to date as if it were opening,
// without a popup. Separators come out as "--". They count as enabled, so they stay in the list
// when enabledOnly is set.
QStringList menuTexts(QMenu* menu, bool enabledOnly = false)
{
    Q_EMIT menu->aboutToShow();
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (enabledOnly && !action->isEnabled())
            continue;
        out.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return out;
}

// Refreshes the menu in the same way and returns the first action with exactly this text, or null
// if there is none. Look the action up right before using it: a menu that refills itself on the
// signal may not keep those from an earlier call.
QAction* menuAction(QMenu* menu, const QString& text)
{
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(PickerViewTest, TheHeaderButtonsCycleTheLookPauseAndClearOnTheClipboardTabOnly)
{
    store->setItems({});
    open();
    PickerHeader* header = view().header();
    EXPECT_EQ(header->appearanceButton()->toolTip(), QStringLiteral("Theme: System"));
    header->appearanceButton()->click();
    EXPECT_EQ(header->appearanceButton()->toolTip(), QStringLiteral("Theme: Light"));
    EXPECT_EQ(store->settings().appearanceMode, AppearanceMode::light);
    // Two more clicks after the one to Light close the circle, so the button goes through three
    // looks and comes back to System.
    header->appearanceButton()->click();
    header->appearanceButton()->click();
    EXPECT_EQ(header->appearanceButton()->toolTip(), QStringLiteral("Theme: System"));

    QMenu* clear = header->clearButton()->popupMenu();
    EXPECT_EQ(menuTexts(clear), (QStringList{QStringLiteral("Clear Last 15 Minutes"), QStringLiteral("Clear Last Hour"),
                                            QStringLiteral("Clear Today"), QStringLiteral("--"),
                                            QStringLiteral("Clear All")}));
    EXPECT_EQ(menuTexts(clear, true), (QStringList{QStringLiteral("--"), QStringLiteral("Clear All")}))
        << "nothing to take while the history is empty";
    // Choosing the entry opens the confirmation and clears nothing by itself; it stays enabled
    // even with an empty history, unlike the three entries with a time span.
    menuAction(clear, QStringLiteral("Clear All"))->trigger();
    EXPECT_TRUE(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::clearAllConfirmation));

    QMenu* pause = header->pauseButton()->popupMenu();
    EXPECT_EQ(header->pauseButton()->toolTip(), QStringLiteral("Pause clipboard capture"));
    menuAction(pause, QStringLiteral("Pause for 1 hour"))->trigger();
    EXPECT_EQ(header->pauseButton()->toolTip(), QStringLiteral("Capture paused \u2014 click to manage"));
    // The menu is refilled on opening, so it now offers to resume and shows the time left. The
    // hour reads as a full "60m 0s" because the time comes from the test's clock, which has not
    // been advanced.
    EXPECT_EQ(menuTexts(pause), (QStringList{QStringLiteral("Resume capture"), QStringLiteral("--"),
                                            QStringLiteral("Paused \u2014 60m 0s left")}));
    menuAction(pause, QStringLiteral("Resume capture"))->trigger();
    EXPECT_FALSE(store->isCaptureSnoozed());
    EXPECT_EQ(menuTexts(pause).first(), QStringLiteral("Pause for 5 minutes"));

    header->tabButton(PickerTab::snippets)->click();
    EXPECT_TRUE(header->clearButton()->isHidden()) << "four controls on the other tabs";
    EXPECT_FALSE(header->pauseButton()->isHidden());
}

// The confirmation opens with the keyboard still on the picker: Tab brings
// it in, the list beneath gets none of it, and Return presses the button
// that has it.
TEST_F(PickerViewTest, TabBringsTheKeyboardIntoTheConfirmationAndReturnPressesItsButton)
{
    store->setItems(texts(3));
    open();
    model().dialogs().setClearAllConfirmShown(true);
    auto* confirmation = qobject_cast<ClearAllConfirmation*>(
        view().dialogOverlay()->layer(PickerDialogOverlay::Layer::clearAllConfirmation));
    ASSERT_TRUE(confirmation);
    // Remembered before the three keys. With the list in charge, Down would move the highlight, 1
    // would paste a row directly and Return would paste the highlighted one; none of them may get
    // past the open dialog.
    const int highlighted = picker->navState().selectedIndex();
    key(Qt::Key_Down);
    key(Qt::Key_1);
    key(Qt::Key_Return);
    EXPECT_EQ(picker->navState().selectedIndex(), highlighted);
    EXPECT_EQ(pasteboard.writeCount(), 0);

    // Shift+Tab reaches Qt as a key of its own, Key_Backtab, with Shift still held.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(confirmation->clearButton()->hasFocus()) << "Shift+Tab comes in at the far end";
    key(Qt::Key_Tab);
    EXPECT_TRUE(confirmation->cancelButton()->hasFocus()) << "round to the first";
    // Steps back from Cancel to the clear button, so that the Return below confirms. On Cancel it
    // would close the dialog and leave the three items.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(confirmation->clearButton()->hasFocus());
    // Tab and Shift+Tab normally switch the picker's tab. Three of them have been pressed by now,
    // and the tab must not have moved.
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::clipboard);
    EXPECT_EQ(store->items().size(), 3);

    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return store->items().isEmpty(); }));
    EXPECT_FALSE(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::clearAllConfirmation));
    EXPECT_TRUE(picker->window()->isVisible());
    key(Qt::Key_Tab);
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::snippets) << "the keys are the picker's again";
}

TEST_F(PickerViewTest, ThePauseBannerCountsDownWhileShownAndResumeTakesItAway)
{
    open();
    PickerBanners* banners = view().bannerArea();
    EXPECT_FALSE(banners->pauseBanner());
    EXPECT_FALSE(banners->isTicking()) << "no tick while no pause banner shows";
    // The length is in seconds: 300 shows as "5m 0s".
    store->pauseCapture(300);
    ASSERT_TRUE(banners->pauseBanner());
    EXPECT_EQ(banners->shownBanners().last(), banners->pauseBanner()) << "below the privacy banner";
    EXPECT_EQ(banners->pauseBanner()->message(), QStringLiteral("Paused \u2014 5m 0s left"));
    EXPECT_TRUE(banners->isTicking());
    // The test's clock counts in milliseconds, so this is one second. The banner reads it at its
    // next tick, which comes from a real timer, hence the wait for "4m 59s" instead of a direct
    // check.
    clock.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(banners->pauseBanner()->message(), QStringLiteral("Paused \u2014 4m 59s left"), 30000);
    // Resuming ends the pause in the store, takes the banner away and stops its tick, so no timer
    // runs on for a banner that isn't there.
    banners->pauseBanner()->actionButton()->click();
    EXPECT_FALSE(store->isCaptureSnoozed());
    EXPECT_FALSE(banners->pauseBanner());
    EXPECT_FALSE(banners->isTicking());
}

TEST_F(PickerViewTest, BannerTextFollowsAnAppearanceChangedWhileItShows)
{
    Theme::apply(Appearance::light);
    open();
    store->pauseCapture(300);
    PickerBanner* banner = view().bannerArea()->pauseBanner();
    ASSERT_TRUE(banner);
    // Read from the label's palette before the switch; the same banner is read again after it. A
    // colour that was set once at creation would stay the light one.
    const QColor lightText = banner->messageLabel()->palette().color(QPalette::WindowText);
    Theme::apply(Appearance::dark);
    const QColor darkText = banner->messageLabel()->palette().color(QPalette::WindowText);
    // The appearance is global, so it is set back before the colours are compared, and later tests
    // don't start out dark.
    Theme::apply(Appearance::system);
    EXPECT_EQ(lightText, ThemeColors::light().primaryText);
    EXPECT_EQ(darkText, ThemeColors::dark().primaryText) << "not the light appearance's near-black";
}

namespace {

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel from 0 to 1 is first turned from its sRGB value into linear
    // light, then the three are weighted. The weights add up to 1, so black gives 0 and white
    // gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter and the result
    // is at least 1. Black and white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST_F(PickerViewTest, TheBannersButtonReadsWellOnTheDarkAppearance)
{
    Theme::apply(Appearance::dark);
    open();
    PickerBanner* banner = view().bannerArea()->privacyBanner();
    ASSERT_TRUE(banner);
    QAbstractButton* button = banner->actionButton();
    // The button over the banner's own ground, as the screen shows it.
    const QImage shot = view().grab(QRect(button->mapTo(&view(), QPoint(0, 0)), button->size())).toImage();
    // Set back as soon as the picture is taken; the rest of the test works on the image alone.
    Theme::apply(Appearance::system);
    // Near the left edge at half height, where the capsule's own colour shows and no letter has
    // begun.
    const QColor ground = shot.pixelColor(3, shot.height() / 2);
    // Smoothed letters have many pixels between text and ground colour, so the strongest contrast
    // found stands for the text's real colour. The search starts at 1, the lowest ratio there is.
    // 4.5 is the least that WCAG level AA asks of normal text.
    double best = 1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            best = std::max(best, contrast(shot.pixelColor(x, y), ground));
    EXPECT_GE(best, 4.5) << "the words of \"Open\" against their capsule";
}

TEST_F(PickerViewTest, TheSelectionBarOffersMergeForTwoTextsAndDeletesWithoutAsking)
{
    ClipboardItem picture = image();
    store->setItems({text(QStringLiteral("one")), picture, text(QStringLiteral("two"))});
    open();
    click(rowOf(QStringLiteral("one")), Qt::ControlModifier);
    // Two rows are selected now but just one of them is a text, so the number of rows alone must
    // not bring up the merge button. With the second text it appears, although the picture is
    // still selected.
    click(rowOf(picture.preview.toString()), Qt::ControlModifier);
    PickerSelectionBar* bar = view().selectionBar();
    EXPECT_TRUE(bar->mergeButton()->isHidden()) << "one text and a picture";
    click(rowOf(QStringLiteral("two")), Qt::ControlModifier);
    EXPECT_FALSE(bar->mergeButton()->isHidden());
    EXPECT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->deleteButton()->accessibleName(), QStringLiteral("Delete selected items"));
    bar->deleteButton()->click();
    // The bar may fade out instead of vanishing at once, so a running transition counts as going
    // away. The items are waited for separately, as the store removes them later.
    EXPECT_TRUE(bar->isHidden() || Transition::isRunning(bar));
    QTRY_VERIFY_WITH_TIMEOUT(store->items().isEmpty(), 30000);
}

// While the notice after a clear offers Undo, the keys reach it: F6 from
// the header that cleared brings the keyboard onto it, and Ctrl+Z presses
// it from the header's buttons, the rows and an untouched search field.
// The keyboard on it goes back to the rows when it goes.
TEST_F(PickerViewTest, TheKeysReachTheUndoOfAClear)
{
    enum class From { header, rows, search };
    const struct {
        From from;
        bool byF6;
        const char* what;
    } cases[] = {
        {From::header, true, "F6 from the header's button, then Space"},
        {From::header, false, "Ctrl+Z on the header's button"},
        {From::rows, false, "Ctrl+Z on the rows"},
        {From::search, false, "Ctrl+Z in the untouched search field"},
    };
    // Filled once for all cases: the undo at the end of each round brings the three items back for
    // the next one.
    store->setItems(texts(3));
    open();
    ClearToastView* notice = view().clearToastView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asks and confirms through the model, without clicking in the dialog. The request comes
        // first, as it does when a user clears.
        model().requestClearAll();
        model().confirmClearAll();
        ASSERT_TRUE(store->items().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(notice->undoButton()->isVisible(), 30000);
        switch (c.from) {
        case From::header:
            view().header()->clearButton()->setFocus(Qt::OtherFocusReason);
            break;
        case From::rows:
            view().focusKeyboardHome();
            break;
        case From::search:
            view().searchField()->setFocus(Qt::OtherFocusReason);
            break;
        }
        // F6 only brings the focus to the button, which Space then presses. Ctrl+Z undoes the
        // clear from where the focus is, without moving it there first.
        if (c.byF6) {
            key(Qt::Key_F6);
            ASSERT_TRUE(notice->undoButton()->hasFocus());
            key(Qt::Key_Space);
        } else {
            key(Qt::Key_Z, Qt::ControlModifier);
        }
        QTRY_COMPARE_WITH_TIMEOUT(store->items().size(), 3, 30000);
        // The notice has to be gone before the next round, or the wait for the Undo button there
        // could be met by the one left over from this round.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 30000);
        if (c.byF6)
            EXPECT_TRUE(list().hasFocus()) << "the keyboard goes back to the rows";
    }

    // Typing of its own in the search field is undone first.
    model().requestClearAll();
    model().confirmClearAll();
    QTRY_VERIFY_WITH_TIMEOUT(notice->undoButton()->isVisible(), 30000);
    // Now the field has an edit of its own, so Ctrl+Z takes back the "x" and the clear stays as it
    // is: the search is empty again, but so is the history.
    type(QStringLiteral("x"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view().searchField()->text(), QString());
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(PickerViewTest, ClearAllIsConfirmedAndTheNoticeBringsTheItemsBack)
{
    store->setItems(texts(3));
    open();
    view().model().requestClearAll();
    auto* confirmation =
        qobject_cast<ClearAllConfirmation*>(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::clearAllConfirmation));
    ASSERT_TRUE(confirmation);
    confirmation->clearButton()->click();
    EXPECT_TRUE(store->items().isEmpty());
    ClearToastView* notice = view().clearToastView();
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 30000);
    EXPECT_EQ(notice->message(), QStringLiteral("Cleared 3 items"));
    // The notice is placed in the view, the list inside another widget, so the list's top is
    // mapped to the view before the two are compared.
    EXPECT_EQ(notice->y(), view().tabContent()->mapTo(&view(), QPoint(0, 0)).y() + ClearToastView::topMargin)
        << "at the top of the list";
    const QRect header(view().header()->mapTo(&view(), QPoint(0, 0)), view().header()->size());
    EXPECT_FALSE(notice->geometry().intersects(header)) << "the tabs and the search field stay in reach";
    ASSERT_TRUE(notice->undoButton()->isVisible());
    notice->undoButton()->click();
    // The items are back as soon as the button is clicked, whereas the notice may take a moment to
    // go, so only the second check waits.
    EXPECT_EQ(store->items().size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 30000);
}

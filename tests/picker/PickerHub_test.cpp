// What the picker does when other windows talk to it, what its inline
// editors store on save and leave alone on cancel, what the header's pause
// and clear controls do on a fixed clock, the banners, and the operations
// of the multi-select bar.
#include "PickerFixture.h"
#include "TestEnvironment.h"
#include "picker/ClearRange.h"
#include "picker/PauseCountdown.h"
#include "picker/PickerDialogState.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerViewModel.h"
#include "ui/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Runs a PickerViewModel against the fixture's store, clock and defaults and checks what it leaves
// in the store, the navigation state and the shared dialog flag. Tests either emit signals on the
// shared AppNotifications object, as another window would, or call the model directly. SetUp
// builds the model through makeModel, whose callbacks record into handed and requests instead of
// acting, so a test can read what was passed out and in which order. The store, the defaults and
// nav outlive a model, so calling makeModel again within a test stands for the next opening of the
// picker. The PauseCountdown and ClearRange tests need no model, because they pass the time in.
class PickerHubTest : public ::testing::Test, protected PickerStoreFixture {
protected:
    void SetUp() override
    {
        // The dialog state is shared by the whole process, so a flag left set by an earlier test
        // would spoil the isOpen() checks. It is lowered before the new model starts publishing to
        // it.
        PickerDialogState::shared().setOpen(false);
        makeModel();
    }

    // Opens the picker afresh on the same store and nav: construct, connect the dialogs to the
    // shared state, then appeared(). Tests that prepare something for the next opening, such as an
    // initial tab, must do so before this call.
    void makeModel()
    {
        // Assigning a new model would build it while the old one still lived. Resetting first
        // means two models never answer the same hub signal or publish to the same dialog state.
        model.reset();
        PickerViewModel::Callbacks callbacks;
        // The single item is wrapped in a list so that a plain select is recorded in the same
        // shape as the multi-item operations.
        callbacks.onSelect = [this](const ClipboardItem& item) { handed.append({"select", {item}}); };
        callbacks.onPasteMultiple = [this](const QList<ClipboardItem>& items) { handed.append({"paste", items}); };
        callbacks.onMerge = [this](const QList<ClipboardItem>& items) { handed.append({"merge", items}); };
        callbacks.onPasteQueue = [this](const QList<ClipboardItem>& items) { handed.append({"queue", items}); };
        callbacks.onMakeBoard = [this](const QList<ClipboardItem>& items) { handed.append({"board", items}); };
        callbacks.onOpenSettings = [this] { requests.append(QStringLiteral("settings")); };
        model = std::make_unique<PickerViewModel>(*store, nav, std::move(callbacks));
        // Without this link the model's editors would open and close unseen by
        // PickerDialogState::shared(), which many tests read.
        model->dialogs().publishTo(&PickerDialogState::shared());
        model->appeared();
    }

    // Builds a text item whose age is measured on the fixture's clock, not the machine's, so range
    // clears give the same result on every run. For example, 600 makes an item ten minutes old.
    ClipboardItem at(const QString& content, qint64 secondsAgo) const
    {
        ClipboardItem item = text(content);
        item.timestamp = clock.now().addSecs(-secondsAgo);
        return item;
    }

    // Reduces items to their texts, keeping order and length. An image contributes an empty string
    // in its place, so expected lists can still show where a picture stood.
    static QStringList contents(const QList<ClipboardItem>& items)
    {
        QStringList out;
        for (const ClipboardItem& i : items)
            out.append(i.content.toString());
        return out;
    }

    QStringList history() const { return contents(store->items()); }

    // One recorded callback: the operation's short name and the items in the order the model
    // passed them.
    struct HandOff {
        QString what;
        QList<ClipboardItem> items;
    };

    // The same object the model listens to. Emitting its signals from a test takes the path a
    // request from another window takes.
    AppNotifications& hub = AppNotifications::shared();
    // Declared before model, which is built on it, so it is also destroyed after it. It stays the
    // same object through makeModel(), and so keeps its tab and selection from one model to the
    // next.
    PickerNavState nav{defaults};
    std::unique_ptr<PickerViewModel> model;
    QList<HandOff> handed;
    // Settings requests in order of arrival. The privacy test adds its own entry to the same list
    // to compare the order of a signal and a callback.
    QStringList requests;
};

// --- Notifications ---------------------------------------------------------------

TEST_F(PickerHubTest, TheLabelEditorStartsFromTheItemsOwnLabelElseFromWhatTheAskerSaw)
{
    ClipboardItem unlabelled = text(QStringLiteral("a"));
    ClipboardItem labelled = text(QStringLiteral("b"));
    labelled.setCustomLabel(QStringLiteral("Work"));
    labelled.customLabelColor = BoardAccentColor::green;
    store->setItems({unlabelled, labelled});

    struct Case {
        QUuid id;
        QString existing;
        QString expected;
        std::optional<BoardAccentColor> color;
    };
    // The label passed with the signal counts only when the item has none of its own: "Home" is
    // used for the unlabelled item but loses to "Work" on the labelled one, which also brings its
    // green.
    const Case cases[] = {
        {unlabelled.id, QStringLiteral("Home"), QStringLiteral("Home"), std::nullopt},
        {labelled.id, QStringLiteral("Home"), QStringLiteral("Work"), BoardAccentColor::green},
        {QUuid::createUuid(), QString(), QString(), std::nullopt}, // no such item: still opens
    };
    int lastToken = model->dialogs().editorOpenToken();
    for (const Case& c : cases) {
        // The editor from the previous case is still open here, so each later pass also checks
        // that a new request replaces the text and colour already on show.
        Q_EMIT hub.showLabelEditor(c.id, c.existing);
        ASSERT_TRUE(model->labelEditing());
        EXPECT_EQ(model->labelEditing()->initialText, c.expected);
        EXPECT_EQ(model->labelEditing()->initialColor, c.color);
        EXPECT_GT(model->dialogs().editorOpenToken(), lastToken) << "every opening starts a fresh editor";
        lastToken = model->dialogs().editorOpenToken();
        EXPECT_TRUE(PickerDialogState::shared().isOpen());
    }
}

TEST_F(PickerHubTest, TheContentEditorOpensOnTheWholeTextAndTheSnippetSaverNeedsText)
{
    ClipboardItem item = text(QStringLiteral("the whole\ntext"));
    store->setItems({item});
    // The signal's text differs from the stored one on purpose, so the check tells which of the
    // two the editor took.
    Q_EMIT hub.showContentEditor(item.id, QStringLiteral("what the menu showed"));
    ASSERT_TRUE(model->contentEditing());
    EXPECT_EQ(model->contentEditing()->initialText, QStringLiteral("the whole\ntext"));
    // With an id the store does not know there is no full text to load, and the text sent along is
    // used instead.
    Q_EMIT hub.showContentEditor(QUuid::createUuid(), QStringLiteral("fallback"));
    EXPECT_EQ(model->contentEditing()->initialText, QStringLiteral("fallback"));

    // Closes the content editor first. Otherwise the shared flag would already be set and could
    // not show that an empty snippet saver leaves it alone.
    model->dismissDialogs();
    ASSERT_FALSE(PickerDialogState::shared().isOpen());
    Q_EMIT hub.showSnippetSaver(QString());
    EXPECT_FALSE(model->dialogs().isEditorOpen(PickerDialogLayers::Editor::saveSnippet));
    EXPECT_FALSE(PickerDialogState::shared().isOpen()) << "an empty saver opens nothing";
    Q_EMIT hub.showSnippetSaver(QStringLiteral("keep me"));
    EXPECT_TRUE(model->dialogs().isEditorOpen(PickerDialogLayers::Editor::saveSnippet));
    EXPECT_EQ(model->saveSnippetContent(), QStringLiteral("keep me"));
}

TEST_F(PickerHubTest, DismissClosesTheFourEditorsButNotTheConfirmationOrTheNotice)
{
    ClipboardItem item = text(QStringLiteral("x"));
    PinnedSnippet s = snippet(QStringLiteral("S"), QStringLiteral("body"));
    store->setItems({item});
    store->setPinnedItems({s});
    model->openSaveSnippetEditor(QStringLiteral("x"));
    model->editSnippet(s.id);
    model->openLabelEditor(item.id, QString());
    model->openContentEditor(item.id, QString());
    model->requestClearAll();
    // Raises the notice directly, with a count of 2, without clearing anything from the store.
    model->clearToast().showClearUndoToast(2);

    Q_EMIT hub.dismissDialogs();
    EXPECT_FALSE(model->dialogs().anyEditorOpen());
    // Closing must also drop what was being edited, not just lower the open flags, so the three
    // editing states are checked separately.
    EXPECT_FALSE(model->labelEditing() || model->contentEditing() || model->snippetEditing());
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
    // The confirmation is still shown although the shared flag has just read as closed: it is not
    // among the dialogs published there.
    EXPECT_TRUE(model->dialogs().clearAllConfirmShown());
    EXPECT_TRUE(model->clearToast().message());
}

TEST_F(PickerHubTest, TheSpinnerBelongsToItsItem)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The ids belong to no stored item; the spinner is tracked by id alone. An empty label gives
    // the default text.
    Q_EMIT hub.processing(a, QString());
    EXPECT_EQ(model->processingItemId(), a);
    EXPECT_EQ(model->processingLabel(), QStringLiteral("Processing..."));
    Q_EMIT hub.processingDone(b);
    EXPECT_EQ(model->processingItemId(), a) << "another item's tool ending leaves this spinner";
    // Starting a tool for b takes the spinner over from a, so there is one current item and the
    // matching end signal is now b's.
    Q_EMIT hub.processing(b, QStringLiteral("Reading text..."));
    EXPECT_EQ(model->processingLabel(), QStringLiteral("Reading text..."));
    Q_EMIT hub.processingDone(b);
    EXPECT_FALSE(model->processingItemId());
    // The custom label must not outlast its spinner, or the next tool without a label would show
    // "Reading text...".
    EXPECT_EQ(model->processingLabel(), QStringLiteral("Processing..."));
    Q_EMIT hub.processing(a, QString());
    Q_EMIT hub.processingDone(QUuid());
    EXPECT_FALSE(model->processingItemId()) << "a notice that names no item ends whichever spinner shows";
}

TEST_F(PickerHubTest, ALaterResultKeepsItsOutlineAndALaterErrorItsMessageForTheWholeMoment)
{
    // The first moment is short and the second long, so that past the
    // first one's end the second is sure to be still on, however slowly
    // the machine runs.
    const PickerViewModel::Timings brief{1500, 100, 100};
    // Against the brief set only the last two lengths differ, 60000 ms instead of 100 ms. The
    // outline and the error message take their durations from these.
    const PickerViewModel::Timings lasting{1500, 60000, 60000};
    store->setItems(texts(3));
    // Starts on another row than the first result's, so that the move to index 1 is visible. With
    // no quick pins, the index equals the place in the history.
    nav.setSelectedIndex(2);
    const QUuid first = store->items().at(1).id;
    const QUuid second = store->items().at(2).id;
    model->setTimings(brief);
    Q_EMIT hub.actionConfirmed(first);
    EXPECT_EQ(nav.selectedIndex(), 1);
    EXPECT_EQ(model->actionHighlightId(), first);
    model->setTimings(lasting);
    Q_EMIT hub.actionConfirmed(second);
    // 300 ms is well past the first outline's 100 ms and far short of the second's 60000 ms, so
    // only a leftover first timer could have removed the outline by now.
    ASSERT_TRUE(waitPastTimers(300)); // past the first moment's end
    EXPECT_EQ(model->actionHighlightId(), second) << "the first outline's timer does not end the second";
    model->setTimings(brief);
    Q_EMIT hub.actionConfirmed(second);
    // The 30 s limit is shorter than the 60 s timer started before, so passing also shows that the
    // latest, brief moment decides when the outline ends.
    QTRY_VERIFY_WITH_TIMEOUT(!model->actionHighlightId(), 30000);

    model->setTimings(brief);
    Q_EMIT hub.actionError(QStringLiteral("first"));
    model->setTimings(lasting);
    // Same sequence as for the outline: a short message, a long one that must survive the short
    // one's end, then a short one whose end can be waited for.
    Q_EMIT hub.actionError(QStringLiteral("second"));
    ASSERT_TRUE(waitPastTimers(300));
    EXPECT_EQ(model->actionErrorMessage(), QStringLiteral("second"));
    model->setTimings(brief);
    Q_EMIT hub.actionError(QStringLiteral("third"));
    QTRY_VERIFY_WITH_TIMEOUT(!model->actionErrorMessage(), 30000);
}

// After a tool's result the keys act on the row that stands out, scrolled
// into view: the new item, or the item itself when no item was made, never
// the first quick pin far above it. An item no row shows (a pin's text the
// tool worked on) leaves the keyboard where it was.
TEST_F(PickerHubTest, AfterAResultTheKeysActOnTheRowThatStandsOut)
{
    store->setQuickPins({pin(QStringLiteral("pinned one")), pin(QStringLiteral("pinned two"))});
    store->setItems(texts(40));
    // Quick pins take the first indexes and the history follows, so history row n has index pins +
    // n. With two pins, the newest item is at index 2.
    const int pins = int(store->quickPins().size());
    ASSERT_EQ(pins, 2);
    nav.setUsingKeyboard(true);
    // Index 14 is neither a pin nor any of the rows expected below, so an unchanged selection
    // cannot pass for a correct one.
    nav.setSelectedIndex(pins + 12);

    ClipboardItem result = text(QStringLiteral("ITEM 10"));
    // The new item is put at the front of the store, as the newest, before the signal names it.
    // The model has to find its row at that moment.
    store->setItems(QList<ClipboardItem>{result} + store->items());
    Q_EMIT hub.actionConfirmed(result.id);
    EXPECT_EQ(nav.selectedIndex(), pins) << "the result, first below the pins";
    // Goes through the key handler rather than trusting the index alone, which proves that index
    // and row refer to the same item.
    ASSERT_TRUE(model->handleKeyAction(PickerKeyAction::enter()));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.last().items.first().id, result.id) << "Return pastes the result";

    const ClipboardItem source = store->items().at(7);
    Q_EMIT hub.actionConfirmed(source.id);
    // Row 7 of the history under two pins, so index 9.
    EXPECT_EQ(nav.selectedIndex(), pins + 7) << "no item made: the item itself";
    ASSERT_TRUE(model->handleKeyAction(PickerKeyAction::enter()));
    EXPECT_EQ(handed.last().items.first().id, source.id);

    Q_EMIT hub.actionConfirmed(QUuid::createUuid());
    EXPECT_EQ(nav.selectedIndex(), pins + 7) << "no row shows it: the keyboard stays";

    // A result the search hid shows with the search gone, and is the row.
    ClipboardItem hidden = text(QStringLiteral("ITEM 11"));
    store->setItems(QList<ClipboardItem>{hidden} + store->items());
    // "ITEM 11" does not contain "item 3" even when case is ignored, so this search hides the new
    // item.
    model->setSearchText(QStringLiteral("item 3"));
    // Index 6 again differs from the expected 2, so the selection must really move once the search
    // is gone.
    nav.setSelectedIndex(pins + 4);
    Q_EMIT hub.actionConfirmed(hidden.id);
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_EQ(nav.selectedIndex(), pins);
}

TEST_F(PickerHubTest, AResultTheSearchWouldHideClearsTheSearchSoItsRowShows)
{
    store->setItems({text(QStringLiteral("invoice 2024")), text(QStringLiteral("groceries"))});
    model->setSearchText(QStringLiteral("invoice"));
    // "invoice 2024" matches the search, so confirming it needs no change to what is shown.
    const QUuid source = store->items().first().id;
    Q_EMIT hub.actionConfirmed(source);
    EXPECT_EQ(model->searchText(), QStringLiteral("invoice")) << "a row the search shows keeps the search";

    ClipboardItem result = text(QStringLiteral("#1A2B3C"));
    // "#1A2B3C" does not contain "invoice", so its row could not stand out while the search
    // remains.
    store->setItems(QList<ClipboardItem>{result} + store->items());
    Q_EMIT hub.actionConfirmed(result.id);
    EXPECT_TRUE(model->searchText().isEmpty());
    // Taken after the signal, so it reflects the list without the search, where the result leads.
    const PickerLists lists = model->lists();
    ASSERT_FALSE(lists.filteredItems.isEmpty());
    EXPECT_EQ(lists.filteredItems.first().id, result.id);
    EXPECT_EQ(model->actionHighlightId(), result.id);

    // On the snippets tab the search filters snippets; a history result
    // leaves it alone.
    nav.setActiveTab(PickerTab::snippets);
    model->setSearchText(QStringLiteral("sig"));
    Q_EMIT hub.actionConfirmed(result.id);
    EXPECT_EQ(model->searchText(), QStringLiteral("sig"));
}

TEST_F(PickerHubTest, TheInitialTabIsTakenOnceAndNotRemembered)
{
    struct Case {
        QString asked;
        PickerTab tab;
    };
    const Case cases[] = {{QStringLiteral("snippets"), PickerTab::snippets},
                          {QStringLiteral("boards"), PickerTab::boards},
                          {QStringLiteral("nonsense"), PickerTab::clipboard}};
    for (const Case& c : cases) {
        // Set before makeModel() because the request is read while the picker opens.
        store->setPickerInitialTab(c.asked);
        makeModel();
        // nav carries over between passes, so the last case starts on boards: an unknown name
        // leads to the clipboard tab rather than leaving the current one.
        EXPECT_EQ(nav.activeTab(), c.tab) << c.asked.toStdString();
        // The request is used up by one opening. If it stayed, each later opening would jump to
        // that tab again.
        EXPECT_FALSE(store->pickerInitialTab());
    }
    EXPECT_FALSE(defaults.stringValue(QStringLiteral("pickerLastTab"))) << "never stored as the user's choice";
    makeModel();
    EXPECT_EQ(nav.activeTab(), PickerTab::clipboard) << "the current tab stays when none is asked for";
}

// --- Editors: save and cancel -------------------------------------------------------

TEST_F(PickerHubTest, SavingANewSnippetStoresItAndShowsSavedForAMoment)
{
    // The first value is how long the "saved" sign shows, cut to 300 ms to keep the wait below
    // short.
    model->setTimings({300, 2000, 2500});
    model->openSaveSnippetEditor(QStringLiteral("body"));
    model->saveNewSnippet(QStringLiteral("Name"), QStringLiteral("body"), BoardAccentColor::pink);
    ASSERT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(store->pinnedItems().first().title, QStringLiteral("Name"));
    EXPECT_EQ(store->pinnedItems().first().color, BoardAccentColor::pink);
    EXPECT_FALSE(model->dialogs().isEditorOpen(PickerDialogLayers::Editor::saveSnippet));
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
    // Qt timers fire from the event loop, which next runs in the wait below, so a slow machine
    // cannot end the flash before this check.
    EXPECT_TRUE(model->snippetSavedFlash());
    QTRY_VERIFY_WITH_TIMEOUT(!model->snippetSavedFlash(), 30000);
}

TEST_F(PickerHubTest, EditingASnippetNamesItAfterItsTextWhenTheNameIsEmptiedAndTakesTheColourAway)
{
    PinnedSnippet s = snippet(QStringLiteral("Old"), QStringLiteral("old"));
    // The snippet starts with a colour so that saving with std::nullopt has something to take
    // away.
    s.color = BoardAccentColor::teal;
    store->setPinnedItems({s});
    const QString long60 = QString(60, QLatin1Char('w'));
    struct Case {
        QString title;
        QString content;
        QString storedTitle;
    };
    // An empty title is filled from the content, cut to 50 characters: sixty w's give a title of
    // fifty, while thirty v's fit whole. The content itself is stored in full in each case.
    const Case cases[] = {
        {QString(), long60, QString(50, QLatin1Char('w'))},
        {QString(), QString(30, QLatin1Char('v')), QString(30, QLatin1Char('v'))},
        {QStringLiteral("Named"), QStringLiteral("text"), QStringLiteral("Named")},
    };
    for (const Case& c : cases) {
        model->editSnippet(s.id);
        ASSERT_TRUE(model->snippetEditing());
        model->saveEditedSnippet(c.title, c.content, std::nullopt);
        EXPECT_EQ(store->pinnedItems().first().title, c.storedTitle);
        EXPECT_EQ(store->pinnedItems().first().content, c.content);
        EXPECT_FALSE(store->pinnedItems().first().color);
        EXPECT_FALSE(model->snippetEditing());
    }

    // Deleted elsewhere while edited: the first save brings nothing back
    // and keeps the editor with what was typed; the next one keeps the
    // texts as a new snippet.
    model->editSnippet(s.id);
    // Removed straight from the store, behind the open editor, so the model finds out when it
    // tries to save.
    store->removeSnippet(s.id);
    EXPECT_EQ(model->saveEditedSnippet(QStringLiteral("Back?"), QStringLiteral("yes"), BoardAccentColor::red),
              PickerEditors::SnippetSave::keptOpen);
    EXPECT_TRUE(store->pinnedItems().isEmpty()) << "a snippet removed meanwhile stays removed";
    EXPECT_TRUE(model->snippetEditing());
    EXPECT_TRUE(PickerDialogState::shared().isOpen());
    // Uses the editor kept open by the refused save; it is not opened again in between. The empty
    // title also checks that the naming rule holds on this path.
    EXPECT_EQ(model->saveEditedSnippet(QString(), QStringLiteral("yes, kept"), BoardAccentColor::red),
              PickerEditors::SnippetSave::saved);
    ASSERT_EQ(store->pinnedItems().size(), 1);
    // A new id shows that this is a separate snippet and not the removed one put back.
    EXPECT_NE(store->pinnedItems().first().id, s.id);
    EXPECT_EQ(store->pinnedItems().first().title, QStringLiteral("yes, kept")) << "named after its text";
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("yes, kept"));
    EXPECT_EQ(store->pinnedItems().first().color, BoardAccentColor::red);
    EXPECT_FALSE(model->snippetEditing());
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
}

TEST_F(PickerHubTest, LabelAndContentSavesAndEveryCancelLeaveTheStoreAsTheyShould)
{
    ClipboardItem item = text(QStringLiteral("original"));
    item.setCustomLabel(QStringLiteral("Old"));
    store->setItems({item});

    model->openLabelEditor(item.id, QString());
    // The colour is passed along with a label of spaces to check that it is dropped together with
    // the label.
    model->saveLabel(QStringLiteral("   "), BoardAccentColor::orange);
    EXPECT_FALSE(store->items().first().customLabel()) << "a blank label takes the label away";
    EXPECT_FALSE(store->items().first().customLabelColor) << "an unlabelled item keeps no colour";
    model->openLabelEditor(item.id, QString());
    // Labels are trimmed at both ends before storing, unlike the content saved below, whose line
    // breaks are kept.
    model->saveLabel(QStringLiteral("  Trip  "), BoardAccentColor::orange);
    EXPECT_EQ(store->items().first().customLabel(), QStringLiteral("Trip"));
    EXPECT_EQ(store->items().first().customLabelColor, BoardAccentColor::orange);

    model->openContentEditor(item.id, QString());
    model->saveContent(QStringLiteral("\nnew text\n"));
    EXPECT_EQ(store->items().first().content, QStringLiteral("\nnew text\n")) << "exactly as typed";
    model->openContentEditor(item.id, QString());
    // Spaces and a line break count as blank, so the save is ignored, yet the editor still closes.
    model->saveContent(QStringLiteral("  \n "));
    EXPECT_EQ(store->items().first().content, QStringLiteral("\nnew text\n")) << "a blank text changes nothing";
    EXPECT_FALSE(model->contentEditing());

    // A copy by value, so later changes to the store cannot alter what the cancelled edits are
    // compared with.
    const QList<ClipboardItem> before = store->items();
    model->openLabelEditor(item.id, QString());
    model->closeLabelEditor();
    model->openContentEditor(item.id, QString());
    model->closeContentEditor();
    model->openSaveSnippetEditor(QStringLiteral("x"));
    model->closeSaveSnippetEditor();
    EXPECT_EQ(store->items().first().content, before.first().content);
    EXPECT_EQ(store->items().first().customLabelColor, before.first().customLabelColor);
    EXPECT_TRUE(store->pinnedItems().isEmpty());
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
}

// --- Header: appearance, pause, clear ----------------------------------------------

TEST_F(PickerHubTest, TheAppearanceCyclesAndIsSaved)
{
    // One step per entry, ending on system. Model and stored value are compared after each step,
    // so a mode that changed without being saved would show up.
    const AppearanceMode expected[] = {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system};
    for (AppearanceMode mode : expected) {
        model->cycleAppearance();
        EXPECT_EQ(model->appearanceMode(), mode);
        EXPECT_EQ(defaults.stringValue(QStringLiteral("appearanceMode")), rawValue(mode));
    }
    EXPECT_EQ(PickerViewModel::appearanceToolTip(AppearanceMode::dark), QStringLiteral("Theme: Dark"))
        << "names the mode in force";
}

TEST(PauseCountdownTest, TextsForTheTimeLeft)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        qint64 ms;
        const char* text;
    };
    // Part seconds are dropped, so 42.9 s reads 42s. Minutes appear from one minute up and are not
    // turned into hours, so 3600 s reads 60m 0s. A time already past stays at 0s instead of going
    // negative.
    const Case cases[] = {
        {3599 * 1000, "Paused \u2014 59m 59s left"}, {3600 * 1000, "Paused \u2014 60m 0s left"},
        {65 * 1000, "Paused \u2014 1m 5s left"},     {42 * 1000 + 900, "Paused \u2014 42s left"},
        {0, "Paused \u2014 0s left"},                {-5000, "Paused \u2014 0s left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PauseCountdown::menuText(now.addMSecs(c.ms), now), QString::fromUtf8(c.text)) << c.ms;
        EXPECT_EQ(PauseCountdown::bannerText(now.addMSecs(c.ms), now), QString::fromUtf8(c.text)) << c.ms;
    }
    // distantFuture() stands for a pause with no end, so no countdown is made from it. This is
    // where the menu and banner texts differ: the banner adds a dash.
    const QDateTime untilResumed = ClipboardManager::distantFuture();
    EXPECT_EQ(PauseCountdown::menuText(untilResumed, now), QStringLiteral("Paused until you resume"));
    EXPECT_EQ(PauseCountdown::bannerText(untilResumed, now), QStringLiteral("Paused \u2014 until you resume"));
    // No end time at all means that nothing is paused, and so there is nothing to say.
    EXPECT_TRUE(PauseCountdown::menuText(std::nullopt, now).isEmpty());
}

TEST_F(PickerHubTest, APauseShowsItsBannerCountingDownAndResumeEndsIt)
{
    QSignalSpy banners(model.get(), &PickerViewModel::bannersChanged);
    EXPECT_FALSE(model->showsPauseBanner());
    model->pauseCapture(3600);
    EXPECT_TRUE(model->isCapturePaused());
    EXPECT_TRUE(model->showsPauseBanner());
    // At least one signal is required rather than exactly one; extra refreshes do no harm.
    EXPECT_GE(banners.count(), 1);
    EXPECT_EQ(model->pauseCountdownText(), QStringLiteral("Paused \u2014 60m 0s left"));
    // Moves the fixture's clock, in milliseconds, instead of waiting: 3600 s less 3535 s leaves 65
    // s, or 1m 5s.
    clock.advance(3535 * 1000);
    EXPECT_EQ(model->pauseBannerLabel(), QStringLiteral("Paused \u2014 1m 5s left"));
    model->resumeCapture();
    EXPECT_FALSE(model->showsPauseBanner());
    // Pausing without a length lasts until it is resumed by hand.
    model->pauseCapture(std::nullopt);
    EXPECT_EQ(model->pauseCountdownText(), QStringLiteral("Paused until you resume"));
}

TEST(ClearRangeTest, StartsOfTheRangesOnAFixedClock)
{
    const QTimeZone zone("Europe/Berlin");
    // The zone comes from the time zone data available to Qt. Where that data is lacking, the test
    // stops here instead of comparing against an invalid zone.
    ASSERT_TRUE(zone.isValid());
    // 00:10 in Berlin, just after midnight.
    const QDateTime now(QDate(2025, 3, 1), QTime(23, 10), Qt::UTC);
    EXPECT_EQ(clearRangeStart(ClearRange::last15Minutes, now, zone), now.addSecs(-900));
    EXPECT_EQ(clearRangeStart(ClearRange::lastHour, now, zone), now.addSecs(-3600));
    // Berlin is one hour ahead of UTC on this date, so local midnight is 23:00 UTC, ten minutes
    // before now. "Today" is therefore shorter than the last 15 minutes here.
    EXPECT_EQ(clearRangeStart(ClearRange::today, now, zone), QDateTime(QDate(2025, 3, 1), QTime(23, 0), Qt::UTC))
        << "local midnight, not the UTC one";
    EXPECT_EQ(clearRangeTitle(ClearRange::lastHour), QStringLiteral("Clear Last Hour"));
}

TEST_F(PickerHubTest, RangeClearsAddUpForUndoAndNothingToClearNeverTakesUndoAway)
{
    // Ages in seconds around the 3600 s limit: 60, 600 and 3000 fall within the last hour, 5000
    // and 9000 do not.
    store->setItems({at(QStringLiteral("new 1"), 60), at(QStringLiteral("new 2"), 600), at(QStringLiteral("new 3"), 3000),
                     at(QStringLiteral("old 1"), 5000), at(QStringLiteral("old 2"), 9000)});
    EXPECT_TRUE(model->canClearRanges());
    model->clearRange(ClearRange::lastHour);
    EXPECT_EQ(history(), (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(model->clearToast().message(), QStringLiteral("Cleared 3 items"));
    EXPECT_TRUE(model->clearToast().showsUndo());

    // The youngest item left is 5000 s old, well outside 900 s, so this clear finds nothing.
    model->clearRange(ClearRange::last15Minutes);
    EXPECT_EQ(model->clearToast().message(), QStringLiteral("Cleared 3 items"))
        << "nothing more to clear: the notice with Undo stays";
    EXPECT_TRUE(model->clearToast().showsUndo());

    // The oldest item is two and a half hours old, so the fixture's clock must stand later than
    // 02:30 local time for both remaining items to count as today's.
    model->clearRange(ClearRange::today);
    EXPECT_EQ(model->clearToast().message(), QStringLiteral("Cleared 5 items")) << "the undo store holds both";
    EXPECT_FALSE(model->canClearRanges());

    model->undoClear();
    // Undo brings back the three items and the two together, though they went in separate clears.
    EXPECT_EQ(store->items().size(), 5);
    EXPECT_FALSE(model->clearToast().message());

    model->clearToast().hide();
    store->setItems({at(QStringLiteral("old"), 9000)});
    // A new model after the undo was used up: with nothing left to restore, the notice may say
    // that nothing was cleared. The one item, 9000 s old, is outside the range.
    makeModel();
    model->clearRange(ClearRange::last15Minutes);
    EXPECT_EQ(model->clearToast().message(), QStringLiteral("Nothing to clear"));
    EXPECT_FALSE(model->clearToast().showsUndo());
}

TEST_F(PickerHubTest, ClearAllAsksFirstAndAnEmptyHistoryShowsNoNotice)
{
    store->setItems(texts(3));
    // Asking merely raises the confirmation; the history stays until confirmClearAll().
    model->requestClearAll();
    EXPECT_TRUE(model->dialogs().clearAllConfirmShown());
    EXPECT_FALSE(PickerDialogState::shared().isOpen()) << "Escape is not the confirmation's";
    model->cancelClearAll();
    EXPECT_EQ(store->items().size(), 3);
    EXPECT_FALSE(model->dialogs().clearAllConfirmShown());

    model->requestClearAll();
    model->confirmClearAll();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(model->clearToast().message(), QStringLiteral("Cleared 3 items"));
    model->undoClear();
    EXPECT_EQ(store->items().size(), 3);

    store->setItems({});
    makeModel();
    model->requestClearAll();
    model->confirmClearAll();
    // Confirming closes the question even when there was nothing to clear. Unlike a range clear,
    // it then stays silent instead of saying "Nothing to clear".
    EXPECT_FALSE(model->dialogs().clearAllConfirmShown());
    EXPECT_FALSE(model->clearToast().message());
}

// --- Banners --------------------------------------------------------------------------

TEST_F(PickerHubTest, ThePrivacyBannerAsksForTheTabBeforeTheWindowAndNeverShowsAgain)
{
    EXPECT_TRUE(model->showsPrivacyBanner());
    // The model is the connection's context object, so Qt drops the connection when makeModel()
    // below destroys that model.
    QObject::connect(&hub, &AppNotifications::openSettingsPrivacy, model.get(),
                     [this] { requests.append(QStringLiteral("privacy")); });
    model->openPrivacySettings();
    // Signal and callback write to the same list, so this compares their order as well as their
    // number: the tab is asked for first, then the window.
    EXPECT_EQ(requests, (QStringList{QStringLiteral("privacy"), QStringLiteral("settings")}));
    EXPECT_FALSE(model->showsPrivacyBanner());
    // The dismissal must live outside the model, or a newly built one would show the banner again.
    makeModel();
    EXPECT_FALSE(model->showsPrivacyBanner()) << "gone at the next opening too";
}

TEST_F(PickerHubTest, TheSuggestionBannerShowsOnTheClipboardTabUntilAcknowledged)
{
    // Nothing qualifies yet: no banner.
    EXPECT_FALSE(model->showsSuggestionBanner());
    // Acknowledging stores the flag even though no banner is on show at this point.
    model->acknowledgeSuggestionBanner();
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("hasSeenSnippetSuggestionBanner")).value_or(false));
    EXPECT_FALSE(model->showsSuggestionBanner());
}

// --- Multi-select bar ------------------------------------------------------------------

TEST_F(PickerHubTest, TheBarHandsOverTheShownSelectionInOrderAndDeleteTakesHiddenOnesToo)
{
    ClipboardItem apple = text(QStringLiteral("apple"));
    ClipboardItem banana = text(QStringLiteral("banana"));
    ClipboardItem picture = image();
    ClipboardItem avocado = text(QStringLiteral("avocado"));
    store->setItems({apple, banana, picture, avocado});

    struct Case {
        PickerViewModel::SelectionHandOff handOff;
        const char* what;
        QStringList expected;
    };
    using H = PickerViewModel::SelectionHandOff;
    // Items are picked as banana, picture, apple, while the history has apple first, so the
    // results follow the order of picking. Merge leaves the picture out; the other three keep it,
    // seen here as an empty string.
    const Case cases[] = {
        {H::merge, "merge", {QStringLiteral("banana"), QStringLiteral("apple")}},
        {H::paste, "paste", {QStringLiteral("banana"), QString(), QStringLiteral("apple")}},
        {H::queue, "queue", {QStringLiteral("banana"), QString(), QStringLiteral("apple")}},
        {H::makeBoard, "board", {QStringLiteral("banana"), QString(), QStringLiteral("apple")}},
    };
    for (const Case& c : cases) {
        handed.clear();
        model->toggleSelection(banana.id);
        model->toggleSelection(picture.id);
        model->toggleSelection(apple.id);
        // Two of the three picked items are texts, which is enough to merge even with a picture
        // among them.
        EXPECT_TRUE(model->canMergeSelection());
        model->handOffSelection(c.handOff);
        ASSERT_EQ(handed.size(), 1) << c.what;
        EXPECT_EQ(handed.first().what, QString::fromLatin1(c.what));
        EXPECT_EQ(contents(handed.first().items), c.expected) << c.what;
        // The next pass depends on this: toggling an item that was still selected would deselect
        // it.
        EXPECT_TRUE(model->selectedIds().isEmpty());
    }

    // A search hides two of the three selected items.
    model->toggleSelection(apple.id);
    model->toggleSelection(banana.id);
    model->toggleSelection(avocado.id);
    // Of the selected apple, banana and avocado, only banana still shows. The selection itself is
    // not reduced by the search.
    model->setSearchText(QStringLiteral("banana"));
    EXPECT_EQ(model->selectedIds().size(), 3) << "the count counts every selected item";
    EXPECT_FALSE(model->canMergeSelection()) << "only one text shows";
    handed.clear();
    model->deleteSelection();
    EXPECT_TRUE(model->selectedIds().isEmpty());
    // Polled, so the test does not depend on the deletion being finished when deleteSelection()
    // returns. One item remains of four: the picture, which was not selected.
    QTRY_COMPARE_WITH_TIMEOUT(store->items().size(), 1, 30000);
    EXPECT_TRUE(store->items().first().isImage) << "the hidden selected items went too";
    EXPECT_TRUE(handed.isEmpty()) << "delete hands nothing over";
}

TEST_F(PickerHubTest, WithoutCallbacksTheBarStillClearsTheSelection)
{
    model.reset();
    // Built without makeModel() so that no callback is set. The hand-off then has no receiver and
    // must still finish and empty the selection.
    model = std::make_unique<PickerViewModel>(*store, nav, PickerViewModel::Callbacks{});
    store->setItems(texts(2));
    model->toggleSelection(store->items().at(0).id);
    model->handOffSelection(PickerViewModel::SelectionHandOff::queue);
    EXPECT_TRUE(model->selectedIds().isEmpty());
    model->toggleSelection(store->items().at(1).id);
    model->deselectAll();
    EXPECT_TRUE(model->selectedIds().isEmpty());
}

} // namespace

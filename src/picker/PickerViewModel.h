#pragma once

#include "picker/ClearRange.h"
#include "picker/ClearToast.h"
#include "picker/PickerActionFeedback.h"
#include "picker/PickerBannerState.h"
#include "picker/PickerCallbacks.h"
#include "picker/PickerDialogLayers.h"
#include "picker/PickerEditors.h"
#include "picker/PickerHeaderControls.h"
#include "picker/PickerListState.h"
#include "picker/PickerRowActions.h"
#include "picker/PickerRowPaster.h"
#include "picker/PickerSelectionHandOffs.h"
#include "picker/SnippetsTabState.h"
#include "picker/state/PickerKeyAction.h"
#include "picker/PickerLists.h"
#include "picker/rows/PickerRowButtons.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "store/ItemCategory.h"

#include <QLocale>
#include <QObject>
#include <QPoint>
#include <QUuid>
#include <optional>

namespace quorvane {

class BoardsTabModel;
class ClipboardManager;
class PickerNavState;

// The state and rules of the picker's showings: the search, the rows it
// leaves, the multi-selection, the inline layers, and what each key action
// does with them. The picker window keeps one for its life and starts it
// over (startShowing) each time the picker opens, so all of a showing's
// state starts afresh while the lists, which follow the store, are not
// made again.
//
// The view draws what this holds and forwards the user's gestures here.
// Each rule lives in a part with one job (the members below); this class
// is their one face, and announces their changes as its own.
class PickerViewModel : public QObject {
    Q_OBJECT
public:
    // The window's hand-offs (see PickerWindow).
    using Callbacks = PickerCallbacks;

    using Timings = PickerActionFeedback::Timings;

    PickerViewModel(ClipboardManager& manager, PickerNavState& navState, Callbacks callbacks,
                    QObject* parent = nullptr);

    ClipboardManager& manager() const { return m_manager; }
    PickerNavState& navState() const { return m_navState; }
    const Callbacks& callbacks() const { return m_callbacks; }
    PickerDialogLayers& dialogs() { return m_dialogs; }
    ClearToast& clearToast() { return m_clearToast; }

    // Matching follows this locale's case rules (the user's by default).
    void setLocale(const QLocale& locale) { m_list.setLocale(locale); }
    void setTimings(const Timings& timings) { m_feedback.setTimings(timings); }

    // The tools the rows may offer. The snippet editors count once the
    // dialog overlay can show them.
    PickerFeatures features() const;
    void setSnippetEditorsAvailable(bool available) { m_rowActions.setSnippetEditorsAvailable(available); }

    // The Boards tab's own model: it follows the search, and the keyboard
    // reaches its rows. Not owned.
    void setBoardsTab(BoardsTabModel* boardsTab);
    BoardsTabModel* boardsTab() const { return m_list.boardsTab(); }

    // --- Search and rows -------------------------------------------------

    QString searchText() const { return m_list.searchText(); }
    // A new query puts the keyboard highlight on the first row while there
    // is text, and hides it once the field is empty again.
    void setSearchText(const QString& text);

    PickerLists lists() const;
    NavigableRows navigableRows() const;
    QString navListSignature() const;
    // A tab chosen with the pointer: like the Tab key, it empties the search
    // and is remembered for the next launch.
    void chooseTab(PickerTab tab);
    // Tells the navigation state how many rows there are and pulls the
    // selection back inside them.
    void syncVisibleRowCount();
    // The view came on screen.
    void appeared();
    // The picker shows again with this model: what the last showing left
    // (the search, the chosen items, the editors and the clear-all
    // question, the clear notice, outlines, messages and the saved mark,
    // the snippet form) starts over as in a model made anew, while what
    // the store holds, followed all along, is kept. The spinner shows a
    // tool at work on `busyItem` (with `busyLabel`, else the usual text),
    // or none.
    void startShowing(const std::optional<QUuid>& busyItem, const std::optional<QString>& busyLabel);
    // The picker went: what the lists follow waits for the next showing
    // (see PickerListState::hidden).
    void hidden();

    // --- Pointer ---------------------------------------------------------

    // The pointer is over navigable row `index`; it takes the highlight
    // from the keyboard.
    void pointerEnteredRow(int index);
    // The list moved row `index` under a pointer that stayed put: the row
    // is the hovered one, but the keyboard keeps its highlight.
    void rowMovedUnderPointer(int index);
    void pointerLeftRows();
    // The pointer is over a quick-pin row: no row shows the keyboard
    // highlight then.
    bool hoveredPinned() const { return m_list.hoveredPinned(); }
    bool isKeyboardHighlighted(int navigableIndex) const;

    // --- Keys ------------------------------------------------------------

    // Carries out one queued key action; true when it handed an item to
    // onSelect or opened a board (the picker is then closing).
    bool handleKeyAction(const PickerKeyAction& action);
    // Pastes row `index` of navigableRows(); false when there is none.
    bool pasteNavigableRow(int index);
    // Takes the queued actions and handles them in order, up to the first
    // that pastes; the rest are dropped.
    void drainKeyActions();

    // --- Multi-selection of history items --------------------------------

    const QList<QUuid>& selectedIds() const { return m_list.selectedIds(); }
    // The selected items the search shows, in the order they were chosen.
    QList<ClipboardItem> selectedItems() const;
    void toggleSelection(const QUuid& id);
    // Adds every shown item that is not selected yet; when all of them are
    // selected already, clears the selection.
    void selectAll();
    void pasteSelected();
    void mergeSelected();

    // The item pasted for a quick pin or a snippet: its text and nothing
    // else, never put into the history.
    static ClipboardItem transientTextItem(const QString& text, const QDateTime& now);

    // --- Rows ------------------------------------------------------------

    // A click on a row. A history row adds to or takes from the selection
    // while one exists, or when `toggle` (Ctrl) is held; otherwise it
    // pastes. Pins and snippets always paste.
    void clickRow(const NavigableRow& row, bool toggle = false);
    // The hover buttons a row offers, left to right, and what they do.
    QList<RowButton> rowButtons(const NavigableRow& row) const;
    void pressRowButton(const NavigableRow& row, RowButton button);
    // A history row as its row widget shows it: `position` is the item's
    // place in the listed history. Given features(), the row's bar shows
    // exactly the buttons of rowButtons().
    ClipboardItemRowState itemRowState(const ClipboardItem& item, int position, int navigableIndex) const;
    // A right click on a row: the item menu of a history item, or of the
    // text of a quick pin. Snippet rows have menus of their own.
    void openItemMenu(const NavigableRow& row, const QPoint& globalPos);
    // 1-based place of the item in the selection; 0 when not selected.
    int selectionOrder(const QUuid& id) const;
    // Pictures and files are never pinned.
    bool isItemPinned(const ClipboardItem& item) const;

    void deleteItem(const ClipboardItem& item);
    // Unpins the item's text when a pin holds it, else pins it on top.
    void togglePin(const ClipboardItem& item);
    // The text alone, without its formatting.
    void pasteAsPlainText(const QString& text);
    void removePin(const QUuid& pinId);
    void removeSnippet(const QUuid& snippetId);
    // "Save as Snippet": the save-as-snippet editor opens with `content`
    // where the overlay has one; otherwise the text is saved at once, named
    // by its first words, and the header shows that it was saved.
    void saveAsSnippet(const QString& content);
    void openSaveSnippetEditor(const QString& content);
    // The name a snippet saved without its editor gets.
    static QString defaultSnippetTitle(const QString& content);
    QString saveSnippetContent() const { return m_editors.saveSnippetContent(); }
    // The save-as-snippet editor's save: a new snippet as the editor
    // handed it over (a name, a text, a colour or none), then "Saved".
    void saveNewSnippet(const QString& title, const QString& content, const std::optional<BoardAccentColor>& color);
    void closeSaveSnippetEditor();

    // The snippet editor, opened on one snippet of the library (a snippet
    // row's Edit); an identifier the library no longer has opens nothing.
    using SnippetEditing = PickerEditors::SnippetEditing;
    void editSnippet(const QUuid& snippetId);
    const std::optional<SnippetEditing>& snippetEditing() const { return m_editors.snippetEditing(); }
    std::optional<QUuid> editingSnippetId() const;
    // Stores name, text and colour (none takes the colour away) on the
    // snippet; a name left empty becomes the text's first 50 characters.
    PickerEditors::SnippetSave saveEditedSnippet(const QString& title, const QString& content,
                                                 const std::optional<BoardAccentColor>& color);
    void closeSnippetEditor();

    // The content editor of one history item: it starts from the item's
    // whole text, else from the text the asker saw.
    using ContentEditing = PickerEditors::ContentEditing;
    void openContentEditor(const QUuid& itemId, const QString& existingText);
    const std::optional<ContentEditing>& contentEditing() const { return m_editors.contentEditing(); }
    // Hands the text to the store exactly as typed (which leaves a blank or
    // unchanged text alone) and closes the editor.
    void saveContent(const QString& text);
    void closeContentEditor();

    // Closes the four editors at once; the clear-all confirmation and the
    // clear notice stay.
    void dismissDialogs();

    // What the label editor starts from: the item's own label and colour
    // when it still has them, else the label the asker saw.
    using LabelEditing = PickerEditors::LabelEditing;
    void openLabelEditor(const QUuid& itemId, const QString& existingLabel);
    const std::optional<LabelEditing>& labelEditing() const { return m_editors.labelEditing(); }
    // Stores the edited label (trimmed; blank takes the label away) and
    // closes the editor.
    void saveLabel(const QString& text, const std::optional<BoardAccentColor>& color);
    void closeLabelEditor();

    void openTranslationSettings();

    // --- Header controls ---------------------------------------------------

    // The appearance button: system, light, dark, and round again. The
    // choice is saved at once; the application's look follows the setting.
    void cycleAppearance();
    static AppearanceMode nextAppearanceMode(AppearanceMode mode);
    AppearanceMode appearanceMode() const;
    // The button shows the mode in force, not the one a click would choose.
    static QString appearanceSymbol(AppearanceMode mode);
    static QString appearanceToolTip(AppearanceMode mode); // "Theme: System"

    // Capture pause, as the store keeps it: a pause set anywhere (the tray
    // menu too) shows here.
    bool isCapturePaused() const;
    // For `seconds`, or until resumed when none.
    void pauseCapture(std::optional<int> seconds);
    void resumeCapture();
    // The line in the pause menu and the pause banner's message, at this
    // moment.
    QString pauseCountdownText() const;
    QString pauseBannerLabel() const;

    // The clear menu's ranges: the items copied since the range's start go,
    // kept for Undo for a few seconds; a notice tells how many.
    void clearRange(ClearRange range);
    QDateTime clearRangeStart(ClearRange range) const;
    // The ranges have nothing to take while the history is empty.
    bool canClearRanges() const;
    // "Clear All" asks first; the confirmation clears or leaves it be.
    void requestClearAll();
    void confirmClearAll();
    void cancelClearAll();
    // The notice's Undo: the cleared items come back and the notice goes.
    void undoClear();

    // --- Banners -------------------------------------------------------------

    // Until used once: a pointer to the privacy settings.
    bool showsPrivacyBanner() const;
    // On the clipboard tab while some item is worth keeping as a snippet,
    // until acknowledged once.
    bool showsSuggestionBanner() const;
    // While capture is paused.
    bool showsPauseBanner() const;
    // The privacy banner's Open: asks for the Privacy tab first, then for
    // the settings window, and never shows the banner again.
    void openPrivacySettings();
    void dismissPrivacyBanner();
    void acknowledgeSuggestionBanner();

    static constexpr const char* privacyBannerSeenKey = PickerBannerState::privacyBannerSeenKey;
    static constexpr const char* suggestionBannerSeenKey = PickerBannerState::suggestionBannerSeenKey;

    // --- Selection bar ---------------------------------------------------------

    // At least two of the shown selected items are texts.
    bool canMergeSelection() const;
    void deselectAll();
    // The bar's hand-offs: the shown selected items (only the texts for a
    // merge), in the order they were chosen, go to their callback, also
    // when the search hides them all; the selection is empty afterwards.
    using SelectionHandOff = PickerSelectionHandOffs::HandOff;
    void handOffSelection(SelectionHandOff handOff);
    // Takes every selected item out of the history, those the search
    // hides too, without asking.
    void deleteSelection();

    // --- Snippets tab ----------------------------------------------------

    // The inline add form under the snippet rows; it starts closed with
    // every showing of the picker.
    bool isAddingSnippetInline() const { return m_snippetsTab.isAddingSnippetInline(); }
    void setAddingSnippetInline(bool adding);
    // The form saved: the snippet goes last in the library, without a
    // colour, and the form closes.
    void addSnippetInline(const QString& title, const QString& content);
    // A colour of a snippet row's menu; none takes the colour away.
    void setSnippetColor(const QUuid& snippetId, const std::optional<BoardAccentColor>& color);

    // --- Reordering snippets by drag ---------------------------------------

    // A snippet row of the snippets tab starts a drag: it may reorder the
    // library, unless snippets are listed by use.
    void beginSnippetDrag(const QUuid& snippetId);
    // The drag entered the row of `snippetId`: the dragged snippet takes
    // that snippet's place in the library, which is saved at once.
    void snippetDragEntered(const QUuid& snippetId);
    // Dropped on a snippet row: the order reached stays.
    void dropSnippet();
    // The drag ended, wherever that was: it reorders nothing any more.
    void endSnippetDrag();
    std::optional<QUuid> draggedSnippetId() const { return m_snippetsTab.draggedSnippetId(); }

    // --- Dragging items out ------------------------------------------------

    // What a drag of this history row carries besides the row: the
    // selected items the search shows, in the order they were chosen, when
    // the row is selected; else none.
    QList<ClipboardItem> dragItems(const ClipboardItem& item) const;
    // Several items go out as one drag of them all, whose texts also go
    // onto the clipboard, whatever their kinds.
    static bool usesMultiItemDrag(const QList<ClipboardItem>& dragItems);
    // A history row started a drag: the selection is emptied.
    void itemDragStarted();
    // The texts of a drag of several items go onto the clipboard as it
    // starts, as our own write, so they can also be pasted.
    void offerDraggedText(const QString& text);

    // --- Tools at work ---------------------------------------------------

    // A tool works on this item; its row shows `label` beside a spinner.
    // There is one spinner: a tool starting on another item takes it.
    void setProcessing(const QUuid& itemId, const std::optional<QString>& label);
    // The tool on this item is done: its spinner goes, and only its own.
    void processingDone(const QUuid& itemId);
    std::optional<QUuid> processingItemId() const { return m_feedback.processingItemId(); }
    QString processingLabel() const { return m_feedback.processingLabel(); }

    // --- Results of actions ----------------------------------------------

    // An action made this item (a merge, a tool's result): the keyboard
    // selection goes to the first row, the list scrolls the item's row to
    // its top and outlines it for a moment. A later confirmation moves the
    // outline to its item, which keeps it for the whole moment.
    void confirmAction(const QUuid& itemId);
    // An action failed: the message shows for a moment; a later one takes
    // its place for the whole moment.
    void showActionError(const QString& message);
    // The history row of this item carries the green outline.
    std::optional<QUuid> actionHighlightId() const { return m_feedback.actionHighlightId(); }
    void setActionHighlightId(const std::optional<QUuid>& id);
    // The error capsule over the bottom of the list shows this text.
    std::optional<QString> actionErrorMessage() const { return m_feedback.actionErrorMessage(); }
    void setActionErrorMessage(const std::optional<QString>& message);
    // The list scrolls this row to its top once, then clears it.
    std::optional<QUuid> ocrScrollTarget() const { return m_feedback.ocrScrollTarget(); }
    void setOcrScrollTarget(const std::optional<QUuid>& id);
    // The "Saved" mark of the header, shown for a moment after a snippet
    // was saved.
    bool snippetSavedFlash() const { return m_feedback.snippetSavedFlash(); }
    void flashSnippetSaved();

Q_SIGNALS:
    void searchTextChanged(const QString& text);
    void rowsChanged();        // what the lists show may have changed
    void selectionChanged();
    void highlightChanged();   // keyboard highlight or hover
    void actionHighlightChanged();
    void actionErrorMessageChanged();
    void ocrScrollTargetChanged();
    void snippetSavedFlashChanged(bool shown);
    // Which banners show, or what the pause banner says, may have changed.
    void bannersChanged();
    // The pause started or ended.
    void capturePauseChanged();

    void addingSnippetInlineChanged(bool adding);
    // A change the screen shows by itself (a row removed, every row
    // chosen), in words for a screen reader to hear.
    void spoken(const QString& text);

private:
    void connectNotifications();

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    Callbacks m_callbacks;
    PickerDialogLayers m_dialogs;
    ClearToast m_clearToast;
    // The parts, each with one job; those made later lean on those before.
    PickerListState m_list;
    PickerActionFeedback m_feedback;
    PickerRowPaster m_paster;
    PickerEditors m_editors;
    PickerRowActions m_rowActions;
    SnippetsTabState m_snippetsTab;
    PickerSelectionHandOffs m_selection;
    PickerHeaderControls m_header;
    PickerBannerState m_banners;
};

} // namespace quorvane

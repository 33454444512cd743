/*
 * Acts as the single face of the picker's logic: calls go to a set of smaller parts (list,
 * feedback, pasting, editors, row actions, selection, header, banners, snippets), and the signals
 * of those parts, of the clipboard manager and of the navigation state come back out as this
 * object's own. The parts share the manager, the callbacks and the dialog layers, and several hold
 * references to one another, so a change made in one shows up through another. Little is decided
 * here beyond three things: the wiring in the constructor, the order in which a new showing resets
 * the parts, and which actions produce a spoken notice.
 */
#include "picker/PickerViewModel.h"

#include "boards/ui/BoardsTabModel.h"
#include "picker/PickerSpokenNotices.h"
#include "picker/state/PickerNavState.h"
#include "store/ClipboardManager.h"
#include "ui/AppNotifications.h"

namespace quorvane {

// The parts receive m_callbacks and not the parameter, which has been moved from by then. Members
// are built in the order the class declares them, whatever the order written here, so a part that
// uses another in its constructor needs that one declared before it. m_dialogs and m_clearToast
// are absent from the list because they are default constructed.
PickerViewModel::PickerViewModel(ClipboardManager& manager, PickerNavState& navState, Callbacks callbacks,
                                 QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navState(navState)
    , m_callbacks(std::move(callbacks))
    , m_list(manager, navState, m_dialogs)
    , m_feedback(manager, navState, m_list)
    , m_paster(manager, navState, m_list, m_dialogs, m_callbacks)
    , m_editors(manager, m_dialogs, m_feedback)
    , m_rowActions(manager, m_callbacks, m_list, m_paster, m_editors, m_feedback)
    , m_snippetsTab(manager)
    , m_selection(manager, m_list, m_dialogs, m_callbacks)
    , m_header(manager, m_dialogs, m_clearToast)
    , m_banners(manager, navState, m_callbacks)
{
    // What the parts announce is what the picker announces.
    connect(&m_list, &PickerListState::searchTextChanged, this, &PickerViewModel::searchTextChanged);
    // rowsChanged has four sources: the list, the feedback, the snippets tab and the dialog
    // layers. One user action may touch several of them, so a receiver has to cope with the signal
    // coming more than once in a row.
    connect(&m_list, &PickerListState::rowsChanged, this, &PickerViewModel::rowsChanged);
    connect(&m_list, &PickerListState::selectionChanged, this, &PickerViewModel::selectionChanged);
    // highlightChanged comes from here and, further down, straight from the navigation state.
    connect(&m_list, &PickerListState::highlightChanged, this, &PickerViewModel::highlightChanged);
    connect(&m_feedback, &PickerActionFeedback::rowsChanged, this, &PickerViewModel::rowsChanged);
    connect(&m_feedback, &PickerActionFeedback::actionHighlightChanged, this,
            &PickerViewModel::actionHighlightChanged);
    connect(&m_feedback, &PickerActionFeedback::actionErrorMessageChanged, this,
            &PickerViewModel::actionErrorMessageChanged);
    connect(&m_feedback, &PickerActionFeedback::ocrScrollTargetChanged, this,
            &PickerViewModel::ocrScrollTargetChanged);
    connect(&m_feedback, &PickerActionFeedback::snippetSavedFlashChanged, this,
            &PickerViewModel::snippetSavedFlashChanged);
    connect(&m_snippetsTab, &SnippetsTabState::addingSnippetInlineChanged, this,
            &PickerViewModel::addingSnippetInlineChanged);
    connect(&m_snippetsTab, &SnippetsTabState::rowsChanged, this, &PickerViewModel::rowsChanged);
    connect(&m_banners, &PickerBannerState::bannersChanged, this, &PickerViewModel::bannersChanged);

    // The call is queued, so the actions are drained from the event loop, after the code that
    // changed the token has returned. Queued calls are not merged: three token changes before the
    // loop runs again give three calls to drainKeyActions(). Calls still waiting when the model is
    // destroyed are dropped by Qt.
    connect(&m_navState, &PickerNavState::keyActionTokenChanged, this,
            [this] { QMetaObject::invokeMethod(this, &PickerViewModel::drainKeyActions, Qt::QueuedConnection); });
    // Connected to this model's selectAll() rather than the list's, so that the trigger also gets
    // the spoken notice.
    connect(&m_navState, &PickerNavState::selectAllTriggerChanged, this, &PickerViewModel::selectAll);
    connect(&m_navState, &PickerNavState::pasteSelectedTriggerChanged, this, &PickerViewModel::pasteSelected);
    connect(&m_navState, &PickerNavState::mergeTriggerChanged, this, &PickerViewModel::mergeSelected);
    // Changes of tab, history, pins and settings go to the list state first; the view learns of
    // them from what m_list announces in turn, not from these signals directly.
    connect(&m_navState, &PickerNavState::activeTabChanged, &m_list, &PickerListState::contentChanged);
    // The highlight depends on the index and on whether the keyboard is in use, so either one
    // announces it. A key press that changes both emits highlightChanged twice.
    connect(&m_navState, &PickerNavState::selectedIndexChanged, this, &PickerViewModel::highlightChanged);
    connect(&m_navState, &PickerNavState::isUsingKeyboardChanged, this, &PickerViewModel::highlightChanged);
    connect(&m_manager, &ClipboardManager::itemsChanged, &m_list, &PickerListState::contentChanged);
    connect(&m_manager, &ClipboardManager::quickPinsChanged, &m_list, &PickerListState::contentChanged);
    connect(&m_manager, &ClipboardManager::pinnedItemsChanged, &m_list, &PickerListState::contentChanged);
    // The snippet order follows a setting.
    connect(&m_manager, &ClipboardManager::settingsChanged, &m_list, &PickerListState::contentChanged);
    // Opening or closing a layer counts as a change of rows.
    connect(&m_dialogs, &PickerDialogLayers::changed, this, &PickerViewModel::rowsChanged);

    // What the banners show follows the pause, the suggestions and the tab.
    connect(&m_manager, &ClipboardManager::captureSnoozeChanged, this, &PickerViewModel::capturePauseChanged);
    // The same change is announced twice under different names, for the pause itself and for the
    // banners. Qt calls direct connections in the order they were made, so capturePauseChanged
    // goes out first.
    connect(&m_manager, &ClipboardManager::captureSnoozeChanged, this, &PickerViewModel::bannersChanged);
    // The list was connected to itemsChanged and settingsChanged above, so it hears of a change
    // before the banners are announced.
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &PickerViewModel::bannersChanged);
    connect(&m_manager, &ClipboardManager::settingsChanged, this, &PickerViewModel::bannersChanged);
    connect(&m_navState, &PickerNavState::activeTabChanged, this, &PickerViewModel::bannersChanged);
    connectNotifications();
}

// To be called once, at the end of the constructor: the connections are not made unique, so a
// second call would run every request twice. The lambdas pass this as their context object, which
// is what ends them together with the model.
void PickerViewModel::connectNotifications()
{
    // The other windows, the item menu and the tools reach this picker
    // here; the connections end with the model, and so with its showing.
    AppNotifications& hub = AppNotifications::shared();
    connect(&hub, &AppNotifications::showLabelEditor, this, &PickerViewModel::openLabelEditor);
    // An empty text is ignored here, before an editor could open with nothing to save.
    connect(&hub, &AppNotifications::showSnippetSaver, this, [this](const QString& content) {
        if (!content.isEmpty())
            openSaveSnippetEditor(content);
    });
    connect(&hub, &AppNotifications::showContentEditor, this, &PickerViewModel::openContentEditor);
    connect(&hub, &AppNotifications::dismissDialogs, this, &PickerViewModel::dismissDialogs);
    // The hub sends a plain string, while the feedback tells a missing label from a given one. An
    // empty label therefore becomes nullopt, and "Working" would arrive as an optional holding
    // "Working".
    connect(&hub, &AppNotifications::processing, this, [this](const QUuid& itemId, const QString& label) {
        setProcessing(itemId, label.isEmpty() ? std::nullopt : std::optional(label));
    });
    connect(&hub, &AppNotifications::processingDone, this, &PickerViewModel::processingDone);
    connect(&hub, &AppNotifications::actionConfirmed, this, &PickerViewModel::confirmAction);
    connect(&hub, &AppNotifications::actionError, this, &PickerViewModel::showActionError);
    connect(&hub, &AppNotifications::removeBackground, this, [this](const QUuid& itemId) {
        // An identity no longer in the history asks for nothing.
        if (!m_callbacks.onRemoveBackground)
            return;
        // The hub sends just an id, but the callback wants the item itself, so it is looked up at
        // the moment of the request.
        if (const std::optional<ClipboardItem> item = m_manager.item(itemId))
            m_callbacks.onRemoveBackground(*item);
    });
}

PickerFeatures PickerViewModel::features() const { return m_rowActions.features(); }

// --- Search and rows ------------------------------------------------------

void PickerViewModel::setBoardsTab(BoardsTabModel* boardsTab) { m_list.setBoardsTab(boardsTab); }
// These forwards emit nothing themselves. What they change is announced by m_list and passed on
// through the constructor's connections.
void PickerViewModel::setSearchText(const QString& text) { m_list.setSearchText(text); }
PickerLists PickerViewModel::lists() const { return m_list.lists(); }
NavigableRows PickerViewModel::navigableRows() const { return m_list.navigableRows(); }
QString PickerViewModel::navListSignature() const { return m_list.navListSignature(); }
void PickerViewModel::chooseTab(PickerTab tab) { m_list.chooseTab(tab); }
void PickerViewModel::syncVisibleRowCount() { m_list.syncVisibleRowCount(); }
void PickerViewModel::appeared() { m_list.appeared(); }

// Puts the parts back one after the other, in an order that matters. busyItem names an item a tool
// is still working on, so that its mark survives the reset; busyLabel is used only together with
// it.
void PickerViewModel::startShowing(const std::optional<QUuid>& busyItem, const std::optional<QString>& busyLabel)
{
    // The layers first: the search and the selection they covered go next.
    m_editors.dismissDialogs();
    // Set directly on the shared layers, as the question belongs to the header controls and not to
    // the editors dismissed above.
    m_dialogs.setClearAllConfirmShown(false);
    m_clearToast.hide();
    // Must come before the busy state is set below, or the reset would follow it and could take
    // the new mark away again.
    m_feedback.startOver();
    // Without a busy item there is no id to name, so the feedback is told with a null one that the
    // work is done.
    if (busyItem)
        m_feedback.setProcessing(*busyItem, busyLabel);
    else
        m_feedback.processingDone(QUuid());
    // Ends a drag the last showing may have left open. It is called whether or not one is running.
    m_snippetsTab.endSnippetDrag();
    m_snippetsTab.setAddingSnippetInline(false);
    // The boards tab may be null, and the deletion is cancelled only while a board is being asked
    // about.
    if (BoardsTabModel* boards = m_list.boardsTab(); boards && boards->deleteConfirmBoard())
        boards->cancelDelete();
    // Last, because the steps above can announce row changes of their own; the list starts over
    // once dialogs, feedback and snippet form have settled.
    m_list.startOver();
}

// Only the list is told. The layers, the clear notice and the feedback are put back by the next
// startShowing().
void PickerViewModel::hidden() { m_list.hidden(); }

// --- Pointer --------------------------------------------------------------

void PickerViewModel::pointerEnteredRow(int index) { m_list.pointerEnteredRow(index); }
void PickerViewModel::rowMovedUnderPointer(int index) { m_list.rowMovedUnderPointer(index); }
void PickerViewModel::pointerLeftRows() { m_list.pointerLeftRows(); }
bool PickerViewModel::isKeyboardHighlighted(int navigableIndex) const
{
    return m_list.isKeyboardHighlighted(navigableIndex);
}

// --- Keys -----------------------------------------------------------------

bool PickerViewModel::handleKeyAction(const PickerKeyAction& action) { return m_paster.handleKeyAction(action); }
// Rows pasted by index and rows pasted by key action go through the same m_paster.
bool PickerViewModel::pasteNavigableRow(int index) { return m_paster.pasteNavigableRow(index); }
void PickerViewModel::drainKeyActions() { m_paster.drainKeyActions(); }

// --- Multi-selection ------------------------------------------------------

QList<ClipboardItem> PickerViewModel::selectedItems() const { return m_list.selectedItems(); }
void PickerViewModel::toggleSelection(const QUuid& id) { m_list.toggleSelection(id); }
void PickerViewModel::selectAll()
{
    // The ids are kept to tell whether the call changed anything: with everything already
    // selected, nothing is spoken. The notice gives the size of the whole selection, not what was
    // added, so going from 2 chosen items to 5 passes 5.
    const QList<QUuid> before = m_list.selectedIds();
    m_list.selectAll();
    if (m_list.selectedIds() != before)
        Q_EMIT spoken(PickerSpokenNotices::selected(int(m_list.selectedIds().size())));
}
void PickerViewModel::pasteSelected() { m_selection.pasteSelected(); }
void PickerViewModel::mergeSelected() { m_selection.mergeSelected(); }
ClipboardItem PickerViewModel::transientTextItem(const QString& text, const QDateTime& now)
{
    return PickerRowPaster::transientTextItem(text, now);
}

// --- Rows -----------------------------------------------------------------

void PickerViewModel::clickRow(const NavigableRow& row, bool toggle) { m_rowActions.clickRow(row, toggle); }
QList<RowButton> PickerViewModel::rowButtons(const NavigableRow& row) const { return m_rowActions.rowButtons(row); }
// Presses the button and speaks a notice if that takes the row away. A button the row does not
// offer counts as removing nothing. Unpin counts only when the row is itself a pin: unpinning a
// history item leaves its row in place, so no removal is spoken.
void PickerViewModel::pressRowButton(const NavigableRow& row, RowButton button)
{
    // The row's own remove (a pin's unpin too) takes the row away.
    const bool removes = m_rowActions.rowButtons(row).contains(button)
                         && (button == RowButton::remove || (button == RowButton::unpin && row.pin()));
    // The text is made before the press, while the row still describes something that exists, and
    // spoken after it.
    const QString notice = removes ? PickerSpokenNotices::removed(row) : QString();
    m_rowActions.pressRowButton(row, button);
    if (removes)
        Q_EMIT spoken(notice);
}
ClipboardItemRowState PickerViewModel::itemRowState(const ClipboardItem& item, int position,
                                                    int navigableIndex) const
{
    return m_rowActions.itemRowState(item, position, navigableIndex);
}
void PickerViewModel::openItemMenu(const NavigableRow& row, const QPoint& globalPos)
{
    m_rowActions.openItemMenu(row, globalPos);
}
int PickerViewModel::selectionOrder(const QUuid& id) const { return m_list.selectionOrder(id); }
bool PickerViewModel::isItemPinned(const ClipboardItem& item) const { return m_rowActions.isItemPinned(item); }
void PickerViewModel::deleteItem(const ClipboardItem& item)
{
    m_rowActions.deleteItem(item);
    // The item is wrapped as a row so that the wording matches the remove button's. It is read
    // again after the deletion, so the caller's reference has to stay valid through the call.
    Q_EMIT spoken(PickerSpokenNotices::removed(NavigableRow(item)));
}
void PickerViewModel::togglePin(const ClipboardItem& item) { m_rowActions.togglePin(item); }
void PickerViewModel::pasteAsPlainText(const QString& text) { m_paster.pasteAsPlainText(text); }
// Neither this nor removeSnippet() emits a spoken notice. When a row's button does the removing,
// pressRowButton() has spoken already; m_rowActions was given the other parts and not this model,
// so the press does not come back through here.
void PickerViewModel::removePin(const QUuid& pinId) { m_rowActions.removePin(pinId); }
void PickerViewModel::removeSnippet(const QUuid& snippetId) { m_rowActions.removeSnippet(snippetId); }
void PickerViewModel::saveAsSnippet(const QString& content) { m_rowActions.saveAsSnippet(content); }

void PickerViewModel::openTranslationSettings()
{
    // The callback is optional; without it the request does nothing.
    if (m_callbacks.onOpenTranslationSettings)
        m_callbacks.onOpenTranslationSettings();
}

// --- Editors --------------------------------------------------------------

void PickerViewModel::openSaveSnippetEditor(const QString& content) { m_editors.openSaveSnippetEditor(content); }
QString PickerViewModel::defaultSnippetTitle(const QString& content)
{
    return PickerEditors::defaultSnippetTitle(content);
}
void PickerViewModel::saveNewSnippet(const QString& title, const QString& content,
                                     const std::optional<BoardAccentColor>& color)
{
    m_editors.saveNewSnippet(title, content, color);
}
void PickerViewModel::closeSaveSnippetEditor() { m_editors.closeSaveSnippetEditor(); }
void PickerViewModel::editSnippet(const QUuid& snippetId) { m_editors.editSnippet(snippetId); }
std::optional<QUuid> PickerViewModel::editingSnippetId() const { return m_editors.editingSnippetId(); }
// Hands the editor's outcome back to the caller, unlike saveNewSnippet(), which returns nothing.
PickerEditors::SnippetSave PickerViewModel::saveEditedSnippet(const QString& title, const QString& content,
                                                              const std::optional<BoardAccentColor>& color)
{
    return m_editors.saveEditedSnippet(title, content, color);
}
void PickerViewModel::closeSnippetEditor() { m_editors.closeSnippetEditor(); }
// Also the receiver of the hub's showContentEditor, as openLabelEditor() is of showLabelEditor.
// Their parameters have to stay compatible with those signals, or the connections no longer
// compile.
void PickerViewModel::openContentEditor(const QUuid& itemId, const QString& existingText)
{
    m_editors.openContentEditor(itemId, existingText);
}
void PickerViewModel::saveContent(const QString& text) { m_editors.saveContent(text); }
void PickerViewModel::closeContentEditor() { m_editors.closeContentEditor(); }
void PickerViewModel::dismissDialogs() { m_editors.dismissDialogs(); }
void PickerViewModel::openLabelEditor(const QUuid& itemId, const QString& existingLabel)
{
    m_editors.openLabelEditor(itemId, existingLabel);
}
void PickerViewModel::saveLabel(const QString& text, const std::optional<BoardAccentColor>& color)
{
    m_editors.saveLabel(text, color);
}
void PickerViewModel::closeLabelEditor() { m_editors.closeLabelEditor(); }

// --- Header controls --------------------------------------------------------

void PickerViewModel::cycleAppearance() { m_header.cycleAppearance(); }
// Goes to the class and not to m_header, so it answers for whichever mode is passed in, not just
// the one in force. The symbol and tool tip below work the same way.
AppearanceMode PickerViewModel::nextAppearanceMode(AppearanceMode mode)
{
    return PickerHeaderControls::nextAppearanceMode(mode);
}
AppearanceMode PickerViewModel::appearanceMode() const { return m_header.appearanceMode(); }
QString PickerViewModel::appearanceSymbol(AppearanceMode mode) { return PickerHeaderControls::appearanceSymbol(mode); }
QString PickerViewModel::appearanceToolTip(AppearanceMode mode)
{
    return PickerHeaderControls::appearanceToolTip(mode);
}
bool PickerViewModel::isCapturePaused() const { return m_header.isCapturePaused(); }
// An empty value means that no length was given. Nothing is emitted here: the banners and the
// pause state follow from the manager's captureSnoozeChanged.
void PickerViewModel::pauseCapture(std::optional<int> seconds) { m_header.pauseCapture(seconds); }
void PickerViewModel::resumeCapture() { m_header.resumeCapture(); }
QString PickerViewModel::pauseCountdownText() const { return m_header.pauseCountdownText(); }
QString PickerViewModel::pauseBannerLabel() const { return m_header.pauseBannerLabel(); }
void PickerViewModel::clearRange(ClearRange range) { m_header.clearRange(range); }
QDateTime PickerViewModel::clearRangeStart(ClearRange range) const { return m_header.clearRangeStart(range); }
bool PickerViewModel::canClearRanges() const { return m_header.canClearRanges(); }
// Clearing everything takes two steps: this asks, then confirmClearAll() or cancelClearAll()
// answers. m_header works on this model's own dialog layers and clear notice, which is why
// startShowing() can take both down without going through it.
void PickerViewModel::requestClearAll() { m_header.requestClearAll(); }
void PickerViewModel::confirmClearAll() { m_header.confirmClearAll(); }
void PickerViewModel::cancelClearAll() { m_header.cancelClearAll(); }
void PickerViewModel::undoClear() { m_header.undoClear(); }

// --- Banners ----------------------------------------------------------------

bool PickerViewModel::showsPrivacyBanner() const { return m_banners.showsPrivacyBanner(); }
// bannersChanged also comes for changes that leave the answer as it was, such as any new history
// item, so this is to be asked again each time and compared with what is shown.
bool PickerViewModel::showsSuggestionBanner() const { return m_banners.showsSuggestionBanner(); }
bool PickerViewModel::showsPauseBanner() const { return m_banners.showsPauseBanner(); }
void PickerViewModel::openPrivacySettings() { m_banners.openPrivacySettings(); }
void PickerViewModel::dismissPrivacyBanner() { m_banners.dismissPrivacyBanner(); }
void PickerViewModel::acknowledgeSuggestionBanner() { m_banners.acknowledgeSuggestionBanner(); }

// --- Selection bar ----------------------------------------------------------

bool PickerViewModel::canMergeSelection() const { return m_selection.canMergeSelection(); }
// The chosen ids live in m_list, so it clears them; m_selection holds what is done with them.
void PickerViewModel::deselectAll() { m_list.deselectAll(); }
void PickerViewModel::handOffSelection(SelectionHandOff handOff) { m_selection.handOffSelection(handOff); }
// Counts the items before deleting them, since afterwards the lookups could no longer find them.
// Ids whose item has already left the history add 0: with 4 ids chosen and 1 of them gone, the
// notice says 3. If none is left, the deletion still runs but nothing is spoken.
void PickerViewModel::deleteSelection()
{
    int going = 0;
    for (const QUuid& id : m_list.selectedIds())
        going += m_manager.item(id).has_value();
    m_selection.deleteSelection();
    if (going > 0)
        Q_EMIT spoken(PickerSpokenNotices::removedItems(going));
}

// --- Snippets tab -----------------------------------------------------------

void PickerViewModel::setAddingSnippetInline(bool adding) { m_snippetsTab.setAddingSnippetInline(adding); }
void PickerViewModel::addSnippetInline(const QString& title, const QString& content)
{
    m_snippetsTab.addSnippetInline(title, content);
}
void PickerViewModel::setSnippetColor(const QUuid& snippetId, const std::optional<BoardAccentColor>& color)
{
    m_snippetsTab.setSnippetColor(snippetId, color);
}
// A drag runs from here through snippetDragEntered() for the snippets it passes over to
// dropSnippet() or endSnippetDrag().
void PickerViewModel::beginSnippetDrag(const QUuid& snippetId) { m_snippetsTab.beginSnippetDrag(snippetId); }
void PickerViewModel::snippetDragEntered(const QUuid& snippetId) { m_snippetsTab.snippetDragEntered(snippetId); }
void PickerViewModel::dropSnippet() { m_snippetsTab.dropSnippet(); }
// startShowing() calls this part's endSnippetDrag() without checking for a drag, so ending one
// when none is running has to stay harmless.
void PickerViewModel::endSnippetDrag() { m_snippetsTab.endSnippetDrag(); }

// --- Dragging items out -----------------------------------------------------

QList<ClipboardItem> PickerViewModel::dragItems(const ClipboardItem& item) const
{
    return m_selection.dragItems(item);
}
// Judges the list it is given, so dragItems() is asked first and its result passed in.
bool PickerViewModel::usesMultiItemDrag(const QList<ClipboardItem>& dragItems)
{
    return PickerSelectionHandOffs::usesMultiItemDrag(dragItems);
}
void PickerViewModel::itemDragStarted() { m_selection.itemDragStarted(); }
void PickerViewModel::offerDraggedText(const QString& text) { m_selection.offerDraggedText(text); }

// --- Tools at work and results of actions -----------------------------------

void PickerViewModel::setProcessing(const QUuid& itemId, const std::optional<QString>& label)
{
    m_feedback.setProcessing(itemId, label);
}
// The id may be null: startShowing() passes such a one to the feedback when no item is busy.
void PickerViewModel::processingDone(const QUuid& itemId) { m_feedback.processingDone(itemId); }
void PickerViewModel::confirmAction(const QUuid& itemId) { m_feedback.confirmAction(itemId); }
void PickerViewModel::showActionError(const QString& message) { m_feedback.showActionError(message); }
// This and the setters for the error message and the scroll target take an optional, so an empty
// one can clear what was set. The change is announced by m_feedback and passed on from there.
void PickerViewModel::setActionHighlightId(const std::optional<QUuid>& id) { m_feedback.setActionHighlightId(id); }
void PickerViewModel::setActionErrorMessage(const std::optional<QString>& message)
{
    m_feedback.setActionErrorMessage(message);
}
void PickerViewModel::setOcrScrollTarget(const std::optional<QUuid>& id) { m_feedback.setOcrScrollTarget(id); }
// For callers outside the parts; the editors hold m_feedback themselves and need not come through
// here.
void PickerViewModel::flashSnippetSaved() { m_feedback.flashSnippetSaved(); }

} // namespace quorvane

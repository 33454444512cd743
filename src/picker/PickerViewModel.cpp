#include "picker/PickerViewModel.h"

#include "ui/AppNotifications.h"
#include "boards/ui/BoardsTabModel.h"
#include "picker/PauseCountdown.h"
#include "picker/state/PickerNavState.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardManager.h"
#include "store/PasteboardWriter.h"
#include "store/PerceivedText.h"

#include <algorithm>

namespace quorvane {

namespace {

template <typename T>
const T* findById(const QList<T>& list, const QUuid& id)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const T& value) { return value.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

PickerViewModel::PickerViewModel(ClipboardManager& manager, PickerNavState& navState, Callbacks callbacks,
                                 QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navState(navState)
    , m_callbacks(std::move(callbacks))
{
    connect(&m_navState, &PickerNavState::keyActionTokenChanged, this,
            [this] { QMetaObject::invokeMethod(this, &PickerViewModel::drainKeyActions, Qt::QueuedConnection); });
    connect(&m_navState, &PickerNavState::selectAllTriggerChanged, this, &PickerViewModel::selectAll);
    connect(&m_navState, &PickerNavState::pasteSelectedTriggerChanged, this, &PickerViewModel::pasteSelected);
    connect(&m_navState, &PickerNavState::mergeTriggerChanged, this, &PickerViewModel::mergeSelected);
    connect(&m_navState, &PickerNavState::activeTabChanged, this, &PickerViewModel::contentChanged);
    connect(&m_navState, &PickerNavState::selectedIndexChanged, this, &PickerViewModel::highlightChanged);
    connect(&m_navState, &PickerNavState::isUsingKeyboardChanged, this, &PickerViewModel::highlightChanged);
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &PickerViewModel::contentChanged);
    connect(&m_manager, &ClipboardManager::quickPinsChanged, this, &PickerViewModel::contentChanged);
    connect(&m_manager, &ClipboardManager::pinnedItemsChanged, this, &PickerViewModel::contentChanged);
    // The snippet order follows a setting.
    connect(&m_manager, &ClipboardManager::settingsChanged, this, &PickerViewModel::contentChanged);
    connect(&m_dialogs, &PickerDialogLayers::changed, this, &PickerViewModel::rowsChanged);
    m_snippetSavedTimer.setSingleShot(true);
    connect(&m_snippetSavedTimer, &QTimer::timeout, this, [this] { setSnippetSavedFlash(false); });
    m_actionHighlightTimer.setSingleShot(true);
    connect(&m_actionHighlightTimer, &QTimer::timeout, this, [this] { setActionHighlightId(std::nullopt); });
    m_actionErrorTimer.setSingleShot(true);
    connect(&m_actionErrorTimer, &QTimer::timeout, this, [this] { setActionErrorMessage(std::nullopt); });

    // What the banners show follows the pause, the suggestions and the tab.
    connect(&m_manager, &ClipboardManager::captureSnoozeChanged, this, &PickerViewModel::capturePauseChanged);
    connect(&m_manager, &ClipboardManager::captureSnoozeChanged, this, &PickerViewModel::bannersChanged);
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &PickerViewModel::bannersChanged);
    connect(&m_manager, &ClipboardManager::settingsChanged, this, &PickerViewModel::bannersChanged);
    connect(&m_navState, &PickerNavState::activeTabChanged, this, &PickerViewModel::bannersChanged);
    connectNotifications();
}

void PickerViewModel::connectNotifications()
{
    // The other windows, the item menu and the tools reach this picker
    // here; the connections end with the model, and so with its showing.
    AppNotifications& hub = AppNotifications::shared();
    connect(&hub, &AppNotifications::showLabelEditor, this, &PickerViewModel::openLabelEditor);
    connect(&hub, &AppNotifications::showSnippetSaver, this, [this](const QString& content) {
        if (!content.isEmpty())
            openSaveSnippetEditor(content);
    });
    connect(&hub, &AppNotifications::showContentEditor, this, &PickerViewModel::openContentEditor);
    connect(&hub, &AppNotifications::dismissDialogs, this, &PickerViewModel::dismissDialogs);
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
        if (const std::optional<ClipboardItem> item = m_manager.item(itemId))
            m_callbacks.onRemoveBackground(*item);
    });
}

PickerFeatures PickerViewModel::features() const
{
    PickerFeatures features;
    features.preview = bool(m_callbacks.onPreview);
    features.extractText = bool(m_callbacks.onExtractText);
    features.pickColor = bool(m_callbacks.onPickColor);
    features.removeBackground = bool(m_callbacks.onRemoveBackground);
    features.snippetEditor = m_snippetEditorsAvailable;
    return features;
}

// --- Search and rows ------------------------------------------------------

void PickerViewModel::setBoardsTab(BoardsTabModel* boardsTab)
{
    if (m_boardsTab)
        disconnect(m_boardsTab, nullptr, this, nullptr);
    m_boardsTab = boardsTab;
    if (!boardsTab)
        return;
    boardsTab->setSearchText(m_searchText);
    connect(boardsTab, &BoardsTabModel::contentChanged, this, [this] {
        if (m_navState.activeTab() == PickerTab::boards)
            contentChanged();
    });
    connect(boardsTab, &QObject::destroyed, this, [this] { m_boardsTab = nullptr; });
}

int PickerViewModel::boardsRowCount() const { return m_boardsTab ? m_boardsTab->rowCount() : 0; }

bool PickerViewModel::openBoardsRow(int index) { return m_boardsTab && m_boardsTab->openRow(index); }

void PickerViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_navState.setSelectedIndex(0);
    m_navState.setHoveredId(std::nullopt);
    m_hoveredPinned = false;
    m_navState.setUsingKeyboard(!text.isEmpty());
    if (m_boardsTab)
        m_boardsTab->setSearchText(text);
    // The rows first: whoever hears of the new text finds them filtered.
    contentChanged();
    Q_EMIT searchTextChanged(text);
}

PickerLists PickerViewModel::lists() const
{
    const PickerSearch search(m_searchText, m_locale);
    return PickerLists::withFilteredItems(m_manager.quickPins(), m_historySearch.filtered(m_manager.items(), search),
                                          m_manager.displaySnippets(), search);
}

NavigableRows PickerViewModel::navigableRows() const
{
    return lists().navigableRows(m_navState.activeTab());
}

QString PickerViewModel::navListSignature() const
{
    if (m_navState.activeTab() == PickerTab::boards)
        return rawValue(PickerTab::boards) + QLatin1Char('|') + QString::number(boardsRowCount());
    return lists().navListSignature(m_navState.activeTab());
}

void PickerViewModel::chooseTab(PickerTab tab)
{
    m_navState.setActiveTab(tab);
    setSearchText(QString());
    m_navState.rememberTab();
}

void PickerViewModel::syncVisibleRowCount()
{
    const PickerTab tab = m_navState.activeTab();
    const int n = tab == PickerTab::boards ? boardsRowCount() : lists().navigableRowCount(tab);
    m_navState.setVisibleRowCount(n);
    if (m_navState.selectedIndex() >= n)
        m_navState.setSelectedIndex(std::max(n - 1, 0));
}

void PickerViewModel::appeared()
{
    showInitialTab();
    m_lastSignature = navListSignature();
    syncVisibleRowCount();
}

void PickerViewModel::showInitialTab()
{
    // Asked for once, by whoever opened the picker on a tab of its choice;
    // not remembered as the user's own choice.
    const std::optional<QString> initial = m_manager.pickerInitialTab();
    if (!initial)
        return;
    m_navState.setActiveTab(pickerTabFromRaw(*initial).value_or(PickerTab::clipboard));
    m_manager.setPickerInitialTab(std::nullopt);
}

void PickerViewModel::contentChanged()
{
    const QString signature = navListSignature();
    if (signature != m_lastSignature) {
        m_lastSignature = signature;
        syncVisibleRowCount();
    }
    Q_EMIT rowsChanged();
}

// --- Pointer --------------------------------------------------------------

void PickerViewModel::pointerEnteredRow(int index)
{
    const std::optional<NavigableRow> row = lists().navigableRow(m_navState.activeTab(), index);
    if (!row)
        return;
    m_navState.setHoveredId(row->rowId());
    m_hoveredPinned = row->kind() == NavigableRow::Kind::pin;
    m_navState.setUsingKeyboard(false);
    Q_EMIT highlightChanged();
}

void PickerViewModel::rowMovedUnderPointer(int index)
{
    const std::optional<NavigableRow> row = lists().navigableRow(m_navState.activeTab(), index);
    if (!row)
        return;
    m_navState.setHoveredId(row->rowId());
    Q_EMIT highlightChanged();
}

void PickerViewModel::pointerLeftRows()
{
    m_navState.setHoveredId(std::nullopt);
    m_hoveredPinned = false;
    Q_EMIT highlightChanged();
}

bool PickerViewModel::isKeyboardHighlighted(int navigableIndex) const
{
    return m_navState.isUsingKeyboard() && m_navState.selectedIndex() == navigableIndex && !m_hoveredPinned;
}

// --- Keys -----------------------------------------------------------------

ClipboardItem PickerViewModel::transientTextItem(const QString& text, const QDateTime& now)
{
    ClipboardItem item;
    item.content = text;
    item.preview = ClipboardItem::textPreview(text);
    item.timestamp = now;
    return item;
}

void PickerViewModel::pasteRow(const NavigableRow& row)
{
    if (!m_callbacks.onSelect)
        return;
    if (const ClipboardItem* item = row.item()) {
        m_callbacks.onSelect(*item);
    } else if (const QuickPin* pin = row.pin()) {
        m_callbacks.onSelect(transientTextItem(pin->content, m_manager.clock().now()));
    } else if (const PinnedSnippet* snippet = row.snippet()) {
        const QString content = snippet->content;
        m_manager.recordSnippetUse(snippet->id);
        m_callbacks.onSelect(transientTextItem(content, m_manager.clock().now()));
    }
}

bool PickerViewModel::pasteHovered(const QUuid& id)
{
    // The whole lists, whatever the search shows.
    if (const std::optional<ClipboardItem> item = m_manager.item(id)) {
        pasteRow(NavigableRow(*item));
        return true;
    }
    if (const QuickPin* pin = findById(m_manager.quickPins(), id)) {
        pasteRow(NavigableRow(*pin));
        return true;
    }
    if (const PinnedSnippet* snippet = findById(m_manager.pinnedItems(), id)) {
        pasteRow(NavigableRow(*snippet));
        return true;
    }
    return false;
}

bool PickerViewModel::pasteFirstRowOfTab()
{
    const PickerLists l = lists();
    switch (m_navState.activeTab()) {
    case PickerTab::clipboard:
        // Without a search the pins are passed over: Return pastes the
        // newest history item even below a list of pins.
        if (!m_searchText.isEmpty() && !l.filteredPins.isEmpty()) {
            pasteRow(NavigableRow(l.filteredPins.first()));
            return true;
        }
        if (!l.filteredItems.isEmpty()) {
            pasteRow(l.filteredItems.row(0));
            return true;
        }
        if (!l.searchedSnippets.isEmpty()) {
            pasteRow(NavigableRow(l.searchedSnippets.first()));
            return true;
        }
        return false;
    case PickerTab::snippets:
        if (!l.filteredSnippets.isEmpty()) {
            pasteRow(NavigableRow(l.filteredSnippets.first()));
            return true;
        }
        return false;
    case PickerTab::boards:
        return openBoardsRow(0);
    }
    return false;
}

bool PickerViewModel::pasteDigit(int n)
{
    const int i = n - 1;
    const PickerLists l = lists();
    switch (m_navState.activeTab()) {
    case PickerTab::clipboard:
        // Counts history rows only: 1 is always the first history item.
        if (i >= 0 && i < l.filteredItems.size()) {
            pasteRow(l.filteredItems.row(i));
            return true;
        }
        return false;
    case PickerTab::snippets:
        if (i >= 0 && i < l.filteredSnippets.size()) {
            pasteRow(NavigableRow(l.filteredSnippets.at(i)));
            return true;
        }
        return false;
    case PickerTab::boards:
        return false;
    }
    return false;
}

bool PickerViewModel::handleKeyAction(const PickerKeyAction& action)
{
    switch (action.kind()) {
    case PickerKeyAction::Kind::none:
        return false;
    case PickerKeyAction::Kind::enter:
        // A dialog or the confirmation covers the list: Return belongs to
        // it, never to a row hidden behind it.
        if (m_dialogs.blocksList())
            return false;
        if (m_navState.activeTab() == PickerTab::boards) {
            // The question over the list has the keyboard.
            if (m_boardsTab && m_boardsTab->deleteConfirmBoard())
                return false;
            return openBoardsRow(m_navState.isUsingKeyboard() ? m_navState.selectedIndex() : 0);
        }
        if (const std::optional<QUuid> hovered = m_navState.hoveredId(); hovered && pasteHovered(*hovered))
            return true;
        if (m_navState.isUsingKeyboard())
            return pasteNavigableRow(m_navState.selectedIndex());
        return pasteFirstRowOfTab();
    case PickerKeyAction::Kind::cycleTab:
        chooseTab(nextPickerTab(m_navState.activeTab()));
        m_navState.setSelectedIndex(0);
        syncVisibleRowCount();
        return false;
    case PickerKeyAction::Kind::digit:
        if (m_dialogs.blocksList())
            return false;
        return pasteDigit(action.digitValue());
    }
    return false;
}

bool PickerViewModel::pasteNavigableRow(int index)
{
    const std::optional<NavigableRow> row = lists().navigableRow(m_navState.activeTab(), index);
    if (!row)
        return false;
    pasteRow(*row);
    return true;
}

void PickerViewModel::drainKeyActions()
{
    const PickerKeyActions actions = m_navState.takePendingKeyActions();
    for (const PickerKeyAction& action : actions)
        if (handleKeyAction(action))
            break;
}

// --- Multi-selection ------------------------------------------------------

QList<ClipboardItem> PickerViewModel::selectedItems() const
{
    const HistorySubset shown = lists().filteredItems;
    QList<ClipboardItem> out;
    for (const QUuid& id : m_selectedIds) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const ClipboardItem& i) { return i.id == id; });
        if (it != shown.end())
            out.append(*it);
    }
    return out;
}

void PickerViewModel::toggleSelection(const QUuid& id)
{
    if (!m_selectedIds.removeOne(id))
        m_selectedIds.append(id);
    Q_EMIT selectionChanged();
}

void PickerViewModel::selectAll()
{
    // A dialog over the list has the keyboard; the rows beneath stay as
    // they are.
    if (m_dialogs.blocksList())
        return;
    const HistorySubset shown = lists().filteredItems;
    const bool allSelected = std::all_of(shown.begin(), shown.end(),
                                         [&](const ClipboardItem& item) { return m_selectedIds.contains(item.id); });
    if (allSelected) {
        m_selectedIds.clear();
    } else {
        for (const ClipboardItem& item : shown)
            if (!m_selectedIds.contains(item.id))
                m_selectedIds.append(item.id);
    }
    Q_EMIT selectionChanged();
}

void PickerViewModel::pasteSelected()
{
    if (m_selectedIds.isEmpty() || m_dialogs.blocksList())
        return;
    const QList<ClipboardItem> items = selectedItems();
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
    if (m_callbacks.onPasteMultiple)
        m_callbacks.onPasteMultiple(items);
}

// --- Rows -----------------------------------------------------------------

void PickerViewModel::clickRow(const NavigableRow& row, bool toggle)
{
    if (const ClipboardItem* item = row.item(); item && (toggle || !m_selectedIds.isEmpty())) {
        toggleSelection(item->id);
        return;
    }
    pasteRow(row);
}

QList<RowButton> PickerViewModel::rowButtons(const NavigableRow& row) const
{
    const PickerFeatures f = features();
    switch (row.kind()) {
    case NavigableRow::Kind::item:
        return itemRowButtons(*row.item(), isItemPinned(*row.item()), f);
    case NavigableRow::Kind::pin:
        return pinRowButtons();
    case NavigableRow::Kind::snippet:
        return snippetRowButtons(f);
    }
    return {};
}

ClipboardItemRowState PickerViewModel::itemRowState(const ClipboardItem& item, int position,
                                                    int navigableIndex) const
{
    ClipboardItemRowState state;
    state.index = position;
    state.isKeyboardHighlighted = isKeyboardHighlighted(navigableIndex);
    const int order = selectionOrder(item.id);
    state.isSelected = order > 0;
    state.isMultiSelectMode = !m_selectedIds.isEmpty();
    if (order > 0)
        state.selectionOrder = order;
    state.isPinned = isItemPinned(item);
    const StoreSettings& settings = m_manager.settings();
    state.showCategoryBadge = settings.aiFeaturesEnabled && settings.autoCategorizeEnabled;
    state.showTranslation = settings.aiFeaturesEnabled && settings.translateEnabled;
    state.showTransform = settings.aiFeaturesEnabled && settings.transformEnabled;
    state.isSuggested = m_manager.isSuggestedSnippet(item);
    state.isProcessing = m_processingId == item.id;
    state.processingLabel = m_processingLabel;
    return state;
}

ItemRowModel::OfferedActions PickerViewModel::offeredActions(const NavigableRow& row) const
{
    const QList<RowButton> buttons = rowButtons(row);
    ItemRowModel::OfferedActions offered;
    offered.preview = buttons.contains(RowButton::preview);
    offered.saveSnippet = buttons.contains(RowButton::saveSnippet);
    offered.pastePlain = buttons.contains(RowButton::pastePlain);
    offered.extractText = buttons.contains(RowButton::extractText);
    offered.pickColor = buttons.contains(RowButton::pickColor);
    offered.removeBackground = buttons.contains(RowButton::removeBackground);
    return offered;
}

std::optional<RowButton> PickerViewModel::rowButtonFor(const NavigableRow& row, ItemRowModel::Action action) const
{
    using Action = ItemRowModel::Action;
    std::optional<RowButton> button;
    switch (action) {
    case Action::preview:
        button = RowButton::preview;
        break;
    case Action::pin:
        button = row.item() && isItemPinned(*row.item()) ? RowButton::unpin : RowButton::pin;
        break;
    case Action::saveSnippet:
        button = RowButton::saveSnippet;
        break;
    case Action::pastePlain:
        button = RowButton::pastePlain;
        break;
    case Action::extractText:
        button = RowButton::extractText;
        break;
    case Action::pickColor:
        button = RowButton::pickColor;
        break;
    case Action::removeBackground:
        button = RowButton::removeBackground;
        break;
    case Action::remove:
        button = RowButton::remove;
        break;
    }
    if (button && !rowButtons(row).contains(*button))
        return std::nullopt;
    return button;
}

void PickerViewModel::pressRowButton(const NavigableRow& row, RowButton button)
{
    // Only what the row offers: a stale click on a button that has gone
    // since (its tool was taken away) does nothing.
    if (!rowButtons(row).contains(button))
        return;
    if (const ClipboardItem* item = row.item()) {
        switch (button) {
        case RowButton::pin:
        case RowButton::unpin:
            togglePin(*item);
            break;
        case RowButton::saveSnippet:
            saveAsSnippet(item->content);
            break;
        case RowButton::pastePlain:
            pasteAsPlainText(item->content);
            break;
        case RowButton::preview:
            m_callbacks.onPreview(*item);
            break;
        case RowButton::extractText:
            m_callbacks.onExtractText(*item);
            break;
        case RowButton::pickColor:
            m_callbacks.onPickColor(*item);
            break;
        case RowButton::removeBackground:
            // The row only asks; whoever listens does the work.
            Q_EMIT AppNotifications::shared().removeBackground(item->id);
            break;
        case RowButton::remove:
            deleteItem(*item);
            break;
        case RowButton::edit:
            break;
        }
    } else if (const QuickPin* pin = row.pin()) {
        switch (button) {
        case RowButton::saveSnippet:
            saveAsSnippet(pin->content);
            break;
        case RowButton::pastePlain:
            // A pin holds plain text already.
            pasteRow(row);
            break;
        case RowButton::unpin:
        case RowButton::remove:
            removePin(pin->id);
            break;
        default:
            break;
        }
    } else if (const PinnedSnippet* snippet = row.snippet()) {
        if (button == RowButton::remove)
            removeSnippet(snippet->id);
        else if (button == RowButton::edit)
            editSnippet(snippet->id);
    }
}

void PickerViewModel::openItemMenu(const NavigableRow& row, const QPoint& globalPos)
{
    if (const ClipboardItem* item = row.item()) {
        if (m_callbacks.onItemMenu)
            m_callbacks.onItemMenu(*item, globalPos);
    } else if (const QuickPin* pin = row.pin()) {
        // Never the item menu: its label and edit entries would save
        // nothing, a pin's text being no history item.
        if (m_callbacks.onPinMenu)
            m_callbacks.onPinMenu(transientTextItem(pin->content, m_manager.clock().now()), globalPos);
    }
}

int PickerViewModel::selectionOrder(const QUuid& id) const
{
    return int(m_selectedIds.indexOf(id)) + 1;
}

bool PickerViewModel::isItemPinned(const ClipboardItem& item) const
{
    return item.isText() && m_manager.isPinned(item.content);
}

void PickerViewModel::deleteItem(const ClipboardItem& item)
{
    if (m_selectedIds.removeAll(item.id) > 0)
        Q_EMIT selectionChanged();
    m_manager.remove(item);
}

void PickerViewModel::togglePin(const ClipboardItem& item)
{
    if (!item.isText())
        return;
    // Asked at the moment of the press, so a double click cannot pin twice.
    if (m_manager.isPinned(item.content))
        m_manager.unpinContent(item.content);
    else
        m_manager.pinItem(item.content);
}

void PickerViewModel::pasteAsPlainText(const QString& text)
{
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(transientTextItem(text, m_manager.clock().now()));
}

void PickerViewModel::removePin(const QUuid& pinId)
{
    m_manager.removeQuickPin(pinId);
}

void PickerViewModel::removeSnippet(const QUuid& snippetId)
{
    m_manager.removeSnippet(snippetId);
}

QString PickerViewModel::defaultSnippetTitle(const QString& content)
{
    return PerceivedText::left(content.simplified(), 50);
}

void PickerViewModel::saveAsSnippet(const QString& content)
{
    if (m_snippetEditorsAvailable) {
        openSaveSnippetEditor(content);
        return;
    }
    m_manager.addSnippet(defaultSnippetTitle(content), content, std::nullopt);
    flashSnippetSaved();
}

void PickerViewModel::openSaveSnippetEditor(const QString& content)
{
    m_saveSnippetContent = content;
    // Raises the editor token and tells the keyboard thread a dialog is
    // up before the editor shows, so Escape closes the editor first.
    m_dialogs.openEditor(PickerDialogLayers::Editor::saveSnippet);
}

void PickerViewModel::saveNewSnippet(const QString& title, const QString& content,
                                     const std::optional<BoardAccentColor>& color)
{
    m_manager.addSnippet(title, content, color);
    closeSaveSnippetEditor();
    flashSnippetSaved();
}

void PickerViewModel::closeSaveSnippetEditor()
{
    m_dialogs.closeEditor(PickerDialogLayers::Editor::saveSnippet);
}

void PickerViewModel::editSnippet(const QUuid& snippetId)
{
    const PinnedSnippet* snippet = findById(m_manager.pinnedItems(), snippetId);
    if (!snippet)
        return;
    m_snippetEditing = SnippetEditing{snippet->id, snippet->title, snippet->content, snippet->color};
    m_dialogs.openEditor(PickerDialogLayers::Editor::snippet);
}

std::optional<QUuid> PickerViewModel::editingSnippetId() const
{
    if (!m_snippetEditing)
        return std::nullopt;
    return m_snippetEditing->snippetId;
}

void PickerViewModel::saveEditedSnippet(const QString& title, const QString& content,
                                        const std::optional<BoardAccentColor>& color)
{
    if (m_snippetEditing) {
        const QUuid id = m_snippetEditing->snippetId;
        // A snippet removed meanwhile is not brought back: the store leaves
        // an identifier it does not know alone.
        m_manager.updateSnippet(id, title.isEmpty() ? PerceivedText::left(content, 50) : title, content);
        m_manager.setSnippetColor(id, color);
    }
    closeSnippetEditor();
}

void PickerViewModel::closeSnippetEditor()
{
    m_snippetEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::snippet);
}

void PickerViewModel::openContentEditor(const QUuid& itemId, const QString& existingText)
{
    const std::optional<ClipboardItem> item = m_manager.item(itemId);
    m_contentEditing = ContentEditing{itemId, item ? item->content : existingText};
    m_dialogs.openEditor(PickerDialogLayers::Editor::content);
}

void PickerViewModel::saveContent(const QString& text)
{
    if (m_contentEditing)
        m_manager.updateItemContent(m_contentEditing->itemId, text);
    closeContentEditor();
}

void PickerViewModel::closeContentEditor()
{
    m_contentEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::content);
}

void PickerViewModel::dismissDialogs()
{
    m_labelEditing.reset();
    m_snippetEditing.reset();
    m_contentEditing.reset();
    m_dialogs.closeAllEditors();
}

void PickerViewModel::openLabelEditor(const QUuid& itemId, const QString& existingLabel)
{
    LabelEditing editing{itemId, existingLabel, std::nullopt};
    for (const ClipboardItem& item : m_manager.items()) {
        if (item.id != itemId)
            continue;
        if (item.customLabel)
            editing.initialText = *item.customLabel;
        editing.initialColor = item.customLabelColor;
        break;
    }
    m_labelEditing = editing;
    // A new identity: the editor starts from these values, never from a
    // draft abandoned earlier.
    m_dialogs.openEditor(PickerDialogLayers::Editor::label);
}

void PickerViewModel::saveLabel(const QString& text, const std::optional<BoardAccentColor>& color)
{
    if (m_labelEditing) {
        const QString trimmed = text.trimmed();
        m_manager.setCustomLabel(m_labelEditing->itemId, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed),
                                 color);
    }
    closeLabelEditor();
}

void PickerViewModel::closeLabelEditor()
{
    m_labelEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::label);
}

void PickerViewModel::openTranslationSettings()
{
    if (m_callbacks.onOpenTranslationSettings)
        m_callbacks.onOpenTranslationSettings();
}

// --- Snippets tab -------------------------------------------------------------

void PickerViewModel::setAddingSnippetInline(bool adding)
{
    if (m_addingSnippetInline == adding)
        return;
    m_addingSnippetInline = adding;
    Q_EMIT addingSnippetInlineChanged(adding);
    Q_EMIT rowsChanged();
}

void PickerViewModel::addSnippetInline(const QString& title, const QString& content)
{
    m_manager.addSnippet(title, content, std::nullopt);
    setAddingSnippetInline(false);
}

void PickerViewModel::setSnippetColor(const QUuid& snippetId, const std::optional<BoardAccentColor>& color)
{
    m_manager.setSnippetColor(snippetId, color);
}

// --- Reordering snippets by drag -----------------------------------------------

void PickerViewModel::beginSnippetDrag(const QUuid& snippetId)
{
    if (m_manager.settings().sortSnippetsByUsage)
        m_draggedSnippet.reset();
    else
        m_draggedSnippet = snippetId;
}

void PickerViewModel::snippetDragEntered(const QUuid& snippetId)
{
    if (!m_draggedSnippet || *m_draggedSnippet == snippetId)
        return;
    // Places in the whole library, whatever the search shows.
    const QList<PinnedSnippet>& library = m_manager.pinnedItems();
    const auto at = [&](const QUuid& id) {
        for (int i = 0; i < library.size(); ++i)
            if (library.at(i).id == id)
                return i;
        return -1;
    };
    const int from = at(*m_draggedSnippet);
    const int to = at(snippetId);
    if (from < 0 || to < 0)
        return;
    // The dragged snippet lands where the entered one was; those between
    // move one place towards the gap.
    m_manager.moveSnippets({from}, to > from ? to + 1 : to);
}

void PickerViewModel::dropSnippet()
{
    m_draggedSnippet.reset();
}

void PickerViewModel::endSnippetDrag()
{
    m_draggedSnippet.reset();
}

// --- Dragging items out --------------------------------------------------------

QList<ClipboardItem> PickerViewModel::dragItems(const ClipboardItem& item) const
{
    if (!m_selectedIds.contains(item.id))
        return {};
    return selectedItems();
}

bool PickerViewModel::usesMultiItemDrag(const QList<ClipboardItem>& dragItems)
{
    return dragItems.size() >= 2
        && std::any_of(dragItems.begin(), dragItems.end(),
                       [](const ClipboardItem& item) { return item.isFile || item.isImage; });
}

void PickerViewModel::itemDragStarted()
{
    if (m_selectedIds.isEmpty())
        return;
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
}

void PickerViewModel::offerDraggedText(const QString& text)
{
    const PasteboardPayload payload = PasteboardWriter().payloadFor(transientTextItem(text, m_manager.clock().now()));
    m_manager.writeOwn(payload);
}

// --- Tools at work ------------------------------------------------------------

void PickerViewModel::setProcessing(const QUuid& itemId, const std::optional<QString>& label)
{
    m_processingId = itemId;
    m_processingLabel = label.value_or(ClipboardItemRowState::defaultProcessingLabel());
    Q_EMIT rowsChanged();
}

void PickerViewModel::processingDone(const QUuid& itemId)
{
    // Another tool's spinner, on another item, is not this one's to end; a
    // notice that names no item ends whichever shows.
    if (!itemId.isNull() && m_processingId != itemId)
        return;
    if (!m_processingId)
        return;
    m_processingId.reset();
    m_processingLabel = ClipboardItemRowState::defaultProcessingLabel();
    Q_EMIT rowsChanged();
}

// --- Results of actions -----------------------------------------------------

void PickerViewModel::confirmAction(const QUuid& itemId)
{
    // A tool's result that the search hides would be highlighted where
    // nobody sees it: the search goes, and the new row shows on top.
    if (!m_searchText.isEmpty() && m_navState.activeTab() == PickerTab::clipboard) {
        const std::optional<ClipboardItem> item = m_manager.item(itemId);
        if (item && !PickerLists::itemMatches(*item, PickerSearch(m_searchText, m_locale)))
            setSearchText(QString());
    }
    m_navState.setSelectedIndex(0);
    setOcrScrollTarget(itemId);
    setActionHighlightId(itemId);
    m_actionHighlightTimer.start(m_timings.actionHighlightMs);
}

void PickerViewModel::showActionError(const QString& message)
{
    setActionErrorMessage(message);
    m_actionErrorTimer.start(m_timings.actionErrorMs);
}

void PickerViewModel::setActionHighlightId(const std::optional<QUuid>& id)
{
    if (m_actionHighlightId == id)
        return;
    m_actionHighlightId = id;
    Q_EMIT actionHighlightChanged();
}

void PickerViewModel::setActionErrorMessage(const std::optional<QString>& message)
{
    if (m_actionErrorMessage == message)
        return;
    m_actionErrorMessage = message;
    Q_EMIT actionErrorMessageChanged();
}

void PickerViewModel::setOcrScrollTarget(const std::optional<QUuid>& id)
{
    if (m_ocrScrollTarget == id)
        return;
    m_ocrScrollTarget = id;
    Q_EMIT ocrScrollTargetChanged();
}

void PickerViewModel::flashSnippetSaved()
{
    setSnippetSavedFlash(true);
    m_snippetSavedTimer.start(m_timings.snippetSavedFlashMs);
}

void PickerViewModel::setSnippetSavedFlash(bool shown)
{
    if (m_snippetSavedFlash == shown)
        return;
    m_snippetSavedFlash = shown;
    Q_EMIT snippetSavedFlashChanged(shown);
}

// --- Header controls ---------------------------------------------------------

AppearanceMode PickerViewModel::nextAppearanceMode(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return AppearanceMode::light;
    case AppearanceMode::light:
        return AppearanceMode::dark;
    case AppearanceMode::dark:
        return AppearanceMode::system;
    }
    return AppearanceMode::system;
}

AppearanceMode PickerViewModel::appearanceMode() const
{
    return m_manager.settings().appearanceMode;
}

QString PickerViewModel::appearanceSymbol(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        break;
    case AppearanceMode::light:
        return QStringLiteral("sun.max.fill");
    case AppearanceMode::dark:
        return QStringLiteral("moon.fill");
    }
    return QStringLiteral("circle.lefthalf.filled");
}

QString PickerViewModel::appearanceToolTip(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        break;
    case AppearanceMode::light:
        return QStringLiteral("Theme: Light");
    case AppearanceMode::dark:
        return QStringLiteral("Theme: Dark");
    }
    return QStringLiteral("Theme: System");
}

void PickerViewModel::cycleAppearance()
{
    StoreSettings settings = m_manager.settings();
    settings.appearanceMode = nextAppearanceMode(settings.appearanceMode);
    m_manager.setSettings(settings);
    m_manager.saveSettings();
}

bool PickerViewModel::isCapturePaused() const
{
    return m_manager.isCaptureSnoozed();
}

void PickerViewModel::pauseCapture(std::optional<int> seconds)
{
    m_manager.pauseCapture(seconds ? std::optional<double>(*seconds) : std::nullopt);
}

void PickerViewModel::resumeCapture()
{
    m_manager.resumeCapture();
}

QString PickerViewModel::pauseCountdownText() const
{
    return PauseCountdown::menuText(m_manager.captureSnoozedUntil(), m_manager.clock().now());
}

QString PickerViewModel::pauseBannerLabel() const
{
    return PauseCountdown::bannerText(m_manager.captureSnoozedUntil(), m_manager.clock().now());
}

QDateTime PickerViewModel::clearRangeStart(ClearRange range) const
{
    return quorvane::clearRangeStart(range, m_manager.clock().now());
}

bool PickerViewModel::canClearRanges() const
{
    return !m_manager.items().isEmpty();
}

void PickerViewModel::clearRange(ClearRange range)
{
    const int held = m_manager.clear(clearRangeStart(range));
    if (held >= 1) {
        m_clearToast.showClearUndoToast(held);
        return;
    }
    // An Undo still on offer for an earlier clear stays: "Nothing to
    // clear" in its place would take away the only way back.
    if (m_clearToast.message() && m_clearToast.showsUndo() && !m_manager.clearUndoStash().isEmpty())
        return;
    m_clearToast.showClearToast(QStringLiteral("Nothing to clear"), false);
}

void PickerViewModel::requestClearAll()
{
    m_dialogs.setClearAllConfirmShown(true);
}

void PickerViewModel::confirmClearAll()
{
    const int held = m_manager.clearAllFromPicker();
    m_dialogs.setClearAllConfirmShown(false);
    if (held > 0)
        m_clearToast.showClearUndoToast(held);
}

void PickerViewModel::cancelClearAll()
{
    m_dialogs.setClearAllConfirmShown(false);
}

void PickerViewModel::undoClear()
{
    m_clearToast.hide();
    m_manager.undoLastClear();
}

// --- Banners ------------------------------------------------------------------

bool PickerViewModel::flag(const char* key) const
{
    return m_manager.defaults().boolValue(QString::fromLatin1(key)).value_or(false);
}

void PickerViewModel::setFlag(const char* key)
{
    if (flag(key))
        return;
    m_manager.defaults().set(QString::fromLatin1(key), true);
    Q_EMIT bannersChanged();
}

bool PickerViewModel::showsPrivacyBanner() const
{
    return !flag(privacyBannerSeenKey);
}

bool PickerViewModel::showsSuggestionBanner() const
{
    return !flag(suggestionBannerSeenKey) && m_navState.activeTab() == PickerTab::clipboard
        && m_manager.hasActiveSnippetSuggestion();
}

bool PickerViewModel::showsPauseBanner() const
{
    return m_manager.isCaptureSnoozed();
}

void PickerViewModel::openPrivacySettings()
{
    // The tab first: the settings window that the second request brings up
    // finds it waiting, even when it is made only now.
    Q_EMIT AppNotifications::shared().openSettingsPrivacy();
    if (m_callbacks.onOpenSettings)
        m_callbacks.onOpenSettings();
    setFlag(privacyBannerSeenKey);
}

void PickerViewModel::dismissPrivacyBanner()
{
    setFlag(privacyBannerSeenKey);
}

void PickerViewModel::acknowledgeSuggestionBanner()
{
    setFlag(suggestionBannerSeenKey);
}

// --- Selection bar --------------------------------------------------------------

namespace {

QList<ClipboardItem> textItems(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> texts;
    for (const ClipboardItem& item : items)
        if (item.isText())
            texts.append(item);
    return texts;
}

} // namespace

bool PickerViewModel::canMergeSelection() const
{
    return textItems(selectedItems()).size() >= 2;
}

void PickerViewModel::deselectAll()
{
    if (m_selectedIds.isEmpty())
        return;
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
}

void PickerViewModel::handOffSelection(SelectionHandOff handOff)
{
    // Taken before the selection goes.
    const QList<ClipboardItem> items =
        handOff == SelectionHandOff::merge ? textItems(selectedItems()) : selectedItems();
    deselectAll();
    std::function<void(const QList<ClipboardItem>&)> callback;
    switch (handOff) {
    case SelectionHandOff::merge:
        callback = m_callbacks.onMerge;
        break;
    case SelectionHandOff::queue:
        callback = m_callbacks.onPasteQueue;
        break;
    case SelectionHandOff::makeBoard:
        callback = m_callbacks.onMakeBoard;
        break;
    case SelectionHandOff::paste:
        callback = m_callbacks.onPasteMultiple;
        break;
    }
    if (callback)
        callback(items);
}

void PickerViewModel::deleteSelection()
{
    const QList<QUuid> ids = m_selectedIds;
    deselectAll();
    for (const QUuid& id : ids)
        if (const std::optional<ClipboardItem> item = m_manager.item(id))
            m_manager.remove(*item);
}

void PickerViewModel::mergeSelected()
{
    if (m_selectedIds.isEmpty() || m_dialogs.blocksList())
        return;
    QList<ClipboardItem> texts;
    for (const ClipboardItem& item : selectedItems())
        if (item.isText())
            texts.append(item);
    if (texts.size() < 2)
        return;
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
    if (m_callbacks.onMerge)
        m_callbacks.onMerge(texts);
}

} // namespace quorvane

/*
 * Holds the picker's search text, pinned-hover flag and multi-selection, and works out the visible
 * rows from the manager's data when asked. Search and content changes end in contentChanged(),
 * which recounts the rows only when their signature differs from the last one, then emits
 * rowsChanged(). The active tab, selected index and hovered id live in the shared PickerNavState.
 * After hidden() that work stops until startOver() clears the flag; appeared() then sets the
 * signature and row count afresh.
 */
#include "picker/PickerListState.h"

#include "boards/ui/BoardsTabModel.h"
#include "picker/PickerDialogLayers.h"
#include "picker/state/PickerNavState.h"
#include "store/ClipboardManager.h"

#include <algorithm>

namespace quorvane {

PickerListState::PickerListState(ClipboardManager& manager, PickerNavState& navState,
                                 const PickerDialogLayers& dialogs, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navState(navState)
    , m_dialogs(dialogs)
{
}

void PickerListState::setBoardsTab(BoardsTabModel* boardsTab)
{
    // Without this, the old model's destruction would later null the pointer to its successor, and
    // setting the same model twice would connect it twice.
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

int PickerListState::boardsRowCount() const { return m_boardsTab ? m_boardsTab->rowCount() : 0; }

bool PickerListState::openBoardsRow(int index) { return m_boardsTab && m_boardsTab->openRow(index); }

// --- Search and rows ------------------------------------------------------

void PickerListState::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_navState.setSelectedIndex(0);
    m_navState.setHoveredId(std::nullopt);
    m_hoveredPinned = false;
    // Typed text hands the highlight to the keyboard, on the first row; an emptied search takes it
    // away again.
    m_navState.setUsingKeyboard(!text.isEmpty());
    if (m_boardsTab)
        m_boardsTab->setSearchText(text);
    // The rows first: whoever hears of the new text finds them filtered.
    contentChanged();
    Q_EMIT searchTextChanged(text);
}

PickerLists PickerListState::lists() const
{
    const PickerSearch search(m_searchText, m_locale);
    return m_listsMemo.lists(m_manager.quickPins(), m_manager.items(), m_manager.pinnedItems(),
                             m_manager.settings().sortSnippetsByUsage, search);
}

NavigableRows PickerListState::navigableRows() const
{
    return lists().navigableRows(m_navState.activeTab());
}

QString PickerListState::navListSignature() const
{
    // The row count is enough here, since the signature only decides whether to recount;
    // rowsChanged() goes out either way.
    if (m_navState.activeTab() == PickerTab::boards)
        return rawValue(PickerTab::boards) + QLatin1Char('|') + QString::number(boardsRowCount());
    return lists().navListSignature(m_navState.activeTab());
}

void PickerListState::chooseTab(PickerTab tab)
{
    // The tab comes first, because clearing the search recounts rows for whichever tab is active.
    // If the search is already empty, setSearchText() returns at once and counts nothing.
    m_navState.setActiveTab(tab);
    setSearchText(QString());
    m_navState.rememberTab();
}

void PickerListState::syncVisibleRowCount()
{
    const PickerTab tab = m_navState.activeTab();
    const int n = tab == PickerTab::boards ? boardsRowCount() : lists().navigableRowCount(tab);
    m_navState.setVisibleRowCount(n);
    // Pulls the selection back onto the last row: index 7 with 5 rows left becomes 4. With no rows
    // it becomes 0, not -1.
    if (m_navState.selectedIndex() >= n)
        m_navState.setSelectedIndex(std::max(n - 1, 0));
}

void PickerListState::appeared()
{
    // Must precede the signature and the count, which both depend on the active tab.
    showInitialTab();
    m_lastSignature = navListSignature();
    syncVisibleRowCount();
}

void PickerListState::showInitialTab()
{
    // Asked for once, by whoever opened the picker on a tab of its choice;
    // not remembered as the user's own choice.
    const std::optional<QString> initial = m_manager.pickerInitialTab();
    if (!initial)
        return;
    // An unknown tab name falls back to the clipboard tab.
    m_navState.setActiveTab(pickerTabFromRaw(*initial).value_or(PickerTab::clipboard));
    m_manager.setPickerInitialTab(std::nullopt);
}

void PickerListState::contentChanged()
{
    if (m_hidden) {
        Q_EMIT rowsChanged();
        return;
    }
    const QString signature = navListSignature();
    if (signature != m_lastSignature) {
        m_lastSignature = signature;
        syncVisibleRowCount();
    }
    Q_EMIT rowsChanged();
}

void PickerListState::hidden()
{
    m_hidden = true;
    m_listsMemo.forget();
}

void PickerListState::startOver()
{
    // Cleared before setSearchText(), whose contentChanged() would otherwise take the hidden
    // branch and skip the recount.
    m_hidden = false;
    m_hoveredPinned = false;
    deselectAll();
    setSearchText(QString());
}

// --- Pointer --------------------------------------------------------------

void PickerListState::pointerEnteredRow(int index)
{
    hoverRow(index, true);
}

void PickerListState::rowMovedUnderPointer(int index)
{
    hoverRow(index, false);
}

void PickerListState::hoverRow(int index, bool pointerMoved)
{
    // An index without a row leaves the earlier hover as it was.
    const std::optional<NavigableRow> row = lists().navigableRow(m_navState.activeTab(), index);
    if (!row)
        return;
    m_navState.setHoveredId(row->rowId());
    // Only a pointer that moved takes the highlight from the keyboard.
    if (pointerMoved) {
        // A hovered pin makes isKeyboardHighlighted() false for every row, so a row that merely
        // slid under the pointer must not set this flag.
        m_hoveredPinned = row->kind() == NavigableRow::Kind::pin;
        m_navState.setUsingKeyboard(false);
    }
    Q_EMIT highlightChanged();
}

void PickerListState::pointerLeftRows()
{
    m_navState.setHoveredId(std::nullopt);
    m_hoveredPinned = false;
    Q_EMIT highlightChanged();
}

void PickerListState::highlightForKeys(int index)
{
    // The hover is dropped along with its pin flag, which would otherwise keep row `index` from
    // showing as highlighted.
    m_navState.setHoveredId(std::nullopt);
    m_hoveredPinned = false;
    m_navState.setSelectedIndex(index);
    m_navState.setUsingKeyboard(true);
    Q_EMIT highlightChanged();
}

bool PickerListState::isKeyboardHighlighted(int navigableIndex) const
{
    return m_navState.isUsingKeyboard() && m_navState.selectedIndex() == navigableIndex && !m_hoveredPinned;
}

// --- Multi-selection ------------------------------------------------------

QList<ClipboardItem> PickerListState::selectedItems() const
{
    // Results follow the order of choosing, not the list's. With C, A and B chosen and a search
    // that leaves A and C, this gives C, A; B is skipped but stays selected.
    const HistorySubset shown = lists().filteredItems;
    QList<ClipboardItem> out;
    for (const QUuid& id : m_selectedIds) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const ClipboardItem& i) { return i.id == id; });
        if (it != shown.end())
            out.append(*it);
    }
    return out;
}

void PickerListState::toggleSelection(const QUuid& id)
{
    if (!m_selectedIds.removeOne(id))
        m_selectedIds.append(id);
    Q_EMIT selectionChanged();
}

void PickerListState::selectAll()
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
        // Newly added ids go after those already chosen, whose order numbers therefore stay the
        // same.
        for (const ClipboardItem& item : shown)
            if (!m_selectedIds.contains(item.id))
                m_selectedIds.append(item.id);
    }
    Q_EMIT selectionChanged();
}

int PickerListState::selectionOrder(const QUuid& id) const
{
    // Counts from 1; an id that is not selected gives indexOf() -1 and so 0, which callers test
    // for.
    return int(m_selectedIds.indexOf(id)) + 1;
}

void PickerListState::deselectAll()
{
    if (m_selectedIds.isEmpty())
        return;
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
}

void PickerListState::dropFromSelection(const QUuid& id)
{
    if (m_selectedIds.removeAll(id) > 0)
        Q_EMIT selectionChanged();
}

} // namespace quorvane

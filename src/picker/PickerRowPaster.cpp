/*
 * Turns key actions and hovered rows into pastes by handing a ClipboardItem to the onSelect
 * callback. drainKeyActions feeds the pending actions to handleKeyAction, which picks a row from
 * the active tab's lists and passes it to pasteRow; board rows are opened through the list state
 * instead. A true result means the action found its row and ends the drain, while false lets the
 * next action run. Nothing is cached here: the tab, selection and lists are read afresh for each
 * action.
 */
#include "picker/PickerRowPaster.h"

#include "boards/ui/BoardsTabModel.h"
#include "picker/PickerDialogLayers.h"
#include "picker/PickerListState.h"
#include "picker/state/PickerNavState.h"
#include "store/ClipboardManager.h"

#include <algorithm>

namespace quorvane {

namespace {

// Returns a pointer into `list` itself, so it holds only while that list lives unchanged. With
// duplicate ids the first one wins; an unknown id gives null.
template <typename T>
const T* pasterFindById(const QList<T>& list, const QUuid& id)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const T& value) { return value.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// All five arguments are kept as references and must outlive this object. A callback replaced
// later in `callbacks` is therefore used by the next paste.
PickerRowPaster::PickerRowPaster(ClipboardManager& manager, PickerNavState& navState, PickerListState& list,
                                 const PickerDialogLayers& dialogs, const PickerCallbacks& callbacks)
    : m_manager(manager)
    , m_navState(navState)
    , m_list(list)
    , m_dialogs(dialogs)
    , m_callbacks(callbacks)
{
}

ClipboardItem PickerRowPaster::transientTextItem(const QString& text, const QDateTime& now)
{
    ClipboardItem item;
    item.content = text;
    item.preview = ClipboardItem::textPreview(item.content);
    item.timestamp = now;
    return item;
}

void PickerRowPaster::pasteRow(const NavigableRow& row)
{
    // Leaving before the branches also keeps a snippet's use from being recorded when nothing can
    // be pasted.
    if (!m_callbacks.onSelect)
        return;
    if (const ClipboardItem* item = row.item()) {
        m_callbacks.onSelect(*item);
    } else if (const QuickPin* pin = row.pin()) {
        m_callbacks.onSelect(transientTextItem(pin->content, m_manager.clock().now()));
    } else if (const PinnedSnippet* snippet = row.snippet()) {
        // Copied before the use is recorded, so the pasted text does not depend on what recording
        // does to the snippet behind the pointer.
        const QString content = snippet->content;
        m_manager.recordSnippetUse(snippet->id);
        m_callbacks.onSelect(transientTextItem(content, m_manager.clock().now()));
    }
}

void PickerRowPaster::pasteAsPlainText(const QString& text)
{
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(transientTextItem(text, m_manager.clock().now()));
}

// Looks in the history, then the quick pins, then the snippets. False means the id is in none of
// them, and Return then falls back to the keyboard selection or the first row.
bool PickerRowPaster::pasteHovered(const QUuid& id)
{
    // The whole lists, whatever the search shows.
    if (const std::optional<ClipboardItem> item = m_manager.item(id)) {
        pasteRow(NavigableRow(*item));
        return true;
    }
    if (const QuickPin* pin = pasterFindById(m_manager.quickPins(), id)) {
        pasteRow(NavigableRow(*pin));
        return true;
    }
    if (const PinnedSnippet* snippet = pasterFindById(m_manager.pinnedItems(), id)) {
        pasteRow(NavigableRow(*snippet));
        return true;
    }
    return false;
}

bool PickerRowPaster::pasteFirstRowOfTab()
{
    const PickerLists l = m_list.lists();
    switch (m_navState.activeTab()) {
    case PickerTab::clipboard:
        // Without a search the pins are passed over: Return pastes the
        // newest history item even below a list of pins.
        if (!m_list.searchText().isEmpty() && !l.filteredPins.isEmpty()) {
            pasteRow(NavigableRow(l.filteredPins.first()));
            return true;
        }
        if (!l.filteredItems.isEmpty()) {
            pasteRow(l.filteredItems.row(0));
            return true;
        }
        // Reached only when no history row is shown. Without a search, pins alone do not count, so
        // the result can be false while pins are listed.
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
        return m_list.openBoardsRow(0);
    }
    return false;
}

// `n` counts from 1: digit 3 pastes index 2, and 0 becomes -1, which the range checks refuse.
bool PickerRowPaster::pasteDigit(int n)
{
    const int i = n - 1;
    const PickerLists l = m_list.lists();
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

bool PickerRowPaster::handleKeyAction(const PickerKeyAction& action)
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
            if (m_list.boardsTab() && m_list.boardsTab()->deleteConfirmBoard())
                return false;
            // Without keyboard use the selected index is ignored and the first board row is
            // opened.
            return m_list.openBoardsRow(m_navState.isUsingKeyboard() ? m_navState.selectedIndex() : 0);
        }
        // The hovered row goes before the keyboard selection.
        if (const std::optional<QUuid> hovered = m_navState.hoveredId(); hovered && pasteHovered(*hovered))
            return true;
        // An index with no row gives false here; it does not fall back to the first row.
        if (m_navState.isUsingKeyboard())
            return pasteNavigableRow(m_navState.selectedIndex());
        return pasteFirstRowOfTab();
    case PickerKeyAction::Kind::cycleTab:
        m_list.chooseTab(nextPickerTab(m_navState.activeTab()));
        // The old index counted rows of the tab just left, so selection restarts at the top.
        m_navState.setSelectedIndex(0);
        m_list.syncVisibleRowCount();
        // False although the tab changed, so that a drain goes on: Tab followed by digit 2 pastes
        // from the new tab.
        return false;
    case PickerKeyAction::Kind::digit:
        if (m_dialogs.blocksList())
            return false;
        return pasteDigit(action.digitValue());
    }
    return false;
}

bool PickerRowPaster::pasteNavigableRow(int index)
{
    const std::optional<NavigableRow> row = m_list.lists().navigableRow(m_navState.activeTab(), index);
    if (!row)
        return false;
    pasteRow(*row);
    return true;
}

void PickerRowPaster::drainKeyActions()
{
    const PickerKeyActions actions = m_navState.takePendingKeyActions();
    // Stops at the first action that succeeds, so one drain pastes at most one row; later actions
    // of this batch are not handled.
    for (const PickerKeyAction& action : actions)
        if (handleKeyAction(action))
            break;
}

} // namespace quorvane

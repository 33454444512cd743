/*
 * Joins a picker row to the objects that act on it: the queries build its buttons and look from
 * their current state, and the actions pass the user's choice on to them. Nothing about a single
 * row is kept between calls.
 */
#pragma once

#include "picker/NavigableRow.h"
#include "picker/PickerCallbacks.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "picker/rows/PickerRowButtons.h"

#include <QPoint>
#include <optional>

namespace quorvane {

class ClipboardManager;
class PickerActionFeedback;
class PickerEditors;
class PickerListState;
class PickerRowPaster;

// What a row offers and does: its click, its hover buttons, its menu, and
// the state its row widget shows.
class PickerRowActions {
public:
    PickerRowActions(ClipboardManager& manager, const PickerCallbacks& callbacks, PickerListState& list,
                     PickerRowPaster& paster, PickerEditors& editors, PickerActionFeedback& feedback);

    PickerFeatures features() const;
    // While this is false, snippet rows have no edit button and saveAsSnippet stores the text
    // directly.
    void setSnippetEditorsAvailable(bool available) { m_snippetEditorsAvailable = available; }

    // `toggle` asks for selecting instead of pasting, and has an effect on history items only.
    void clickRow(const NavigableRow& row, bool toggle);
    QList<RowButton> rowButtons(const NavigableRow& row) const;
    void pressRowButton(const NavigableRow& row, RowButton button);
    // `position` becomes the index the row shows, while `navigableIndex` is compared with the
    // keyboard's highlight.
    ClipboardItemRowState itemRowState(const ClipboardItem& item, int position, int navigableIndex) const;
    void openItemMenu(const NavigableRow& row, const QPoint& globalPos);
    bool isItemPinned(const ClipboardItem& item) const;

    void deleteItem(const ClipboardItem& item);
    void togglePin(const ClipboardItem& item);
    void removePin(const QUuid& pinId);
    void removeSnippet(const QUuid& snippetId);
    void saveAsSnippet(const QString& content);

private:
    ClipboardManager& m_manager;
    // Not a copy: callbacks changed by their owner take effect here at the next call.
    const PickerCallbacks& m_callbacks;
    PickerListState& m_list;
    PickerRowPaster& m_paster;
    PickerEditors& m_editors;
    PickerActionFeedback& m_feedback;
    bool m_snippetEditorsAvailable = false;
};

} // namespace quorvane

#pragma once

#include "picker/NavigableRow.h"
#include "picker/PickerCallbacks.h"
#include "picker/state/PickerKeyAction.h"

#include <QDateTime>

namespace quorvane {

class ClipboardManager;
class PickerDialogLayers;
class PickerListState;
class PickerNavState;

// Pastes the picker's rows: the one the keys ask for (Return, a digit, Tab
// between tabs), or the one the pointer pressed.
class PickerRowPaster {
public:
    PickerRowPaster(ClipboardManager& manager, PickerNavState& navState, PickerListState& list,
                    const PickerDialogLayers& dialogs, const PickerCallbacks& callbacks);

    // The item pasted for a quick pin or a snippet: its text and nothing
    // else, never put into the history.
    static ClipboardItem transientTextItem(const QString& text, const QDateTime& now);

    void pasteRow(const NavigableRow& row);
    void pasteAsPlainText(const QString& text);
    bool handleKeyAction(const PickerKeyAction& action);
    bool pasteNavigableRow(int index);
    void drainKeyActions();

private:
    bool pasteHovered(const QUuid& id);
    bool pasteFirstRowOfTab();
    bool pasteDigit(int n);

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    PickerListState& m_list;
    const PickerDialogLayers& m_dialogs;
    const PickerCallbacks& m_callbacks;
};

} // namespace quorvane

#pragma once

#include "picker/PickerCallbacks.h"

namespace quorvane {

class ClipboardManager;
class PickerDialogLayers;
class PickerListState;

// Where the multi-selection goes: pasted, merged, queued, made a board,
// deleted, or dragged out of the picker.
class PickerSelectionHandOffs {
public:
    enum class HandOff { merge, queue, makeBoard, paste };

    PickerSelectionHandOffs(ClipboardManager& manager, PickerListState& list, const PickerDialogLayers& dialogs,
                            const PickerCallbacks& callbacks);

    // The keys' paste and merge of the selection.
    void pasteSelected();
    void mergeSelected();

    // --- Selection bar ---
    bool canMergeSelection() const;
    void handOffSelection(HandOff handOff);
    void deleteSelection();

    // --- Dragging items out ---
    QList<ClipboardItem> dragItems(const ClipboardItem& item) const;
    static bool usesMultiItemDrag(const QList<ClipboardItem>& dragItems);
    void itemDragStarted();
    void offerDraggedText(const QString& text);

private:
    ClipboardManager& m_manager;
    PickerListState& m_list;
    const PickerDialogLayers& m_dialogs;
    const PickerCallbacks& m_callbacks;
};

} // namespace quorvane

/*
 * Hands the selected items to the picker's callbacks, or removes them from the manager. The paths
 * that end the selection share one order: copy what is needed, deselect, then act, since after
 * deselecting there is nothing left to read. The keys' methods check first whether they may run,
 * while those of the selection bar act at once.
 */
#include "picker/PickerSelectionHandOffs.h"

#include "picker/PickerDialogLayers.h"
#include "picker/PickerListState.h"
#include "picker/PickerRowPaster.h"
#include "store/ClipboardManager.h"
#include "store/PasteboardWriter.h"

namespace quorvane {

namespace {

// Keeps the order of the selection, so merged texts follow one another as they were selected in
// `items`.
QList<ClipboardItem> handOffTextItems(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> texts;
    for (const ClipboardItem& item : items)
        if (item.isText())
            texts.append(item);
    return texts;
}

} // namespace

PickerSelectionHandOffs::PickerSelectionHandOffs(ClipboardManager& manager, PickerListState& list,
                                                 const PickerDialogLayers& dialogs, const PickerCallbacks& callbacks)
    : m_manager(manager)
    , m_list(list)
    , m_dialogs(dialogs)
    , m_callbacks(callbacks)
{
}

// With nothing selected, or a dialog blocking the list, the key does nothing and the selection
// stays.
void PickerSelectionHandOffs::pasteSelected()
{
    if (m_list.selectedIds().isEmpty() || m_dialogs.blocksList())
        return;
    const QList<ClipboardItem> items = m_list.selectedItems();
    m_list.deselectAll();
    // An unset callback is skipped, as calling an empty std::function throws; the selection is
    // gone by then all the same.
    if (m_callbacks.onPasteMultiple)
        m_callbacks.onPasteMultiple(items);
}

void PickerSelectionHandOffs::mergeSelected()
{
    if (m_list.selectedIds().isEmpty() || m_dialogs.blocksList())
        return;
    const QList<ClipboardItem> texts = handOffTextItems(m_list.selectedItems());
    // Checked before deselecting: one text among three pictures leaves the selection as it was.
    if (texts.size() < 2)
        return;
    m_list.deselectAll();
    if (m_callbacks.onMerge)
        m_callbacks.onMerge(texts);
}

// --- Selection bar --------------------------------------------------------------

bool PickerSelectionHandOffs::canMergeSelection() const
{
    return handOffTextItems(m_list.selectedItems()).size() >= 2;
}

// Checks neither for an empty selection nor for the two texts a merge needs: the caller offers the
// action only when it applies.
void PickerSelectionHandOffs::handOffSelection(HandOff handOff)
{
    // Taken before the selection goes.
    const QList<ClipboardItem> items =
        handOff == HandOff::merge ? handOffTextItems(m_list.selectedItems()) : m_list.selectedItems();
    m_list.deselectAll();
    const std::function<void(const QList<ClipboardItem>&)>& callback =
        handOff == HandOff::merge       ? m_callbacks.onMerge
        : handOff == HandOff::queue     ? m_callbacks.onPasteQueue
        : handOff == HandOff::makeBoard ? m_callbacks.onMakeBoard
                                        : m_callbacks.onPasteMultiple;
    if (callback)
        callback(items);
}

// Works from a copy of the ids, and looks each one up as its turn comes, so an id the manager no
// longer has is passed over.
void PickerSelectionHandOffs::deleteSelection()
{
    const QList<QUuid> ids = m_list.selectedIds();
    m_list.deselectAll();
    for (const QUuid& id : ids)
        if (const std::optional<ClipboardItem> item = m_manager.item(id))
            m_manager.remove(*item);
}

// --- Dragging items out --------------------------------------------------------

QList<ClipboardItem> PickerSelectionHandOffs::dragItems(const ClipboardItem& item) const
{
    // Dragging an item outside the selection gives an empty list, which usesMultiItemDrag answers
    // with false.
    if (!m_list.selectedIds().contains(item.id))
        return {};
    return m_list.selectedItems();
}

bool PickerSelectionHandOffs::usesMultiItemDrag(const QList<ClipboardItem>& dragItems)
{
    // Texts alone too: their joined text is what the clipboard is given.
    return dragItems.size() >= 2;
}

void PickerSelectionHandOffs::itemDragStarted()
{
    // dragItems must be called before this, as it reads the selection that ends here.
    m_list.deselectAll();
}

void PickerSelectionHandOffs::offerDraggedText(const QString& text)
{
    // The text becomes a temporary item, stamped by the manager's clock, so that it goes through
    // the same payload writer as an item.
    const PasteboardPayload payload =
        PasteboardWriter().payloadFor(PickerRowPaster::transientTextItem(text, m_manager.clock().now()));
    m_manager.writeOwn(payload);
}

} // namespace quorvane

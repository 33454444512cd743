/*
 * Supplies the editing and link entries that the menu's picture and link sections append, taken
 * from ToolMenuEntries.
 */
#include "picker/actions/ItemMenuModel.h"

#include "picker/actions/ToolMenuEntries.h"
#include "store/ClipboardItem.h"

namespace quorvane {

QList<ItemMenuEntry> ItemMenuModel::imageEditingEntries(const ClipboardItem& item, const ItemMenuContext&)
{
    // addImageSection() gets here only with a non-null picture.
    QList<ItemMenuEntry> entries = ToolMenuEntries::resizeAndDimensions(item);
    entries.append(ToolMenuEntries::removeBackground());
    return entries;
}

QList<ItemMenuEntry> ItemMenuModel::linkToolEntries(const ClipboardItem&, const ItemMenuContext&)
{
    return {ToolMenuEntries::generateQRCode()};
}

} // namespace quorvane

#include "picker/actions/ItemMenuModel.h"

#include "store/ClipboardItem.h"

namespace quorvane {

// The picture tools that resize, measure and cut out pictures, and make QR
// codes, add their entries here; the menu places them.

QList<ItemMenuEntry> ItemMenuModel::imageEditingEntries(const ClipboardItem&, const ItemMenuContext&)
{
    return {};
}

QList<ItemMenuEntry> ItemMenuModel::linkToolEntries(const ClipboardItem&, const ItemMenuContext&)
{
    return {};
}

} // namespace quorvane

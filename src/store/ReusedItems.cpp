/*
 * Filters items by suggestUseCount into a hash keyed by id, rebuilt whole by reset and adjusted
 * one entry at a time by update and remove.
 */
#include "store/ReusedItems.h"

namespace quorvane {

void ReusedItems::reset(const QList<ClipboardItem>& history)
{
    m_items.clear();
    for (const ClipboardItem& item : history)
        if (item.suggestUseCount > 0)
            m_items.insert(item.id, item);
}

void ReusedItems::update(const ClipboardItem& item)
{
    // insert overwrites the old copy under the same id; a count back at 0 drops it.
    if (item.suggestUseCount > 0)
        m_items.insert(item.id, item);
    else
        m_items.remove(item.id);
}

void ReusedItems::remove(const QUuid& id) { m_items.remove(id); }

} // namespace quorvane

#include "picker/HistorySearchMemo.h"

#include "picker/PickerLists.h"

namespace quorvane {

HistorySubset HistorySearchMemo::filtered(const QList<ClipboardItem>& items, const PickerSearch& search)
{
    // isSharedWith compares storage and length; the memo's own reference
    // keeps that storage from being reused for another list.
    if (m_valid && items.isSharedWith(m_items) && search.query() == m_query && search.locale() == m_locale)
        return m_result;
    m_items = items;
    m_query = search.query();
    m_locale = search.locale();
    m_result = PickerLists::filterItems(items, search);
    m_valid = true;
    return m_result;
}

} // namespace quorvane

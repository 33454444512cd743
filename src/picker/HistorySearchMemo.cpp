#include "picker/HistorySearchMemo.h"

#include "picker/PickerLists.h"

namespace quorvane {

HistorySubset HistorySearchMemo::filtered(const QList<ClipboardItem>& items, const PickerSearch& search)
{
    // Nothing is kept for an empty search, which filters nothing: a memo
    // would share the history with the store and make its next change in
    // place a copy of the whole list.
    if (search.isEmpty()) {
        forget();
        return HistorySubset::all(items);
    }
    // isSharedWith compares storage and length; the memo's own reference
    // keeps that storage from being reused for another list.
    const bool sameList = m_valid && items.isSharedWith(m_items) && search.language() == m_language;
    if (sameList && search.query() == m_query)
        return m_result;
    const bool narrows = sameList && search.foldedQuery().contains(m_foldedQuery);
    m_result = narrows ? PickerLists::filterItems(m_result, search) : PickerLists::filterItems(items, search);
    m_items = items;
    m_query = search.query();
    m_foldedQuery = search.foldedQuery();
    m_language = search.language();
    m_valid = true;
    return m_result;
}

void HistorySearchMemo::forget()
{
    *this = HistorySearchMemo();
}

} // namespace quorvane

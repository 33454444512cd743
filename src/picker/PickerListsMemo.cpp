/*
 * Answers a request for the lists in two steps: pins and snippets are filtered again only if an
 * input differs from the stored one, then the result is put together with the history memo's
 * answer. Inputs and results are stored together, so each comparison is with the inputs that made
 * the kept results.
 */
#include "picker/PickerListsMemo.h"

namespace quorvane {

PickerLists PickerListsMemo::lists(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                                   const QList<PinnedSnippet>& snippets, bool byUsage, const PickerSearch& search)
{
    // As the history's memo: a list that changed is another list, since
    // the memo's own reference keeps its storage from being reused.
    const bool sameSnippets = m_valid && snippets.isSharedWith(m_snippets) && byUsage == m_byUsage;
    if (!sameSnippets)
        m_shownSnippets = byUsage ? inUsageOrder(snippets) : snippets;
    const bool sameLists = sameSnippets && pins.isSharedWith(m_pins) && search.language() == m_language;
    if (!sameLists || search.query() != m_query) {
        // After "cli", the query "clip" filters the last results, while "cl" starts again from the
        // full lists. sameLists is required because the last results came from the stored lists.
        const bool narrows = sameLists && search.foldedQuery().contains(m_foldedQuery);
        m_filteredPins = PickerLists::filterPins(narrows ? m_filteredPins : pins, search, &m_folded);
        m_filteredSnippets =
            PickerLists::filterSnippets(narrows ? m_filteredSnippets : m_shownSnippets, search, &m_folded);
        m_pins = pins;
        m_snippets = snippets;
        m_byUsage = byUsage;
        m_query = search.query();
        m_foldedQuery = search.foldedQuery();
        m_language = search.language();
        m_valid = true;
    }
    PickerLists lists;
    lists.filteredPins = m_filteredPins;
    lists.filteredItems = m_history.filtered(items, search);
    lists.filteredSnippets = m_filteredSnippets;
    if (!search.isEmpty())
        lists.searchedSnippets = m_filteredSnippets;
    return lists;
}

void PickerListsMemo::forget()
{
    m_history.forget();
    // Moved out before the reset, which would drop the folded texts with everything else.
    FoldedTexts folded = std::move(m_folded);
    *this = PickerListsMemo();
    m_folded = std::move(folded);
}

} // namespace quorvane

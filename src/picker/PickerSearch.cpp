#include "picker/PickerSearch.h"

namespace quorvane {

PickerSearch::PickerSearch(const QString& query, const QLocale& locale)
    : m_query(query)
    , m_folding(locale)
    , m_folded(m_folding.fold(query))
    , m_matcher(m_folded)
{
}

bool PickerSearch::containsQuery(const QString& folded) const
{
    // One character: a plain scan is quicker than any skipping.
    if (m_folded.size() == 1)
        return folded.contains(m_folded.front());
    return m_matcher.indexIn(folded) >= 0;
}

const ItemSearchForm* PickerSearch::formOf(const ClipboardItem& item) const
{
    const ItemSearchForm* form = item.searchForm.get();
    return form && form->locale() == locale() ? form : nullptr;
}

bool PickerSearch::matches(const QString& field) const
{
    if (m_query.isEmpty())
        return true;
    return containsQuery(m_folding.fold(field));
}

bool PickerSearch::matches(const ClipboardItem& item, const ItemSearchForm* form, ItemSearchForm::Field field) const
{
    if (m_query.isEmpty())
        return true;
    const QString& text = ItemSearchForm::fieldText(item, field);
    if (text.isEmpty())
        return false;
    if (form)
        if (const QString* folded = form->folded(field, text))
            return containsQuery(*folded);
    return containsQuery(m_folding.fold(text));
}

} // namespace quorvane

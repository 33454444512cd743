#include "picker/PickerSearch.h"

namespace quorvane {

namespace {

// Whether ASCII `text` contains `needle` (ASCII, folded), ignoring the case
// of letters: what a plain contains of the folded forms answers, without
// folding the text.
bool asciiContainsFolded(const QString& text, const QString& needle)
{
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    const QChar* t = text.constData();
    const QChar* q = needle.constData();
    // Setting bit 5 lowers A-Z and leaves a-z alone; it is applied only
    // where the needle has a letter, since it also changes other symbols.
    const auto same = [](char16_t c, char16_t lowerNeedle) {
        return (lowerNeedle >= u'a' && lowerNeedle <= u'z' ? char16_t(c | 0x20) : c) == lowerNeedle;
    };
    const char16_t first = q[0].unicode();
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (!same(t[i].unicode(), first))
            continue;
        qsizetype j = 1;
        while (j < m && same(t[i + j].unicode(), q[j].unicode()))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

PickerSearch::PickerSearch(const QString& query, const QLocale& locale)
    : m_query(query)
    , m_folding(locale)
    , m_folded(m_folding.fold(query))
    , m_asciiFields(m_folding.foldsAsciiPlainly())
    , m_asciiQuery(ItemSearchForm::isAscii(m_folded))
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
    return form && form->language() == m_folding.language() ? form : nullptr;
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
    if (m_asciiFields && ItemSearchForm::isAscii(text))
        return m_asciiQuery && asciiContainsFolded(text, m_folded);
    if (form)
        if (const QString* folded = form->folded(field, text))
            return containsQuery(*folded);
    return containsQuery(m_folding.fold(text));
}

} // namespace quorvane

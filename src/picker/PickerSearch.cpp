#include "picker/PickerSearch.h"

namespace quorvane {

PickerSearch::PickerSearch(const QString& query, const QLocale& locale)
    : m_query(query)
    , m_locale(locale)
    , m_folded(locale.toLower(query))
{
}

bool PickerSearch::matches(const QString& field) const
{
    if (m_query.isEmpty())
        return true;
    // Lower-casing by the locale settles the letters whose case pairs
    // differ between languages; the case-insensitive test then also covers
    // title case and letters the locale leaves alone.
    return m_locale.toLower(field).contains(m_folded, Qt::CaseInsensitive);
}

} // namespace quorvane

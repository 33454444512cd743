#include "boards/BoardItemFilter.h"

namespace quorvane::BoardItemFilter {

namespace {

// Compared in place: a lower-case copy of each text on every keystroke
// would cost as much as the board's texts, megabytes for a pasted log.
bool holdsQuery(const QString& text, const QString& query) { return text.contains(query, Qt::CaseInsensitive); }

} // namespace

QList<IndexedBoardItem> filter(const QList<BoardItem>& items, const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();
    QList<IndexedBoardItem> shown;
    shown.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const BoardItem& item = items.at(i);
        const bool matches = query.isEmpty() || holdsQuery(item.label, query)
                             || (item.type == BoardItemType::text && holdsQuery(item.content, query))
                             || (item.assetFilename && holdsQuery(*item.assetFilename, query))
                             || (item.customLabel && holdsQuery(*item.customLabel, query));
        if (matches)
            shown.append({i, item});
    }
    return shown;
}

bool shouldShowSearch(int itemCount, const QString& searchText) { return itemCount > 4 || !searchText.isEmpty(); }

QString noMatchText(const QString& searchText)
{
    return QStringLiteral("No items match \u201C") + searchText + QStringLiteral("\u201D");
}

} // namespace quorvane::BoardItemFilter

#include "boards/BoardItemFilter.h"

namespace quorvane::BoardItemFilter {

QList<IndexedBoardItem> filter(const QList<BoardItem>& items, const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();
    QList<IndexedBoardItem> shown;
    shown.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const BoardItem& item = items.at(i);
        const bool matches = query.isEmpty() || item.label.toLower().contains(query)
                             || (item.type == BoardItemType::text && item.content.toLower().contains(query))
                             || (item.assetFilename && item.assetFilename->toLower().contains(query))
                             || (item.customLabel && item.customLabel->toLower().contains(query));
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

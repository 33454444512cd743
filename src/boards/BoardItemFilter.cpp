/*
 * Finds which items of a board a search text matches, and helps decide when a search field shows
 * and how large a search is. filter() normalises the text once through query() and hands the
 * result to matches() item by item. searchedCharacters() counts the same fields matches() reads,
 * so a change to one must be made in the other.
 */
#include "boards/BoardItemFilter.h"

namespace quorvane::BoardItemFilter {

namespace {

// Compared in place: a lower-case copy of each text on every keystroke
// would cost as much as the board's texts, megabytes for a pasted log.
bool holdsQuery(const QString& text, const QString& query) { return text.contains(query, Qt::CaseInsensitive); }

} // namespace

QString query(const QString& searchText) { return searchText.trimmed().toLower(); }

bool matches(const BoardItem& item, const QString& query)
{
    return query.isEmpty() || holdsQuery(item.label, query)
           || (item.type == BoardItemType::text && holdsQuery(item.content, query))
           || (item.assetFilename && holdsQuery(*item.assetFilename, query))
           || (item.customLabel && holdsQuery(*item.customLabel, query));
}

QList<int> filter(const QList<BoardItem>& items, const QString& searchText, const std::function<bool()>& cancelled)
{
    const QString q = query(searchText);
    QList<int> shown;
    for (int i = 0; i < items.size(); ++i) {
        // Asked before items 0, 1024, 2048 and so on. A partial list looks like a finished one, so
        // the caller has to remember that it cancelled.
        if (cancelled && i % 1024 == 0 && cancelled())
            break;
        if (matches(items.at(i), q))
            shown.append(i);
    }
    return shown;
}

qsizetype searchedCharacters(const BoardItem& item)
{
    return item.label.size() + (item.customLabel ? item.customLabel->size() : 0)
         + (item.assetFilename ? item.assetFilename->size() : 0)
         + (item.type == BoardItemType::text ? item.content.size() : 0);
}

bool searchesMoreThan(const QList<BoardItem>& items, qsizetype limit)
{
    qsizetype total = 0;
    // With sizes 40, 70 and 500 and a limit of 100, the second item brings 110 and ends the count;
    // a total equal to the limit is not more.
    for (const BoardItem& item : items)
        if ((total += searchedCharacters(item)) > limit)
            return true;
    return false;
}

bool shouldShowSearch(int itemCount, const QString& searchText) { return itemCount > 4 || !searchText.isEmpty(); }

QString noMatchText(const QString& searchText)
{
    return QStringLiteral("No items match \u201C") + searchText + QStringLiteral("\u201D");
}

} // namespace quorvane::BoardItemFilter

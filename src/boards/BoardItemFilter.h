#pragma once

#include "boards/BoardItem.h"

#include <QList>
#include <QString>

namespace quorvane {

// One row the panel's list shows: the item and its position in the whole
// board, which stays its hotkey and paste position while a search hides
// other rows.
struct IndexedBoardItem {
    int index = 0;
    BoardItem item;
};

namespace BoardItemFilter {

// The items that match the search, in board order. The query is trimmed
// and compared without letter case as a plain substring of the label, the
// text of a text item (never an asset item's), the asset's file name and
// the user's label. An empty query keeps every item.
QList<IndexedBoardItem> filter(const QList<BoardItem>& items, const QString& searchText);

// The search field shows once a board has five items, and stays while a
// query (even one of spaces) is typed.
bool shouldShowSearch(int itemCount, const QString& searchText);

// The line shown when a search finds nothing: the query exactly as typed.
QString noMatchText(const QString& searchText);

} // namespace BoardItemFilter

} // namespace quorvane

#pragma once

#include "boards/BoardItem.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

namespace BoardItemFilter {

// What a search text asks for: trimmed and in lower case. Empty keeps
// every item.
QString query(const QString& searchText);

// The item holds the query (from query()), compared without letter case as
// a plain substring of the label, the text of a text item (never an asset
// item's), the asset's file name and the user's label.
bool matches(const BoardItem& item, const QString& query);

// The board positions of the items that match the search, in board order:
// positions, not copies, so that a long board is not copied per key. Each
// position stays its item's hotkey and paste position while a search hides
// other rows. `cancelled` is asked now and then; once it says so the
// search stops and what it found so far is returned.
QList<int> filter(const QList<BoardItem>& items, const QString& searchText,
                  const std::function<bool()>& cancelled = {});

// Whether a search of these items looks through more than `limit`
// characters; the count stops there, so the answer costs at most that
// many items' sizes.
bool searchesMoreThan(const QList<BoardItem>& items, qsizetype limit);
// The characters of an item a search looks through.
qsizetype searchedCharacters(const BoardItem& item);

// The search field shows once a board has five items, and stays while a
// query (even one of spaces) is typed.
bool shouldShowSearch(int itemCount, const QString& searchText);

// The line shown when a search finds nothing: the query exactly as typed.
QString noMatchText(const QString& searchText);

} // namespace BoardItemFilter

} // namespace quorvane

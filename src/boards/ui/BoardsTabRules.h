#pragma once

#include "boards/Board.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace quorvane {

// What the picker's Boards tab lists for one search text: the boards whose
// name matches (pinned boards first), and the items of every board whose
// texts match. Derived afresh from the library whenever asked.
namespace BoardsTabRules {

// At most this many items come back from one search.
inline constexpr int maxItemResults = 50;

// The search text trimmed and lower-cased; empty means no search.
QString query(const QString& searchText);

// Pinned boards first, each group in library order, then only those whose
// name holds the query.
QList<Board> filteredBoards(const QList<Board>& boards, const QString& searchText);

// One item found by the search, with a copy of its board.
struct ItemResult {
    Board board;
    BoardItem item;
    int originalIndex = 0; // the item's place on its board
    // "<BOARD-UUID>-<ITEM-UUID>"
    QString id() const;
};

// The items whose label, text (text items only), asset file name or own
// label holds the query, in library order (pins play no part) and board
// order, stopping at the `limit`-th match. A search whose `stopped` says
// so gives up between items, with what it found so far.
QList<ItemResult> searchItems(const QList<Board>& boards, const QString& searchText, int limit = maxItemResults,
                              const std::function<bool()>& stopped = {});
bool itemMatches(const BoardItem& item, const QString& query);

// The one line an item result shows: a text item's first line with words
// (its leading white space kept), else its label; at most 80 characters.
QString itemPreview(const BoardItem& item);

// "3 items · 2 text, 1 image"; "0 items"; "1 item".
QString boardSubtitle(const Board& board);

// What the tab's content area shows, and where the section headers go.
enum class Content { empty, noMatches, results };
struct Sections {
    Content content = Content::empty;
    bool boardsHeader = false; // "BOARDS" above the boards
    bool itemsHeader = false;  // "ITEMS" above the items
    bool gapBeforeItems = false;
};
Sections sections(bool libraryEmpty, int boardCount, int itemCount);

// "No boards match “text”", the text exactly as typed.
QString noMatchesText(const QString& searchText);
// "Delete “Name”?" and "Deleted “Name”".
QString deleteQuestion(const QString& name);
QString deletedNotice(const QString& name);

// A board translation at work.
struct TranslationProgress {
    QUuid boardId;
    int current = 0;
    int total = 0;
    QString target; // language code
};
// "Translating to French… 3 of 12" for the board being translated, else
// nothing. `languageName` names a code in English.
std::optional<QString> translateProgressLine(const Board& board, const std::optional<TranslationProgress>& progress,
                                             QString (*languageName)(const QString& code));

} // namespace BoardsTabRules

} // namespace quorvane

/*
 * Decides what the tab lists and how it words it, in functions that keep no state between calls:
 * boards and search text come in, and lists, flags or finished strings go out. Boards and items
 * are both matched against the text as query() normalises it, so spaces around it and its case
 * make no difference to either. Only the line for a search without matches quotes the text as it
 * was given.
 */
#include "boards/ui/BoardsTabRules.h"

#include "store/ClipboardItem.h"
#include "store/PerceivedText.h"
#include "store/TextLines.h"

#include <array>

namespace quorvane::BoardsTabRules {

namespace {

// Compared in place: a lower-case copy of every item's text on each key
// typed in the search field would cost as much as the board's texts.
bool holds(const QString& text, const QString& query) { return text.contains(query, Qt::CaseInsensitive); }

// Gives "1 item", "0 items" and "3 items"; a word that is not countable stays as it is, as in "3
// text".
QString plural(int n, const char* word, bool countable = true)
{
    QString out = QString::number(n) + QLatin1Char(' ') + QLatin1String(word);
    if (countable && n != 1)
        out += QLatin1Char('s');
    return out;
}

} // namespace

QString query(const QString& searchText) { return searchText.trimmed().toLower(); }

QList<Board> filteredBoards(const QList<Board>& boards, const QString& searchText)
{
    const QString q = query(searchText);
    QList<Board> out;
    // Two passes put the pinned boards first and keep the library's order within each group: A, B
    // (pinned), C comes out as B, A, C.
    for (const bool pinned : {true, false})
        for (const Board& board : boards)
            if (board.isPinned == pinned && (q.isEmpty() || holds(board.name, q)))
                out.append(board);
    return out;
}

// The board's id in front keeps results from different boards apart.
QString ItemResult::id() const { return uuidText(board.id) + QLatin1Char('-') + uuidText(item.id); }

// Expects a text already put through query(). An empty one matches every item, so callers must
// deal with it first. The content is looked at only for text items; the others are found by their
// label, file name or custom label.
bool itemMatches(const BoardItem& item, const QString& q)
{
    return holds(item.label, q) || (item.type == BoardItemType::text && holds(item.content, q))
        || (item.assetFilename && holds(*item.assetFilename, q)) || (item.customLabel && holds(*item.customLabel, q));
}

QList<ItemResult> searchItems(const QList<Board>& boards, const QString& searchText, int limit,
                              const std::function<bool()>& stopped)
{
    const QString q = query(searchText);
    QList<ItemResult> out;
    if (q.isEmpty())
        return out;
    for (const Board& board : boards) {
        for (int i = 0; i < board.items.size(); ++i) {
            // Asked before each item, so a stop takes effect within a board too. What was found so
            // far is returned just like a full answer, and the caller has to know that it stopped
            // the search.
            if (stopped && stopped())
                return out;
            if (!itemMatches(board.items.at(i), q))
                continue;
            // The position in the board goes along with the copies of board and item.
            out.append({board, board.items.at(i), i});
            if (out.size() >= limit)
                return out;
        }
    }
    return out;
}

QString itemPreview(const BoardItem& item)
{
    if (item.type != BoardItemType::text)
        return item.label;
    constexpr int shown = 80;
    // No more of the line is copied than the preview can take: the line
    // may be a whole pasted log.
    constexpr qsizetype room = (shown + 1) * PerceivedText::maxUnitsPerCharacter;
    std::optional<QString> line;
    // True moves on past a blank line, false ends the walk at the first line with text. That line
    // is kept with its leading spaces, as trimming serves only the test.
    TextLines::forEachLine(item.content, [&](QStringView l) {
        if (TextLines::trimmedSpacesAndTabs(l).isEmpty())
            return true;
        line = l.left(room).toString();
        return false;
    });
    // A text of nothing but blank lines, or an empty one, has no such line and is previewed from
    // its start.
    return PerceivedText::left(line ? *line : item.content, shown);
}

QString boardSubtitle(const Board& board)
{
    // Indexed by the value of the item's type, so the types must be 0 to 3 in the order text,
    // image, file, video. Another type needs a larger array and a part of its own below.
    std::array<int, 4> counts{};
    for (const BoardItem& item : board.items)
        ++counts[static_cast<size_t>(item.type)];
    const int total = int(board.items.size());
    QString out = plural(total, "item");
    // A board of texts alone, or an empty one, shows just the total. Two texts and an image give
    // "3 items · 2 text, 1 image".
    if (counts[1] == 0 && counts[2] == 0 && counts[3] == 0)
        return out;
    QStringList parts;
    if (counts[0])
        parts.append(plural(counts[0], "text", false));
    if (counts[1])
        parts.append(plural(counts[1], "image"));
    if (counts[2])
        parts.append(plural(counts[2], "file"));
    if (counts[3])
        parts.append(plural(counts[3], "video"));
    return out + QStringLiteral(" \u00B7 ") + parts.join(QStringLiteral(", "));
}

// An empty library wins over a search without matches. With results, 2 boards and no items show no
// header, 3 items alone show only theirs, and both together show two headers and the gap.
Sections sections(bool libraryEmpty, int boardCount, int itemCount)
{
    Sections s;
    if (libraryEmpty) {
        s.content = Content::empty;
        return s;
    }
    if (boardCount == 0 && itemCount == 0) {
        s.content = Content::noMatches;
        return s;
    }
    s.content = Content::results;
    s.boardsHeader = boardCount > 0 && itemCount > 0;
    s.itemsHeader = itemCount > 0;
    s.gapBeforeItems = boardCount > 0 && itemCount > 0;
    return s;
}

QString noMatchesText(const QString& searchText)
{
    return QStringLiteral("No boards match \u201C") + searchText + QStringLiteral("\u201D");
}

QString deleteQuestion(const QString& name) { return QStringLiteral("Delete \u201C") + name + QStringLiteral("\u201D?"); }

QString deletedNotice(const QString& name) { return QStringLiteral("Deleted \u201C") + name + QStringLiteral("\u201D"); }

std::optional<QString> translateProgressLine(const Board& board, const std::optional<TranslationProgress>& progress,
                                             QString (*languageName)(const QString& code))
{
    // The translation at work belongs to one board; the rows of the others get no line.
    if (!progress || progress->boardId != board.id)
        return std::nullopt;
    QString line = QStringLiteral("Translating to ") + languageName(progress->target) + QChar(0x2026);
    // The count is added once it has left 0: first "Translating to French…", then "Translating to
    // French… 2 of 5".
    if (progress->current != 0)
        line += QLatin1Char(' ') + QString::number(progress->current) + QStringLiteral(" of ")
              + QString::number(progress->total);
    return line;
}

} // namespace quorvane::BoardsTabRules

// What the picker's Boards tab lists for a search: boards by name with the
// pinned ones first, the items of every board by their texts (at most 50),
// where the section headers go, and the lines a row shows.
#include "boards/ui/BoardsTabRules.h"
#include "store/ClipboardItem.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::BoardsTabRules;

namespace {

// Checks the functions that decide what the Boards tab lists, on small boards built in memory,
// with no model or window. filteredBoards and searchItems both take the library and the typed text
// but differ in order: pinned boards lead the first list, while found items stay in library order.
// sections works from the two counts and whether the library is empty, and the line functions turn
// a board, an item or a translation's progress into the text of a row.
Board board(const QString& name, bool pinned = false, QList<BoardItem> items = {})
{
    Board b;
    b.name = name;
    b.isPinned = pinned;
    b.items = std::move(items);
    return b;
}

// The default label, "note", contains none of the words searched for here, so a match comes from
// the content unless a case gives its own label.
BoardItem text(const QString& content, const QString& label = QStringLiteral("note"))
{
    BoardItem item;
    item.type = BoardItemType::text;
    item.content = content;
    item.label = label;
    return item;
}

// Label, file name and content are set separately, so that a case can put the search word into
// just one of them.
BoardItem asset(BoardItemType type, const QString& label, const QString& file, const QString& content = {})
{
    BoardItem item;
    item.type = type;
    item.label = label;
    item.assetFilename = file;
    item.content = content;
    return item;
}

QStringList names(const QList<Board>& boards)
{
    QStringList out;
    for (const Board& b : boards)
        out << b.name;
    return out;
}

} // namespace

TEST(BoardsTabFilter, PinnedBoardsComeFirstAndEachGroupKeepsTheLibraryOrder)
{
    const QList<Board> library{board("A"), board("B", true), board("C"), board("D", true)};
    EXPECT_EQ(names(filteredBoards(library, QString())), (QStringList{"B", "D", "A", "C"}));
    // Blanks and line breaks alone are no search.
    EXPECT_EQ(names(filteredBoards(library, QStringLiteral(" \n\t "))), (QStringList{"B", "D", "A", "C"}));
}

TEST(BoardsTabFilter, NameMatchIgnoresCaseAndSurroundingBlanksButNotAccents)
{
    const QList<Board> library{board("Inventory"), board("Sales", true), board("INVOICES", true), board("Café")};
    // INVOICES stands after Inventory in the library but comes first here because it is pinned.
    // The blanks and the line break around "inv" are dropped before matching.
    EXPECT_EQ(names(filteredBoards(library, QStringLiteral("  inv\n"))), (QStringList{"INVOICES", "Inventory"}));
    EXPECT_EQ(names(filteredBoards(library, QStringLiteral("SALES"))), (QStringList{"Sales"}));
    EXPECT_TRUE(filteredBoards(library, QStringLiteral("cafe")).isEmpty());
}

TEST(BoardsTabItemSearch, EachSearchableTextOfAnItemCanMatch)
{
    struct Case {
        const char* what;
        BoardItem item;
        bool matches;
    };
    // Neither the content nor the default label has the word, so this item can be found by its own
    // label alone.
    BoardItem labelled = text("plain words");
    labelled.customLabel = QStringLiteral("Invoice draft");
    const Case cases[] = {
        {"text item's content", text("Send the INVOICE today"), true},
        {"item label", text("nothing here", QStringLiteral("Invoices")), true},
        {"own label", labelled, true},
        {"asset file name, any case", asset(BoardItemType::file, "Report", "invoice-2024.pdf"), true},
        {"image content is never searched", asset(BoardItemType::image, "Photo", "a.png", "invoice"), false},
        {"video content is never searched", asset(BoardItemType::video, "Clip", "b.mov", "invoice"), false},
        {"board name plays no part", text("unrelated"), false},
    };
    for (const Case& c : cases) {
        // The board's name contains the search word in every case. The rows that expect no result
        // would fail if the name were searched too.
        const QList<Board> library{board("Invoices board", false, {c.item})};
        EXPECT_EQ(searchItems(library, QStringLiteral("INVOICE")).size(), c.matches ? 1 : 0) << c.what;
    }
}

TEST(BoardsTabItemSearch, StopsAtFiftyInLibraryOrderEvenWhenAPinnedBoardIsListedFirst)
{
    QList<BoardItem> first, second, third;
    for (int i = 0; i < 30; ++i)
        first.append(text(QStringLiteral("inv first %1").arg(i)));
    // Every second text matches, which gives 30 hits out of 60. With the 30 before and the one
    // after there are 61, so the cap of 50 falls inside this board.
    for (int i = 0; i < 60; ++i)
        second.append(text(i % 2 ? QStringLiteral("other") : QStringLiteral("inv second %1").arg(i)));
    third.append(text("inv third"));
    const QList<Board> library{board("One", false, first), board("Two", false, second), board("Three", true, third)};

    const QList<ItemResult> results = searchItems(library, QStringLiteral("inv"));
    ASSERT_EQ(results.size(), maxItemResults);
    EXPECT_EQ(results.first().board.name, "One");
    EXPECT_EQ(results.at(29).item.content, "inv first 29");
    EXPECT_EQ(results.at(30).board.name, "Two");
    EXPECT_EQ(results.at(30).originalIndex, 0);
    EXPECT_EQ(results.at(31).originalIndex, 2); // its place on the board, not among the results
    // Result 31 is the second hit on board Two. The item at index 1 is "other", so the hit is the
    // one at index 2. In the same way the 50th result is the 20th hit there, at index 38.
    EXPECT_EQ(results.last().item.content, "inv second 38");
    // The pinned board, last in the library, is past the cap.
    for (const ItemResult& r : results)
        EXPECT_NE(r.board.name, "Three");
    // Blanks alone find no items, whereas filteredBoards answers the same text with all the
    // boards.
    EXPECT_TRUE(searchItems(library, QStringLiteral("  ")).isEmpty());
}

TEST(BoardsTabItemSearch, ResultIdJoinsBoardAndItemIds)
{
    const Board b = board("B", false, {text("x")});
    // The index isn't part of the id, so an item that moves on its board keeps the same result id.
    const ItemResult r{b, b.items.first(), 0};
    EXPECT_EQ(r.id(), uuidText(b.id) + "-" + uuidText(b.items.first().id));
}

TEST(BoardsTabSections, HeadersShowOnlyWhenBoardsAndItemsAreBothListed)
{
    struct Case {
        bool empty;
        int boards, items;
        Content content;
        bool boardsHeader, itemsHeader, gap;
    };
    // An empty library is decided first, whatever the counts. Items get their header even when no
    // board matches; the boards' header and the gap need both lists, and boards alone show neither
    // header.
    const Case cases[] = {
        {true, 0, 0, Content::empty, false, false, false},
        {true, 0, 5, Content::empty, false, false, false}, // an empty library whatever the search
        {false, 0, 0, Content::noMatches, false, false, false},
        {false, 3, 0, Content::results, false, false, false},
        {false, 0, 4, Content::results, false, true, false},
        {false, 2, 4, Content::results, true, true, true},
    };
    for (const Case& c : cases) {
        const Sections s = sections(c.empty, c.boards, c.items);
        EXPECT_EQ(s.content, c.content) << c.boards << "/" << c.items;
        EXPECT_EQ(s.boardsHeader, c.boardsHeader) << c.boards << "/" << c.items;
        EXPECT_EQ(s.itemsHeader, c.itemsHeader) << c.boards << "/" << c.items;
        EXPECT_EQ(s.gapBeforeItems, c.gap) << c.boards << "/" << c.items;
    }
    // The text is quoted as typed, with its blanks, although matching ignores them.
    EXPECT_EQ(noMatchesText(QStringLiteral(" zz ")), QStringLiteral("No boards match \u201C zz \u201D"));
}

TEST(BoardsTabLines, SubtitleCountsItemsAndBreaksOutOtherKinds)
{
    const auto of = [](std::initializer_list<BoardItemType> types) {
        Board b;
        for (BoardItemType t : types)
            b.items.append(asset(t, "x", "x.bin"));
        return boardSubtitle(b);
    };
    using T = BoardItemType;
    EXPECT_EQ(of({}), "0 items");
    EXPECT_EQ(of({T::text}), "1 item");
    EXPECT_EQ(of({T::text, T::text, T::text}), "3 items");
    // Text items alone give just the total. As soon as another kind is present, each kind that
    // occurs is listed; "text" has no plural form, and a kind with no items is left out, as the
    // next line shows.
    EXPECT_EQ(of({T::text, T::text, T::image}), QStringLiteral("3 items \u00B7 2 text, 1 image"));
    EXPECT_EQ(of({T::image, T::image, T::image}), QStringLiteral("3 items \u00B7 3 images"));
    EXPECT_EQ(of({T::image, T::video, T::video, T::video, T::video}), QStringLiteral("5 items \u00B7 1 image, 4 videos"));
    EXPECT_EQ(of({T::file}), QStringLiteral("1 item \u00B7 1 file"));
}

TEST(BoardsTabLines, PreviewIsTheFirstLineWithWordsCutAtEightyCharacters)
{
    // Lines with nothing but blanks are skipped, but the chosen line keeps its own indentation.
    EXPECT_EQ(itemPreview(text("\n  \n\t  indented line\nsecond")), "\t  indented line");
    EXPECT_EQ(itemPreview(text(QString(100, 'x'))), QString(80, 'x'));
    // A first line of megabytes whose characters carry marks: the preview
    // still holds eighty whole characters, their marks with them.
    const QString marked = QStringLiteral("e\u0301\u0302\u0303");
    // Each repeat is one letter with three combining marks, four QChars in all. The result holds
    // 80 repeats, or 320 QChars, so a cut after 80 QChars would leave just 20 letters.
    EXPECT_EQ(itemPreview(text(marked.repeated(300000) + "\nsecond")), marked.repeated(80));
    // With no words on any line the content comes back unchanged.
    EXPECT_EQ(itemPreview(text(" \n ")), " \n ");
    // An item that isn't text shows its label and not its file name.
    EXPECT_EQ(itemPreview(asset(BoardItemType::image, "Logo", "logo.png")), "Logo");
}

TEST(BoardsTabLines, ProgressLineOnlyForTheBoardBeingTranslated)
{
    const Board b = board("B");
    const auto name = [](const QString& code) { return code == "fr" ? QStringLiteral("French") : code.toUpper(); };
    // The plus turns the lambda, which captures nothing, into a plain function pointer.
    static QString (*const names)(const QString&) = +name;
    EXPECT_FALSE(translateProgressLine(b, std::nullopt, names));
    // The progress belongs to another board's id, so this board shows no line.
    EXPECT_FALSE(translateProgressLine(b, TranslationProgress{QUuid::createUuid(), 1, 2, "fr"}, names));
    // At 0 of 12 the count is left out; it appears once an item is done, as in "3 of 12" below.
    EXPECT_EQ(translateProgressLine(b, TranslationProgress{b.id, 0, 12, "fr"}, names),
              QStringLiteral("Translating to French\u2026"));
    EXPECT_EQ(translateProgressLine(b, TranslationProgress{b.id, 3, 12, "xx"}, names),
              QStringLiteral("Translating to XX\u2026 3 of 12"));
}

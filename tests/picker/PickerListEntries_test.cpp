// What each picker tab lists for a search: sections, separators, navigable
// indexes and empty states; and which hover buttons a row offers.
#include "PickerFixture.h"
#include "picker/PickerListEntries.h"
#include "picker/PickerListModel.h"
#include "picker/rows/PickerRowButtons.h"
#include "ui/Theme.h"

#include <QGlyphRun>
#include <QSignalSpy>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The test input lives in the fields below. A test assigns pins, items, snippets and loading, then
// calls a helper that filters them anew, so a change to a field counts from the next call on.
class PickerListEntriesTest : public ::testing::Test, protected PickerStoreFixture {
protected:
    PickerListEntries entries(PickerTab tab, const QString& query = {}, bool adding = false) const
    {
        // The C locale keeps case folding the same on every machine, whatever language the tests
        // run under.
        const PickerLists lists = PickerLists::make(pins, items, snippets, PickerSearch(query, QLocale::c()));
        // The two isEmpty flags come from the unfiltered lists. They are what tells a history with
        // nothing in it from one where the search matched nothing, since the filtered list is
        // empty in both cases.
        return pickerListEntries(tab, lists, items.isEmpty(), snippets.isEmpty(), adding, loading);
    }
    // One word per entry: "header:Pinned 2", "row:text", "sep", "empty:title",
    // "add" (the add button), "form" (the add form).
    static QString word(const PickerListEntry& e)
    {
        // There is no default branch, so a compiler that checks switches over enums can point out
        // a kind added later without a word here.
        switch (e.kind) {
        case PickerListEntry::Kind::pinnedHeader:
        case PickerListEntry::Kind::snippetHeader:
            return QStringLiteral("header:") + PickerListModel::entryText(e);
        case PickerListEntry::Kind::row:
            // Only an entry of kind row may be dereferenced like this; headers, separators and the
            // other kinds carry no row, which is why other tests check e.row first.
            return QStringLiteral("row:") + e.row->displayText();
        case PickerListEntry::Kind::separator:
            return QStringLiteral("sep");
        case PickerListEntry::Kind::emptyState:
            return QStringLiteral("empty:") + emptyStateText(e.emptyState).title;
        case PickerListEntry::Kind::addSnippetButton:
            return QStringLiteral("add");
        case PickerListEntry::Kind::addSnippetForm:
            return QStringLiteral("form");
        }
        return {};
    }
    QStringList outline(PickerTab tab, const QString& query = {}, bool adding = false) const
    {
        // Comparing the whole outline pins down order and count too: an extra separator or a
        // second empty state fails a test just as a wrong text does.
        QStringList out;
        for (const PickerListEntry& e : entries(tab, query, adding))
            out.append(word(e));
        return out;
    }
    // The word of an entry with what the keyboard and the row's look read.
    static QString described(const PickerListEntry& e)
    {
        // Each arg call fills the lowest-numbered marker still in the string, including one that
        // came in with the row's text, so the texts used here must not contain markers such as %1.
        // An entry reads like "row:s0 #0 @0 digit".
        return QStringLiteral("%1 #%2 @%3%4")
            .arg(word(e))
            .arg(e.navigableIndex)
            .arg(e.position)
            .arg(e.showsDigit ? QStringLiteral(" digit") : QString());
    }
    PickerListPlan plan(PickerTab tab, const QString& query = {}, bool adding = false) const
    {
        // These lists are local and gone when the function returns, while the tests go on asking
        // the plan for entries, so a plan must not depend on this object staying alive.
        const PickerLists lists = PickerLists::make(pins, items, snippets, PickerSearch(query, QLocale::c()));
        return PickerListPlan(tab, lists, items.isEmpty(), snippets.isEmpty(), adding, loading);
    }

    QList<QuickPin> pins;
    QList<ClipboardItem> items;
    QList<PinnedSnippet> snippets;
    bool loading = false; // the saved history is still being read
};

TEST_F(PickerListEntriesTest, AnEmptyHistoryUnderPinsSaysNothingWasCopied)
{
    pins = {pin(QStringLiteral("alpha")), pin(QStringLiteral("beta"))};
    // The separator closes the pins section even though no history row follows it, and the
    // header's number is the count of pins listed.
    EXPECT_EQ(outline(PickerTab::clipboard), (QStringList{QStringLiteral("header:Pinned 2"), QStringLiteral("row:alpha"),
                                                          QStringLiteral("row:beta"), QStringLiteral("sep"),
                                                          QStringLiteral("empty:Nothing copied yet")}));
    const PickerListEntry last = entries(PickerTab::clipboard).last();
    EXPECT_EQ(emptyStateText(last.emptyState).detail, QStringLiteral("Copy something with Ctrl+C to get started"));
    // Neither pin contains "zzz", so the header, the rows and their separator all go, and only the
    // empty state is left.
    EXPECT_EQ(outline(PickerTab::clipboard, QStringLiteral("zzz")), QStringList{QStringLiteral("empty:Nothing copied yet")})
        << "with an empty history a search that finds nothing is no reason to say 'No results'";
}

TEST_F(PickerListEntriesTest, ASearchThatFindsNothingInAHistorySaysNoResultsAlone)
{
    // The history has three texts, so it counts as filled; none of them, nor the pin or the
    // snippet, contains "zzz". No header or separator may be left behind by a section without
    // matches.
    items = texts(3);
    pins = {pin(QStringLiteral("alpha"))};
    snippets = {snippet(QStringLiteral("greeting"), QStringLiteral("hello"))};
    EXPECT_EQ(outline(PickerTab::clipboard, QStringLiteral("zzz")), QStringList{QStringLiteral("empty:No results")});
}

TEST_F(PickerListEntriesTest, WhileTheHistoryIsReadALoadingLineStandsInForTheEmptyStates)
{
    struct Case {
        const char* name;
        int copied; // texts copied since start-up, all "item N"
        bool withPin;
        const char* query;
        QStringList expected;
    };
    const QString loadingLine = QStringLiteral("empty:Loading history\u2026");
    // The loading line depends on whether a history row is listed, not on whether something was
    // copied: two copies show without it, but the same two hidden by "zzz" bring it back, since
    // the part still unread could hold a match.
    const QList<Case> cases{
        {"nothing in yet", 0, false, "", {loadingLine}},
        {"a search with nothing in yet", 0, false, "zzz", {loadingLine}},
        {"pins over nothing in yet", 0, true, "",
         {QStringLiteral("header:Pinned 1"), QStringLiteral("row:alpha"), QStringLiteral("sep"), loadingLine}},
        {"copies made meanwhile show alone", 2, false, "",
         {QStringLiteral("row:item 0"), QStringLiteral("row:item 1")}},
        {"a search that misses what is in", 2, false, "zzz", {loadingLine}},
    };
    loading = true;
    for (const Case& c : cases) {
        // Items and pins are both set anew for each case, so that nothing carries over from the
        // one before.
        items = texts(c.copied);
        pins = c.withPin ? QList<QuickPin>{pin(QStringLiteral("alpha"))} : QList<QuickPin>{};
        EXPECT_EQ(outline(PickerTab::clipboard, QString::fromUtf8(c.query)), c.expected) << c.name;
    }
    // The snippets tab does not wait for the history.
    items.clear();
    // The snippets list is empty throughout this test, so the tab holds the add button and then
    // this explanation; last() steps past the button.
    EXPECT_EQ(outline(PickerTab::snippets).last(), QStringLiteral("empty:Save text you reuse often"));
    // Once read, an empty history says so again.
    loading = false;
    // This expects no pin rows because the last case of the table leaves pins empty. A case with a
    // pin added at the end would change this outline.
    EXPECT_EQ(outline(PickerTab::clipboard), QStringList{QStringLiteral("empty:Nothing copied yet")});
}

TEST_F(PickerListEntriesTest, SnippetsShowOnlyWhileSearchingUnderTheirOwnHeader)
{
    items = {text(QStringLiteral("report draft")), text(QStringLiteral("lunch"))};
    snippets = {snippet(QStringLiteral("Report template"), QStringLiteral("Dear team")),
                snippet(QStringLiteral("Sign-off"), QStringLiteral("Best"))};
    EXPECT_EQ(outline(PickerTab::clipboard), (QStringList{QStringLiteral("row:report draft"), QStringLiteral("row:lunch")}));

    // The search ignores case and finds the snippet by its title. The header counts the one
    // snippet that matched, not the two in the library.
    EXPECT_EQ(outline(PickerTab::clipboard, QStringLiteral("report")),
              (QStringList{QStringLiteral("row:report draft"), QStringLiteral("sep"),
                           QStringLiteral("header:From your snippets 1"), QStringLiteral("row:Report template")}));

    // Snippets matching, no history row: no separator before their header.
    pins = {pin(QStringLiteral("team address"))};
    // "team" is found in the snippet's content, "Dear team", while the row still shows its title.
    // The one separator belongs to the pins; the history without matches adds no second one and no
    // empty state.
    EXPECT_EQ(outline(PickerTab::clipboard, QStringLiteral("team")),
              (QStringList{QStringLiteral("header:Pinned 1"), QStringLiteral("row:team address"), QStringLiteral("sep"),
                           QStringLiteral("header:From your snippets 1"), QStringLiteral("row:Report template")}));
    pins.clear();
    EXPECT_EQ(outline(PickerTab::clipboard, QStringLiteral("team")),
              (QStringList{QStringLiteral("header:From your snippets 1"), QStringLiteral("row:Report template")}));
}

TEST_F(PickerListEntriesTest, NavigableIndexesRunAcrossPinsHistoryAndSnippets)
{
    // Every text starts with "x", so the search keeps all seven rows and still brings in the
    // snippets, which this tab lists only during a search.
    pins = {pin(QStringLiteral("x pin 1")), pin(QStringLiteral("x pin 2"))};
    items = {text(QStringLiteral("x item 1")), text(QStringLiteral("x item 2")), text(QStringLiteral("x item 3"))};
    snippets = {snippet(QStringLiteral("x snippet 1"), QString()), snippet(QStringLiteral("x snippet 2"), QString())};

    // The texts are the keys and so must differ. A row that was not listed would read as (0, 0),
    // which none of the expected pairs is, so its absence fails the test.
    QMap<QString, QPair<int, int>> indexes; // text -> (navigable index, position)
    for (const PickerListEntry& e : entries(PickerTab::clipboard, QStringLiteral("x")))
        if (e.row)
            indexes.insert(e.row->displayText(), {e.navigableIndex, e.position});
    EXPECT_EQ(indexes.value(QStringLiteral("x pin 2")), qMakePair(1, 1));
    // Two pins take indexes 0 and 1, so the second item gets 2 + 1 = 3, while its position starts
    // from 0 again within the history. Headers and separators use up no index.
    EXPECT_EQ(indexes.value(QStringLiteral("x item 2")), qMakePair(3, 1));
    EXPECT_EQ(indexes.value(QStringLiteral("x snippet 1")), qMakePair(5, 0));
    // 2 pins + 3 items + 1 earlier snippet = 6.
    EXPECT_EQ(indexes.value(QStringLiteral("x snippet 2")), qMakePair(6, 1));
}

TEST_F(PickerListEntriesTest, TheSnippetsTabNumbersItsFirstNineRowsAndExplainsAnEmptyList)
{
    // Ten snippets, one more than get a digit, so both sides of the limit are tested.
    for (int i = 0; i < 10; ++i)
        snippets.append(snippet(QStringLiteral("s%1").arg(i), QStringLiteral("content %1").arg(i)));
    const PickerListEntries all = entries(PickerTab::snippets);
    // Ten rows and the add button: this tab has no header or separator. The size is asserted
    // because the at() calls below need these entries to exist.
    ASSERT_EQ(all.size(), 11);
    EXPECT_TRUE(all.at(0).showsDigit);
    EXPECT_TRUE(all.at(8).showsDigit);
    EXPECT_FALSE(all.at(9).showsDigit);
    EXPECT_EQ(all.at(10).kind, PickerListEntry::Kind::addSnippetButton) << "the add button comes after every row";
}

TEST_F(PickerListEntriesTest, TheSnippetsTabEndsWithTheAddButtonOrTheFormAndAtMostOneExplanation)
{
    const QList<PinnedSnippet> two = {snippet(QStringLiteral("Greeting"), QStringLiteral("hello")),
                                      snippet(QStringLiteral("Sign-off"), QStringLiteral("best"))};
    const QString match = QStringLiteral("row:Greeting");
    const QString other = QStringLiteral("row:Sign-off");
    const QString noMatch = QStringLiteral("empty:No matching snippets");
    const QString firstUse = QStringLiteral("empty:Save text you reuse often");
    struct Case {
        const char* what;
        bool library;
        const char* query;
        bool adding;
        QStringList expected;
    };
    // Which explanation shows depends on whether the library is empty, not on the query: an empty
    // one gives the first-use text even for "zzz". An open form replaces both the button and the
    // explanation but leaves matching rows in place.
    const Case cases[] = {
        {"rows, then the button", true, "", false, {match, other, QStringLiteral("add")}},
        {"a search that hides every row", true, "zzz", false, {QStringLiteral("add"), noMatch}},
        {"an empty library", false, "", false, {QStringLiteral("add"), firstUse}},
        {"an empty library, whatever is typed", false, "zzz", false, {QStringLiteral("add"), firstUse}},
        {"the open form keeps the rows", true, "greet", true, {match, QStringLiteral("form")}},
        {"the open form takes the no-match block's place", true, "zzz", true, {QStringLiteral("form")}},
        {"the open form takes the first-use block's place", false, "", true, {QStringLiteral("form")}},
    };
    for (const Case& c : cases) {
        snippets = c.library ? two : QList<PinnedSnippet>();
        EXPECT_EQ(outline(PickerTab::snippets, QString::fromLatin1(c.query), c.adding), c.expected) << c.what;
    }
    // Cleared here so that the check below does not lean on which case came last in the table.
    snippets.clear();
    const PickerListEntry block = entries(PickerTab::snippets).last();
    // The hint says "above", which holds only while the add button is listed before this block.
    EXPECT_EQ(emptyStateText(block.emptyState).hint,
              QStringLiteral("Click + Add Snippet above, or right-click any clipboard item \u2192 Save as Snippet."));
}

TEST_F(PickerListEntriesTest, APlanMakesEachEntryAloneAsTheWholeListHasItAndFindsItsRows)
{
    struct Case {
        const char* what;
        PickerTab tab;
        const char* query;
        int pins;
        int items;
        int snippets;
    };
    // With "x" the first case makes 39 entries: a header, 2 pins, a separator, 30 items, a
    // separator, a header and 3 snippets. "No results" makes a single entry, the shortest plan
    // here.
    const Case cases[] = {
        {"pins, history and searched snippets", PickerTab::clipboard, "x", 2, 30, 3},
        {"history alone", PickerTab::clipboard, "", 0, 12, 2},
        {"pins over an empty history", PickerTab::clipboard, "", 1, 0, 0},
        {"no results", PickerTab::clipboard, "zzz", 1, 5, 1},
        {"snippets tab", PickerTab::snippets, "", 0, 3, 11},
        {"snippets tab, none matching", PickerTab::snippets, "zzz", 0, 0, 2},
    };
    for (const Case& c : cases) {
        pins.clear();
        for (int i = 0; i < c.pins; ++i)
            pins.append(pin(QStringLiteral("x pin %1").arg(i)));
        items = texts(c.items, QStringLiteral("x item"));
        snippets.clear();
        for (int i = 0; i < c.snippets; ++i)
            snippets.append(snippet(QStringLiteral("x snippet %1").arg(i), QString()));

        const PickerListPlan made = plan(c.tab, QString::fromLatin1(c.query));
        const PickerListEntries whole = made.entries(0, made.size());
        ASSERT_EQ(whole.size(), made.size()) << c.what;
        // Made in pieces, as a list offers them page by page.
        for (const int split : {1, 3, 7, made.size() - 1}) {
            // Some splits lie past the end of a short plan. With one entry and a split at 3,
            // entries(0, 3) must stop at the plan's size and entries(3, 1) must be empty, or the
            // pieces would not add up to the whole.
            PickerListEntries pieces = made.entries(0, split);
            pieces.append(made.entries(split, made.size()));
            ASSERT_EQ(pieces.size(), whole.size()) << c.what << " split at " << split;
            for (int i = 0; i < whole.size(); ++i)
                EXPECT_EQ(described(pieces.at(i)), described(whole.at(i))) << c.what << " split at " << split;
        }
        QSet<PickerListEntry::Kind> seen;
        for (int i = 0; i < whole.size(); ++i) {
            const PickerListEntry& e = whole.at(i);
            EXPECT_EQ(described(made.entry(i)), described(e)) << c.what << " entry " << i;
            // Checked before the kind is inserted below, so only its first entry is compared. In
            // the first case separators stand at 3 and 34, and rowOfKind must answer 3.
            if (!seen.contains(e.kind))
                EXPECT_EQ(made.rowOfKind(e.kind), i) << c.what << " first of its kind at " << i;
            seen.insert(e.kind);
            if (!e.row)
                continue;
            // This goes from the keyboard's index back to the place in the list. In the first case
            // navigable index 2, the first item, is entry 4, after the header, two pins and the
            // separator.
            EXPECT_EQ(made.rowOfNavigableIndex(e.navigableIndex), i) << c.what;
            EXPECT_EQ(made.rowOfId(e.row->rowId()), i) << c.what;
        }
        EXPECT_EQ(made.rowOfId(QUuid::createUuid()), -1) << c.what;
        // The sum is at least the number of rows listed, and indexes start at 0, so it is always
        // one too high or more: 2 + 30 + 3 = 35, where the last index is 34. Where the search
        // hides rows it lies further out.
        EXPECT_EQ(made.rowOfNavigableIndex(c.pins + c.items + c.snippets), -1) << c.what;
        EXPECT_EQ(made.rowOfNavigableIndex(-1), -1) << c.what;
        // plan() is called without adding, so no case has a form, and asking for a kind the plan
        // lacks must give -1.
        if (!seen.contains(PickerListEntry::Kind::addSnippetForm))
            EXPECT_EQ(made.rowOfKind(PickerListEntry::Kind::addSnippetForm), -1) << c.what;
    }
}

TEST_F(PickerListEntriesTest, TheListModelOffersAPageAtATimeAndFindsRowsNotOfferedYet)
{
    // With no pins and no search there is no header or separator, so an item's place in the
    // history is also its row and its navigable index. The numbers below rely on that.
    items = texts(1000);
    PickerListModel model;
    model.setPlan(plan(PickerTab::clipboard));
    ASSERT_EQ(model.rowCount(), PickerListModel::firstPage);
    EXPECT_TRUE(model.canFetchMore({}));
    // This is the first row past the page offered. The model answers null for it, though the plan
    // has such an entry, so callers must check before they dereference.
    EXPECT_EQ(model.entry(PickerListModel::firstPage), nullptr);
    // The keyboard and a scrolled-to result find any row of the plan.
    EXPECT_EQ(model.rowOfId(items.at(900).id), 900);
    EXPECT_EQ(model.rowOfNavigableIndex(950), 950);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    ASSERT_EQ(inserted.size(), 1);
    // rowsInserted carries the parent, the first row and the last row, the last one included. The
    // new page must therefore start right where the old one ended and finish at rowCount() - 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), PickerListModel::firstPage);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), model.rowCount() - 1);
    EXPECT_GT(model.rowCount(), PickerListModel::firstPage);

    // The argument is a row that must be included, not a count: through row 999 means 1000 rows.
    model.fetchThrough(999);
    ASSERT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(PickerListModel::entryText(*model.entry(999)), QStringLiteral("item 999"));
    EXPECT_EQ(model.entry(999)->navigableIndex, 999);
    model.fetchMore({});
    model.fetchThrough(5000);
    EXPECT_EQ(model.rowCount(), 1000) << "nothing is offered beyond the plan";

    // A new plan (a search typed) starts again with one page.
    model.setPlan(plan(PickerTab::clipboard, QStringLiteral("item")));
    EXPECT_EQ(model.rowCount(), PickerListModel::firstPage);
    // A short list is offered whole.
    model.setPlan(plan(PickerTab::clipboard, QStringLiteral("item 99")));
    // "item 99" is found in item 99 and in items 990 to 999, which makes 11.
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(PickerListEntriesTest, TheBoardsTabIsAViewOfItsOwn)
{
    items = texts(2);
    // There are items, yet this tab yields no entry at all, not even an empty state.
    EXPECT_TRUE(entries(PickerTab::boards).isEmpty());
}

// --- Row buttons ---------------------------------------------------------------

TEST(PickerRowButtons, AButtonShowsOnlyForAToolThatIsThere)
{
    ClipboardItem textItem = ClipboardItem::makeText(QStringLiteral("hello"));
    ClipboardItem image;
    image.isImage = true;
    ClipboardItem file;
    file.isFile = true;
    // Features made without arguments must have every tool off; the shorter lists below rest on
    // that.
    const PickerFeatures none;
    PickerFeatures all;
    all.preview = all.extractText = all.pickColor = all.snippetEditor = true;

    using B = RowButton;
    // The lists are compared in order, so the buttons' sequence is checked too. The second
    // argument only swaps pin for unpin, in the same place.
    EXPECT_EQ(itemRowButtons(textItem, false, none), (QList<B>{B::pin, B::saveSnippet, B::pastePlain, B::remove}));
    EXPECT_EQ(itemRowButtons(textItem, true, none), (QList<B>{B::unpin, B::saveSnippet, B::pastePlain, B::remove}));
    EXPECT_EQ(itemRowButtons(textItem, false, all), (QList<B>{B::preview, B::pin, B::saveSnippet, B::pastePlain, B::remove}));
    EXPECT_EQ(itemRowButtons(image, false, none), QList<B>{B::remove}) << "pictures are never pinned";
    // With every tool present a picture still gets no pin, snippet or plain paste button, and a
    // file, below, gets neither text extraction nor the color picker.
    EXPECT_EQ(itemRowButtons(image, false, all), (QList<B>{B::preview, B::extractText, B::pickColor, B::remove}));
    EXPECT_EQ(itemRowButtons(file, false, all), (QList<B>{B::preview, B::remove}));
    // Takes no features, so a pin's buttons are the same whichever tools are there, and preview is
    // not among them.
    EXPECT_EQ(pinRowButtons(), (QList<B>{B::unpin, B::saveSnippet, B::pastePlain, B::remove}));
    EXPECT_EQ(snippetRowButtons(none), QList<B>{B::remove});
    EXPECT_EQ(snippetRowButtons(all), (QList<B>{B::edit, B::remove}));
}

} // namespace

// Every character of the empty states' texts has a glyph in the fonts the
// picker draws with, so none of them shows as an empty box.
TEST(PickerEmptyStateText, EveryCharacterHasAGlyphInTheInstalledFonts)
{
    // Listed by hand: a new empty state is checked for glyphs only once it is added here.
    const PickerEmptyState states[] = {PickerEmptyState::noResults, PickerEmptyState::nothingCopied,
                                       PickerEmptyState::loadingHistory,
                                       PickerEmptyState::noMatchingSnippets, PickerEmptyState::noSnippetsYet,
                                       PickerEmptyState::noBoardsYet};
    for (const PickerEmptyState state : states) {
        const EmptyStateText text = emptyStateText(state);
        for (const QString& line : {text.title, text.detail, text.hint}) {
            for (const QFont& font : {Theme::font(11), Theme::font(12), Theme::font(15, QFont::DemiBold)}) {
                QTextLayout layout(line, font);
                // glyphRuns() has nothing to return until a line has been laid out, and the loop
                // below would then pass without checking a glyph. No width is set, so the one line
                // takes the whole text.
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                // Qt may draw parts of a line with fallback fonts, each in a run of its own. Index
                // 0 is the glyph a font keeps for characters it lacks, so a 0 means the fallback
                // found none either.
                for (const QGlyphRun& run : layout.glyphRuns())
                    for (const quint32 glyph : run.glyphIndexes())
                        EXPECT_NE(glyph, 0u) << "a character without a glyph in: " << line.toStdString()
                                             << " (" << run.rawFont().familyName().toStdString() << ")";
            }
        }
    }
}

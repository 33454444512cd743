// The memo of the last search's lists: whether it answers from its last
// lists, filters them again or filters the pins and snippets whole, with
// their texts folded once, every answer must be the one fresh filters give.
#include "picker/PickerListsMemo.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

PinnedSnippet snippet(const char* title, const char* content, qint64 uses = 0)
{
    PinnedSnippet s;
    s.id = QUuid::createUuid();
    s.title = QString::fromUtf8(title);
    s.content = QString::fromUtf8(content);
    s.createdAt = QDateTime::currentDateTimeUtc();
    s.useCount = uses;
    return s;
}

QuickPin pin(const char* content)
{
    return QuickPin::make(QString::fromUtf8(content), QDateTime::currentDateTimeUtc());
}

template <typename List>
QList<QUuid> idsOf(const List& list)
{
    QList<QUuid> out;
    for (const auto& entry : list)
        out.append(entry.id);
    return out;
}

// The library and the store as the picker reads them between keystrokes.
struct Library {
    QList<QuickPin> pins{pin("Straße 5"), pin("IRMAK kenarı"), pin("plain ascii STAND")};
    QList<ClipboardItem> items{ClipboardItem::makeText(QStringLiteral("Stand-up notes"))};
    QList<PinnedSnippet> snippets{snippet("Address", "Straße 5, Berlin", 2), snippet("İstanbul", "ofis", 7),
                                  snippet("Sign-off", "Kind regards \u212A", 1), snippet("ſtop", "x")};
    bool byUsage = false;
};

void expectAsFresh(PickerListsMemo& memo, const Library& library, const PickerSearch& search)
{
    const PickerLists kept = memo.lists(library.pins, library.items, library.snippets, library.byUsage, search);
    const PickerLists fresh =
        PickerLists::make(library.pins, library.items,
                          library.byUsage ? inUsageOrder(library.snippets) : library.snippets, search);
    EXPECT_EQ(idsOf(kept.filteredPins), idsOf(fresh.filteredPins));
    EXPECT_EQ(idsOf(kept.filteredItems), idsOf(fresh.filteredItems));
    EXPECT_EQ(idsOf(kept.filteredSnippets), idsOf(fresh.filteredSnippets));
    EXPECT_EQ(idsOf(kept.searchedSnippets), idsOf(fresh.searchedSnippets));
}

struct Step {
    const char* query;
    bool turkish = false;
    // Applied to the library before the query is typed.
    std::function<void(Library&)> change = {};
};

struct TypingCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickerListsMemoTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(PickerListsMemoTyping, AnswersAsFreshFiltersOfTheWholeLists)
{
    Library library;
    PickerListsMemo memo;
    for (const Step& step : GetParam().steps) {
        if (step.change)
            step.change(library);
        const QLocale locale = step.turkish ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale(QLocale::English);
        SCOPED_TRACE(std::string(step.query) + (step.turkish ? " (Turkish)" : ""));
        expectAsFresh(memo, library, PickerSearch(QString::fromUtf8(step.query), locale));
        // Asked again for the same key, as the bar below the list does.
        expectAsFresh(memo, library, PickerSearch(QString::fromUtf8(step.query), locale));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PickerListsMemoTyping,
    ::testing::Values(
        TypingCase{"TypingOnAndTakingBack", {{"s"}, {"st"}, {"str"}, {"stra"}, {"st"}, {""}, {"s"}}},
        TypingCase{"TypingInFrontAndTakingFromTheFront", {{"tan"}, {"stan"}, {"istan"}, {"stan"}, {"an"}}},
        // ſ folds to s, K (Kelvin) to k; Turkish lowers I to dotless ı.
        TypingCase{"FoldedLettersAndLanguages",
                   {{"ſ"}, {"ſt"}, {"k"}, {"i", true}, {"ir", true}, {"ir"}, {"ı", true}, {"İs", true}}},
        // A snippet or pin added, changed or taken between two keystrokes
        // counts though the new query narrows the last.
        TypingCase{"ListsChangingBetweenKeys",
                   {{"re"},
                    {.query = "reg", .change = [](Library& l) { l.snippets.append(snippet("Regular", "text")); }},
                    {.query = "rega", .change = [](Library& l) { l.snippets[2].content = QStringLiteral("gone"); }},
                    {.query = "rega", .change = [](Library& l) { l.snippets[0].title = QStringLiteral("Regatta"); }},
                    {.query = "regat", .change = [](Library& l) { l.pins.prepend(pin("regatta pin")); }},
                    {.query = "regatt", .change = [](Library& l) { l.pins.removeFirst(); }}}},
        // Listed by use, then in manual order again.
        TypingCase{"OrderOfTheSnippets",
                   {{.query = "s", .change = [](Library& l) { l.byUsage = true; }},
                    {"st"},
                    {.query = "st", .change = [](Library& l) { l.snippets[3].useCount = 9; }},
                    {.query = "", .change = [](Library& l) { l.byUsage = false; }}}}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

} // namespace

// The memo of the last search: whether it answers from its last result,
// filters that result again or filters the whole history, every answer must
// be the one a fresh filter of the whole history gives.
#include "picker/HistorySearchMemo.h"

#include "picker/PickerLists.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QList<ClipboardItem> history()
{
    QList<ClipboardItem> items;
    for (const char* text : {"Straße", "STRASSE", "İstanbul", "IRMAK kenarı", "ſtop", "Kelvin \u212A", "first draft",
                             "Stand-up notes"})
        items.append(ClipboardItem::makeText(QString::fromUtf8(text)));
    ClipboardItem picture;
    picture.isImage = true;
    items.append(picture);
    items.append(ClipboardItem::makeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Report.PDF"))));
    return items;
}

QList<QUuid> idsOf(const HistorySubset& subset)
{
    QList<QUuid> out;
    for (const ClipboardItem& item : subset)
        out.append(item.id);
    return out;
}

struct Keystroke {
    const char* query;
    bool turkish = false;
};

struct TypingCase {
    const char* name;
    std::vector<Keystroke> keys;
};

void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

class HistorySearchMemoTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(HistorySearchMemoTyping, AnswersAsAFreshFilterOfTheWholeHistory)
{
    const QList<ClipboardItem> items = history();
    HistorySearchMemo memo;
    for (const Keystroke& key : GetParam().keys) {
        const QLocale locale = key.turkish ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale(QLocale::English);
        const PickerSearch search(QString::fromUtf8(key.query), locale);
        EXPECT_EQ(idsOf(memo.filtered(items, search)), idsOf(PickerLists::filterItems(items, search)))
            << key.query << (key.turkish ? " (Turkish)" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HistorySearchMemoTyping,
    ::testing::Values(
        TypingCase{"TypingOn", {{"s"}, {"st"}, {"str"}, {"stra"}, {"stras"}}},
        TypingCase{"TakingBack", {{"stras"}, {"stra"}, {"st"}, {""}, {"s"}}},
        // A letter typed in front: the new query contains the last one.
        TypingCase{"TypingInFront", {{"tan"}, {"stan"}, {"istan"}}},
        // A letter taken from the front: it no longer does.
        TypingCase{"TakingFromTheFront", {{"stand"}, {"tand"}, {"an"}}},
        // The kind words: "fil" finds the file, "files" nothing of it.
        TypingCase{"KindWords", {{"i"}, {"im"}, {"ima"}, {"fi"}, {"fil"}, {"file"}, {"files"}}},
        // Letters that fold to others: ſ folds to s, K (Kelvin) to k.
        TypingCase{"FoldedLetters", {{"ſ"}, {"ſt"}, {"st"}, {"\u212A"}, {"ke"}}},
        // Another language between two keystrokes: Turkish lowers I to
        // dotless ı, so "i" misses IRMAK there and finds it in English.
        TypingCase{"LanguageChanges", {{"i", true}, {"ir"}, {"irm", true}, {"ı", true}, {"ır", true}, {"ır"}}}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// An item copied between two keystrokes is found by the next one, though
// the new query narrows the last.
TEST(HistorySearchMemo, FiltersAChangedHistoryWhole)
{
    QList<ClipboardItem> items = history();
    HistorySearchMemo memo;
    const QLocale english(QLocale::English);
    EXPECT_EQ(idsOf(memo.filtered(items, PickerSearch(QStringLiteral("not"), english))), QList<QUuid>{items.at(7).id});
    items.prepend(ClipboardItem::makeText(QStringLiteral("Notebook")));
    EXPECT_EQ(idsOf(memo.filtered(items, PickerSearch(QStringLiteral("note"), english))),
              (QList<QUuid>{items.at(0).id, items.at(8).id}));
}

} // namespace

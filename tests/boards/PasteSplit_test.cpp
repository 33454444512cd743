// The split rules of the board's text dialogs and the bands their editor
// tints: one notion of a line for both, so the bands show the items.
#include "boards/PasteSplit.h"

#include <gtest/gtest.h>

using namespace quorvane;
using Mode = PasteSplitMode;
using R = PasteSplit::Range;

namespace {

// One row of the table below: a text, a mode and the items the split must give, in order. An empty
// contents list means the text adds nothing.
struct SplitCase {
    const char* name;
    QString text;
    Mode mode;
    QStringList contents;
};

// GoogleTest finds this by argument-dependent lookup when it prints a row, so a failure shows the
// row's name; without it the struct would be printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitRules : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRules, GiveTheseContents)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(PasteSplit::contents(c.text, c.mode), c.contents);
    // The counts the dialog shows are the numbers the commit adds.
    EXPECT_EQ(PasteSplit::commitCount(c.text, c.mode), c.contents.size());
}

// No name generator is given, so tests are numbered by their place in the table and a row put in
// the middle renumbers those after it. A header is two hashes and a space at the very start of a
// line. The bare header row has that space, so it starts a block, and trimming then leaves only
// "##".
INSTANTIATE_TEST_SUITE_P(
    Table, SplitRules,
    ::testing::Values(
        SplitCase{"empty single", "", Mode::single, {}},
        SplitCase{"empty paragraphs", "", Mode::paragraphs, {}},
        SplitCase{"empty lines", "", Mode::lines, {}},
        SplitCase{"blank single", " \n\t\n ", Mode::single, {}},
        SplitCase{"one line with feeds", "hello\n\n", Mode::paragraphs, {"hello"}},
        SplitCase{"one line lines", "hello\n", Mode::lines, {"hello"}},
        SplitCase{"single keeps inner", "  a\n\n## b \n", Mode::single, {"a\n\n## b"}},
        SplitCase{"two paragraphs", "first\n\nsecond", Mode::paragraphs, {"first", "second"}},
        SplitCase{"block joins lines", "a\nb\n\nc", Mode::paragraphs, {"a\nb", "c"}},
        SplitCase{"headers start blocks", "## One\nbody 1\n## Two\nbody 2", Mode::paragraphs,
                  {"## One\nbody 1", "## Two\nbody 2"}},
        SplitCase{"plain then header", "plain\n## Head\nunder", Mode::paragraphs, {"plain", "## Head\nunder"}},
        SplitCase{"spaces line is blank", "a\n   \nb", Mode::paragraphs, {"a", "b"}},
        SplitCase{"spaces line gives no line", "a\n \t \nb", Mode::lines, {"a", "b"}},
        SplitCase{"indented hashes no header", "a\n  ## b\n##c", Mode::paragraphs, {"a\n  ## b\n##c"}},
        SplitCase{"hash tab no header", "a\n##\tb", Mode::paragraphs, {"a\n##\tb"}},
        SplitCase{"three hashes no header", "a\n### b", Mode::paragraphs, {"a\n### b"}},
        SplitCase{"bare header line", "a\n## ", Mode::paragraphs, {"a", "##"}},
        SplitCase{"lines trimmed", "  one  \n\ttwo\t", Mode::lines, {"one", "two"}},
        // Windows line ends: one line end each, so paragraphs stay blocks.
        SplitCase{"crlf paragraphs", "a\r\nb\r\n\r\nc", Mode::paragraphs, {"a\nb", "c"}},
        SplitCase{"crlf lines", "a\r\nb\r\n\r\nc\r\n", Mode::lines, {"a", "b", "c"}},
        SplitCase{"lone cr paragraphs", "a\rb\r\rc", Mode::paragraphs, {"a\nb", "c"}},
        SplitCase{"unicode separators", QStringLiteral("a\u2028b\u2029\u2029c"), Mode::paragraphs,
                  {"a\nb", "c"}},
        SplitCase{"labels splits like single", "a\n\nb", Mode::labels, {"a\n\nb"}}));

// The dialogs hand texts through normalizedLineEnds() first; the rules then
// see line feeds only.
TEST(PasteSplitLineEnds, CrLfAndLoneCrBecomeLineFeeds)
{
    // After c come a lone line feed and then a CR LF pair, two line ends, so the blank line there
    // survives.
    EXPECT_EQ(PasteSplit::normalizedLineEnds(QStringLiteral("a\r\nb\rc\n\r\nd\r")), QStringLiteral("a\nb\nc\n\nd\n"));
    // The first CR stands alone and the second belongs to the line feed after it: two line ends,
    // not three.
    EXPECT_EQ(PasteSplit::normalizedLineEnds(QStringLiteral("\r\r\n")), QStringLiteral("\n\n"));
    EXPECT_EQ(PasteSplit::normalizedLineEnds(QStringLiteral("plain")), QStringLiteral("plain"));
}

// Ranges are a location and a length counted in the text as given, before any line end is
// normalised.
struct RangeCase {
    const char* name;
    QString text;
    Mode mode;
    QList<R> ranges;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ItemRanges, CoverTheLinesAsWritten)
{
    const RangeCase& c = GetParam();
    EXPECT_EQ(PasteSplit::itemRanges(c.text, c.mode), c.ranges);
}

// A paragraph's band takes in the line ends of its lines, while a band in lines mode stops before
// its line end. In "a\r\nb\r\n\r\nc" the first band covers six characters, both CR LF pairs
// included; the blank line's own pair is 6 and 7, so c starts at 8.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemRanges,
    ::testing::Values(
        RangeCase{"empty", "", Mode::paragraphs, {}},
        RangeCase{"single whole", "ab\ncd", Mode::single, {R{0, 5}}},
        RangeCase{"blank single still one range", "  ", Mode::single, {R{0, 2}}},
        // The first band takes the line end before the blank line.
        RangeCase{"two paragraphs", "first\n\nsecond", Mode::paragraphs, {R{0, 6}, R{7, 6}}},
        RangeCase{"header blocks", "## A\nx\n## B\ny", Mode::paragraphs, {R{0, 7}, R{7, 6}}},
        RangeCase{"trailing feed adds no line", "a\n\nb\n", Mode::paragraphs, {R{0, 2}, R{3, 2}}},
        // Lines keep their spaces in the band; the content is trimmed.
        RangeCase{"lines with spaces", "  a  \n\nb", Mode::lines, {R{0, 5}, R{7, 1}}},
        RangeCase{"space line no band", "a\n  \nb", Mode::lines, {R{0, 1}, R{5, 1}}},
        // CR LF is one line end for the bands as for the contents.
        RangeCase{"crlf one line end", "a\r\nb\r\n\r\nc", Mode::paragraphs, {R{0, 6}, R{8, 1}}}));

// Bands and contents agree, line end for line end, for the texts the
// editor holds (line feeds only, after normalisation).
TEST(ItemRangesAgreeWithContents, OneBandPerContentInEveryMode)
{
    const QStringList texts = {
        QStringLiteral("a\nb\n\nc"),     QStringLiteral("## A\nx\n## B\ny\n\nz"),
        QStringLiteral("  x \n\n\n y"),  QStringLiteral("a\r\nb\r\n\r\nc\r\nd"), QStringLiteral("a\rb\r\rc"),
        QStringLiteral("one\ntwo\nthree"),
    };
    for (const QString& text : texts) {
        // Single mode stays out of this loop: for blank text it gives one range but no content, as
        // the tables above show.
        for (const Mode mode : {Mode::paragraphs, Mode::lines}) {
            const QList<R> ranges = PasteSplit::itemRanges(text, mode);
            const QStringList contents = PasteSplit::contents(text, mode);
            // This must stop the test, since the loop below indexes the contents by the number of
            // ranges.
            ASSERT_EQ(ranges.size(), contents.size()) << text.toStdString();
            // The slice is cut from the raw text, so it needs the same normalising and trimming as
            // an item: "a\r\nb\r\n" becomes "a\nb".
            for (int i = 0; i < ranges.size(); ++i)
                EXPECT_EQ(PasteSplit::normalizedLineEnds(text.mid(ranges[i].location, ranges[i].length)).trimmed(), contents[i]);
        }
    }
}

// The expected counts of one text, and which split choices they lead to. Blank lines are not
// counted, and labels are the lines that start with a header mark.
struct CountCase {
    const char* name;
    QString text;
    int lines, paragraphs, labels;
    bool offersParagraphs, offersLines;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class DialogCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(DialogCounts, DecideTheChoicesOffered)
{
    const CountCase& c = GetParam();
    const PasteSplit::Counts counts = PasteSplit::counts(c.text);
    EXPECT_EQ(counts.lines, c.lines);
    EXPECT_EQ(counts.paragraphs, c.paragraphs);
    EXPECT_EQ(counts.labels, c.labels);
    // Both offers are decided from the counts alone, without the text.
    EXPECT_EQ(PasteSplit::offersParagraphs(counts), c.offersParagraphs);
    EXPECT_EQ(PasteSplit::offersLines(counts), c.offersLines);
}

// In these rows paragraphs are offered only when there are at least two and fewer than the lines.
// "a\n\nb" has two of each, so both splits would give the same items and only lines are offered;
// "a\nb\n\nc\nd" has two against four, so both are.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogCounts,
    ::testing::Values(CountCase{"blank", " \n ", 0, 0, 0, false, false},
                      CountCase{"two lines one paragraph", "a\nb", 2, 1, 0, false, true},
                      CountCase{"two one-line paragraphs", "a\n\nb", 2, 2, 0, false, true},
                      CountCase{"headers alternate", "## A\nx\n## B\ny", 4, 2, 2, true, true},
                      CountCase{"paragraphs of two lines", "a\nb\n\nc\nd", 4, 2, 0, true, true},
                      CountCase{"indented hashes", "a\n  ## b", 2, 1, 0, false, true}));

// The rows above run as Table/DialogCounts, so this plain test shares their name without a clash,
// but a filter on DialogCounts.* picks only this one.
TEST(DialogCounts, CrLfTextCountsParagraphsAfterNormalising)
{
    const QString text = PasteSplit::normalizedLineEnds(QStringLiteral("a\r\nb\r\n\r\nc\r\nd"));
    const PasteSplit::Counts counts = PasteSplit::counts(text);
    EXPECT_EQ(counts.lines, 4);
    EXPECT_EQ(counts.paragraphs, 2);
    EXPECT_TRUE(PasteSplit::offersParagraphs(counts));
}

} // namespace

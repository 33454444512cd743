// Texts as a reader sees them: character counts that never split a
// character, and that read only the start of a huge text.
#include "store/PerceivedText.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QString accented = QString::fromUtf8("e\u0301");        // one character, two code units
const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one, eight units

TEST(PerceivedText, LeftAndLongerThanCountCharactersNotCodeUnits)
{
    struct Case {
        QString text;
        int count;
        QString left;
        bool longer;
    };
    const QList<Case> cases{
        {"abc", 2, "ab", true},
        {"abc", 3, "abc", false},
        {"abc", 4, "abc", false},
        {"abc", 0, "", true},
        {"", 1, "", false},
        {accented + accented + "x", 2, accented + accented, true},
        {family + "x", 1, family, true},
        {family, 1, family, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PerceivedText::left(c.text, c.count), c.left) << c.text.toStdString() << " " << c.count;
        EXPECT_EQ(PerceivedText::longerThan(c.text, c.count), c.longer) << c.text.toStdString() << " " << c.count;
    }
}

TEST(PerceivedText, OnlyTheStartOfAHugeTextIsRead)
{
    // A crafted run of marks on one letter, longer than any real character:
    // the count stops at the window it may read and splits nothing.
    QString marks = "a";
    for (int i = 0; i < 4 * PerceivedText::maxUnitsPerCharacter; ++i)
        marks += QChar(0x0301);
    EXPECT_EQ(PerceivedText::left(marks + "b", 1), QString());
    EXPECT_TRUE(PerceivedText::longerThan(marks + "b", 1));

    // 64 M code units: what is read follows the count asked for.
    const QString huge(64 * 1024 * 1024, QLatin1Char('x'));
    EXPECT_EQ(PerceivedText::left(huge, 5), "xxxxx");
    EXPECT_TRUE(PerceivedText::longerThan(huge, 200));
}

// Plain letters are counted one by one and only what can join goes through
// the Unicode rules: the count is the rules' count wherever the two meet.
TEST(PerceivedText, LengthCountsWhatTheUnicodeRulesCount)
{
    const QString flags = QString::fromUtf8("\U0001F1F8\U0001F1EA\U0001F1F3\U0001F1F4"); // two flags
    const struct {
        const char* what;
        QString text;
        int length;
    } cases[] = {
        {"empty", "", 0},
        {"letters", "abc", 3},
        {"CR LF is one, a lone CR another", "a\r\nb\rc\n", 6},
        {"a mark joins the letter before it", "x" + accented + "y", 3},
        {"a mark first in the text", QString(QChar(0x0301)) + "ab", 3},
        {"a mark last in the text", "ab" + accented, 3},
        {"a letter before an emoji family", "a" + family + "b", 3},
        {"copyright joined to an emoji", QString::fromUtf8("\u00A9\u200D\U0001F600!"), 2},
        {"flags pair up", "[" + flags + "]", 4},
        {"Hangul jamo make one syllable", QString::fromUtf8("\u1100\u1161\u11A8 \uAC00"), 3},
        {"a soft hyphen stands alone", QString::fromUtf8("a\u00ADb"), 3},
        {"CR before a mark", "a\r" + QString(QChar(0x0301)), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PerceivedText::length(c.text), c.length) << c.what;
        // The rules applied to the whole text agree.
        QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, c.text);
        int boundaries = 0;
        while (whole.toNextBoundary() >= 0)
            ++boundaries;
        EXPECT_EQ(boundaries, c.length) << c.what;
    }
}

TEST(PerceivedText, EqualMeansCanonicallyEquivalent)
{
    EXPECT_TRUE(PerceivedText::equal(QString::fromUtf8("\u00e9"), accented));
    EXPECT_TRUE(PerceivedText::equal("same", "same"));
    EXPECT_FALSE(PerceivedText::equal("a", "b"));
    // Ten times the length can never decompose to the same text.
    EXPECT_FALSE(PerceivedText::equal("pin", QString(30, QLatin1Char('p'))));
    EXPECT_FALSE(PerceivedText::equal(QString(), "x"));
}

} // namespace

// Texts as a reader sees them: character counts that never split a
// character, and that read only the start of a huge text.
#include "store/PerceivedText.h"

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

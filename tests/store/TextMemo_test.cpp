// The memo of facts about a text: worked out once for one text however it
// is copied, anew for a text set anew, and let go once no one holds it.
#include "store/TextMemo.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QString ownCopy(const QString& text) { return QString(text.constData(), text.size()); }

TEST(TextMemo, KnowsATextByItsCharactersInPlaceNotByTheirValue)
{
    TextMemo<qsizetype> memo;
    int made = 0;
    const auto length = [&](const QString& text) { return ++made, text.size(); };

    const QString text = ownCopy(QStringLiteral("some long text"));
    const QString sharedCopy = text;
    EXPECT_EQ(memo.of(text, length), 14);
    EXPECT_EQ(memo.of(sharedCopy, length), 14);
    EXPECT_EQ(made, 1) << "a shared copy is the same text";

    EXPECT_EQ(memo.of(ownCopy(text), length), 14);
    EXPECT_EQ(made, 2) << "equal characters elsewhere are worked out anew";

    QString changed = text;
    changed[0] = QLatin1Char('S'); // detaches: the memo's copy keeps the old characters
    EXPECT_EQ(memo.of(changed, length), 14);
    EXPECT_EQ(made, 3);

    // A literal may share its address with nothing that lives: not kept.
    memo.of(QStringLiteral("literal"), length);
    memo.of(QStringLiteral("literal"), length);
    EXPECT_EQ(made, 5);
}

TEST(TextMemo, LetsGoOfTextsNoOneElseHolds)
{
    TextMemo<int> memo;
    const QString kept = ownCopy(QStringLiteral("kept"));
    memo.of(kept, [](const QString&) { return 1; });
    for (int i = 0; i < 100; ++i)
        memo.of(ownCopy(QStringLiteral("gone %1").arg(i)), [](const QString&) { return 0; });
    for (int i = 0; i < 1000; ++i)
        memo.of(kept, [](const QString&) { return 1; });
    EXPECT_EQ(memo.size(), 1) << "only the text still held elsewhere stays";
    int made = 0;
    memo.of(kept, [&](const QString&) { return ++made; });
    EXPECT_EQ(made, 0);

    // A memo of a few long texts lets go at the next lookup.
    TextMemo<int> eager(1);
    eager.of(ownCopy(QStringLiteral("deleted item")), [](const QString&) { return 0; });
    eager.of(kept, [](const QString&) { return 1; });
    EXPECT_EQ(eager.size(), 1);
}

} // namespace

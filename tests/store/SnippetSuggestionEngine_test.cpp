/*
 * Checks the rule that decides when a copied text is worth suggesting as a snippet, using the
 * engine's static functions alone, with no store behind them. Texts are first reduced to a
 * normalized key, and the hash is taken from that key, so small differences in blanks or a final
 * mark do not matter. The rule itself weighs reuse count, time span and length, and gets its
 * outside facts through callbacks the tests supply.
 */
#include "store/ClipboardItem.h"
#include "store/SnippetSuggestionEngine.h"

#include <QList>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(SnippetSuggestionEngineTest, NormalizedKey)
{
    // Blanks go from both ends, then one final mark, then any blank it leaves exposed: "hello
    // world ;" ends as "hello world". Qt compares null and empty strings as equal, so the
    // QString() results accept either.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("  hello world.  "), QStringLiteral("hello world")},
        {QStringLiteral("hello world!!"), QStringLiteral("hello world!")},   // only one mark
        {QStringLiteral("hello world ;"), QStringLiteral("hello world")},
        {QStringLiteral("."), QString()},
        {QStringLiteral("caf\u0065\u0301"), QStringLiteral("caf\u00e9")},   // canonical equivalence
        {QStringLiteral(" \tcaf\u0065\u0301 ? "), QStringLiteral("caf\u00e9")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(SnippetSuggestionEngine::normalizedKey(in), out) << in.toStdString();
        // Texts read from the clipboard or a file have storage of their own.
        const QString held(in.constData(), in.size());
        EXPECT_EQ(SnippetSuggestionEngine::normalizedKey(held), out) << in.toStdString();
    }
}

namespace {

const QDateTime kStart(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

// The first use is pinned to kStart, so spanSeconds is exactly the distance between first and last
// use that the rule measures.
ClipboardItem reused(const QString& text, int count, qint64 spanSeconds)
{
    ClipboardItem item = ClipboardItem::makeText(text);
    item.timestamp = kStart;
    item.suggestUseCount = count;
    item.setSuggestFirstUseAt(kStart);
    item.setSuggestLastUseAt(kStart.addSecs(spanSeconds));
    return item;
}

} // namespace

TEST(SnippetSuggestionEngineTest, TheRuleNeedsReusesOverMoreThanADayOfALongEnoughText)
{
    const QString text = QStringLiteral("Kind regards, Sam"); // 17 characters
    ClipboardItem noDates = reused(text, 5, 0);
    noDates.setSuggestLastUseAt(std::nullopt);
    // Five reuses over 25 hours would qualify as text, so isImage alone decides this case.
    ClipboardItem picture = reused(text, 5, 90000);
    picture.isImage = true;
    struct Case {
        const char* what;
        ClipboardItem item;
        bool pinned;
        bool expected;
    };
    // The limits are tested from both sides: 86400 seconds fails and 86401 passes, 11 characters
    // fail and 12 pass. The 11-character text is 15 code units with its blanks, so counting them
    // would wrongly let it through.
    const QList<Case> cases{
        {"three reuses over 25 hours", reused(text, 3, 90000), false, true},
        {"exactly one day is not enough", reused(text, 3, 86400), false, false},
        {"one second more is", reused(text, 3, 86401), false, true},
        {"two reuses need a pin", reused(text, 2, 90000), false, false},
        {"one reuse of a pinned text", reused(text, 1, 90000), true, true},
        {"never reused", reused(text, 0, 90000), true, false},
        {"no last use", noDates, false, false},
        {"pictures are never suggested", picture, false, false},
        {"11 characters inside blanks", reused(QStringLiteral("  abcdefghijk \n"), 3, 90000), false, false},
        {"12 characters inside blanks", reused(QStringLiteral("  abcdefghijkl \n"), 3, 90000), false, true},
        {"12 perceived characters, more code units",
         reused(QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 3,
                90000),
         false, true},
    };
    for (const Case& c : cases) {
        // The snippet and dismissal answers stay false, leaving the pin as the only outside fact
        // that varies.
        const bool result = SnippetSuggestionEngine::qualifies(
            c.item, [] { return false; }, [&] { return c.pinned; }, [] { return false; });
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST(SnippetSuggestionEngineTest, PredicatesAreAskedOnlyWhenTheRuleReachesThem)
{
    int snippetAsks = 0, pinAsks = 0, dismissAsks = 0;
    // The comma operator counts the call, then answers false.
    auto ask = [&](const ClipboardItem& item) {
        return SnippetSuggestionEngine::qualifies(
            item, [&] { return ++snippetAsks, false; }, [&] { return ++pinAsks, false; },
            [&] { return ++dismissAsks, false; });
    };
    ask(reused(QStringLiteral("short"), 3, 90000));
    EXPECT_EQ(snippetAsks + pinAsks + dismissAsks, 0);
    ask(reused(QStringLiteral("Kind regards, Sam"), 3, 90000));
    EXPECT_EQ(pinAsks, 0) << "three reuses need no pin";
    // The counters are not reset, so 1 also relies on the short text having asked nothing.
    EXPECT_EQ(snippetAsks, 1);
    EXPECT_EQ(dismissAsks, 1);
}

TEST(SnippetSuggestionEngineTest, TheHashIsTheDigestOfTheNormalizedKey)
{
    const QString digest = SnippetSuggestionEngine::hash(QStringLiteral(" Kind regards, Sam. "));
    EXPECT_EQ(digest, SnippetSuggestionEngine::hash(QStringLiteral("Kind regards, Sam")));
    // A SHA-256 digest is 32 bytes, hence 64 hex digits.
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(digest, digest.toLower());
    // echo -n abc | sha256sum
    EXPECT_EQ(SnippetSuggestionEngine::hash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

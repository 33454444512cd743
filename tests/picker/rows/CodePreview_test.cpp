// The code block's colours: strings, comment lines, the plain fallback and
// the cache.
#include "picker/rows/CodePreview.h"

#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The colour role of every character, for comparing stretches.
QList<ColorRole> rolesOf(const StyledText& text)
{
    // One entry is added per QChar, not per run, so the list's size can be compared directly with
    // QString::size().
    QList<ColorRole> roles;
    for (const StyledRun& run : text.runs())
        for (qsizetype i = 0; i < run.text.size(); ++i)
            roles.append(run.color);
    return roles;
}

// The characters of `text` coloured with `role`, in order, others as '.'.
QString paintedAs(const StyledText& text, ColorRole role)
{
    // The result is as long as the text, since a run in another role adds one dot per character,
    // line breaks included. Positions in an expected string therefore match positions in the code.
    QString out;
    for (const StyledRun& run : text.runs())
        out += run.color == role ? run.text : QString(run.text.size(), QLatin1Char('.'));
    return out;
}

TEST(CodePreview, TellsCommentLines)
{
    struct Case {
        const char* line;
        bool comment;
    };
    // A leading '#' is not enough: "#define X 1" counts as a comment line, while a "#!" line and
    // "#include" do not. A marker after code does not count either.
    const Case cases[] = {
        {"  # note", true},        {"// note", true},   {"\t// indented", true},     {"#define X 1", true},
        {"#!/bin/sh", false},      {"#include <stdio.h>", false}, {"x = 1 # trailing", false},
        {"/* block */", false},    {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePreview::isCommentLine(QString::fromUtf8(c.line)), c.comment) << c.line;
}

TEST(CodePreview, ColoursStringsOfAKnownLanguageByItsOwnRules)
{
    // The raw literal keeps the backslashes, so the code really holds escaped quotes. The six dots
    // expected below cover print( and the two in the middle cover the comma and blank.
    const CodePreview::Result result = CodePreview::build(R"(print("say \"hi\"", 'x'))", QStringLiteral("python"));
    ASSERT_TRUE(result.highlighted);
    EXPECT_EQ(paintedAs(result.text, ColorRole::codeAccent), R"(......"say \"hi\""..'x'.)");
    for (const StyledRun& run : result.text.runs())
        EXPECT_EQ(run.font, FontRole::code);
}

TEST(CodePreview, CommentLinesAreColouredOverStrings)
{
    // The first line and its break give the 8 leading dots. Between the two strings lie one break,
    // 15 comment characters, another break and the 4 characters of "y = ", which makes 21.
    const CodePreview::Result result =
        CodePreview::build("x = \"a\"\n# it's \"quoted\"\ny = 'b'", QStringLiteral("python"));
    EXPECT_EQ(paintedAs(result.text, ColorRole::codeComment), "........# it's \"quoted\"........");
    // The quotes inside the comment line are comment, not string.
    EXPECT_EQ(paintedAs(result.text, ColorRole::codeAccent), "....\"a\"" + QString(21, '.') + "'b'");
}

TEST(CodePreview, WithoutALanguagePairsQuotesButNoApostropheAcrossLines)
{
    // Two words with apostrophes on different lines: nothing between them
    // is a string.
    const QString code = "int main() { // don't\n  puts(\"a \\\" b\");\n  return 0; // won't\n}";
    const CodePreview::Result result = CodePreview::build(code, std::nullopt);
    ASSERT_TRUE(result.highlighted);
    const QString strings = paintedAs(result.text, ColorRole::codeAccent);
    // The code has no full stop of its own, so the dots count exactly the characters outside
    // strings. Were the apostrophes of "don't" and "won't" paired, the count would drop.
    EXPECT_EQ(strings.count(QLatin1Char('.')), code.size() - QString("\"a \\\" b\"").size()) << strings.toStdString();
    EXPECT_TRUE(strings.contains("\"a \\\" b\""));
}

TEST(CodePreview, CommentLinesStayOnTheirLinesWithWindowsLineEnds)
{
    // Both characters of "\r\n" stay outside the comment colour: 5 + 2 dots come before "# note"
    // and 2 + 5 after it.
    const QString code = "a = 1\r\n# note\r\nb = 2";
    const CodePreview::Result result = CodePreview::build(code, QStringLiteral("python"));
    EXPECT_EQ(paintedAs(result.text, ColorRole::codeComment), ".......# note.......");
}

TEST(CodePreview, UnknownLanguageFallsBackToPlainCodeAndIsNotCached)
{
    // The cache outlives a single test, so it is emptied first; otherwise the count of 0 below
    // could fail because of earlier builds.
    CodePreview::clearCache();
    const CodePreview::Result result = CodePreview::build("let x = \"s\"", QStringLiteral("klingon"));
    EXPECT_FALSE(result.highlighted);
    ASSERT_EQ(result.text.runs().size(), 1);
    EXPECT_EQ(result.text.runs()[0], (StyledRun{"let x = \"s\"", FontRole::code, ColorRole::codeBase, {}}));
    EXPECT_EQ(CodePreview::cachedCount(), 0);
}

TEST(CodePreview, CachesByLanguageAndText)
{
    CodePreview::clearCache();
    CodePreview::build("echo \"hi\"", QStringLiteral("bash"));
    CodePreview::build("echo \"hi\"", QStringLiteral("bash"));
    EXPECT_EQ(CodePreview::cachedCount(), 1);
    // No language is a key of its own, so the same text gets a second entry beside the "bash" one.
    CodePreview::build("echo \"hi\"", std::nullopt);
    EXPECT_EQ(CodePreview::cachedCount(), 2);
}

TEST(CodePreview, ShowsOnlyTheFirstLinesOfLongCode)
{
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString part = CodePreview::shownPart(lines.join('\n'));
    EXPECT_EQ(part, "line 0\nline 1\nline 2\nline 3");

    // The line limit alone would let one huge line through, so the characters are capped as well:
    // 5000 become 1000.
    const QString longLine(5000, QLatin1Char('x'));
    EXPECT_EQ(CodePreview::shownPart(longLine).size(), 1000);
    // build() makes the same cut itself, so callers may pass the whole text.
    const QString build = CodePreview::build(lines.join('\n'), QStringLiteral("bash")).text.text();
    EXPECT_EQ(build, part);
}

TEST(CodePreview, EveryCharacterIsColoured)
{
    const QString code = "def f():\n    return 'x'  # done";
    const CodePreview::Result result = CodePreview::build(code, QStringLiteral("python"));
    // The runs joined together must give back the code unchanged, including the stretches that get
    // no special colour.
    EXPECT_EQ(result.text.text(), code);
    EXPECT_EQ(rolesOf(result.text).size(), code.size());
}

} // namespace

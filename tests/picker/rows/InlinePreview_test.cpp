// Inline code and web addresses in a plain preview, and the address test
// of the link line.
#include "picker/rows/InlinePreview.h"
#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The three helpers build expected runs in the field order text, font, colour, background. Runs
// are compared whole, so a wrong background fails a case just as a wrong text does.
StyledRun plain(const QString& text)
{
    return {text, FontRole::body, ColorRole::primaryText, std::nullopt};
}

// The text is passed without its backticks, because the preview drops them from a code run.
StyledRun code(const QString& text)
{
    return {text, FontRole::code, ColorRole::inlineCodeText, ColorRole::inlineCodeBackground};
}

StyledRun link(const QString& text)
{
    return {text, FontRole::body, ColorRole::link, std::nullopt};
}

struct PreviewCase {
    const char* name;
    QString input;
    QList<StyledRun> runs;
};

// GoogleTest finds this overload through the type's namespace. Without it, a failing parameter
// would be printed as raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class InlinePreviewRuns : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(InlinePreviewRuns, BuildsTheRunsOfTheText)
{
    const PreviewCase& c = GetParam();
    EXPECT_EQ(InlinePreview::build(c.input).runs(), c.runs) << c.name;
}

// The generator at the end names the tests case0, case1 and so on, since GoogleTest accepts no
// blanks in a test name. The readable name appears in the failure message instead. Because runs
// are compared one by one, "`a``b`" must give two code runs and not a joined "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, InlinePreviewRuns,
    ::testing::Values(
        PreviewCase{"code between plain text", "Run `npm install` first",
                    {plain("Run "), code("npm install"), plain(" first")}},
        PreviewCase{"code at both ends leaves no empty run", "`a` and `b`", {code("a"), plain(" and "), code("b")}},
        PreviewCase{"adjacent spans stay two spans", "`a``b`", {code("a"), code("b")}},
        PreviewCase{"an empty pair stays as typed", "x `` y", {plain("x `` y")}},
        PreviewCase{"a lone backtick stays as typed", "it`s", {plain("it`s")}},
        PreviewCase{"an address in plain text is coloured", "see https://host/x", {plain("see "), link("https://host/x")}},
        PreviewCase{"an address between backticks is code", "`https://host/x`", {code("https://host/x")}},
        PreviewCase{"a backtick ends an address before code", "https://host/`b`",
                    {link("https://host/"), code("b")}},
        PreviewCase{"code is its own text, without padding characters", "a `b` c",
                    {plain("a "), code("b"), plain(" c")}},
        PreviewCase{"an address ends at Unicode white space", QStringLiteral("https://a.b/c\u00A0next"),
                    {link("https://a.b/c"), plain(QStringLiteral("\u00A0next"))}},
        PreviewCase{"upper-case schemes are not addresses", "HTTP://HOST/x", {plain("HTTP://HOST/x")}},
        PreviewCase{"an empty text has no runs", "", {}}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return "case" + std::to_string(info.index); });

TEST(InlinePreview, KeepsEachTextOnceAndAnswersRepeatsFromTheCache)
{
    // The counts below are absolute, so entries left by other tests have to go first.
    InlinePreview::clearCache();
    const StyledText first = InlinePreview::styled("Run `make` now");
    const StyledText again = InlinePreview::styled("Run `make` now");
    EXPECT_EQ(first, again);
    // Equal results alone would also come from building twice; the count shows that the repeat
    // added no second entry.
    EXPECT_EQ(InlinePreview::cachedCount(), 1);
    InlinePreview::styled("other");
    EXPECT_EQ(InlinePreview::cachedCount(), 2);
}

TEST(InlinePreview, CacheHoldsAtMostTwoHundredTexts)
{
    InlinePreview::clearCache();
    // The number makes each text different, so 250 separate entries are asked for and the cap of
    // 200 must take effect. Which texts are dropped is not checked.
    for (int i = 0; i < 250; ++i)
        InlinePreview::styled(QStringLiteral("text %1").arg(i));
    EXPECT_EQ(InlinePreview::cachedCount(), 200);
}

TEST(InlinePreview, TellsABareAddress)
{
    struct Case {
        QString content;
        bool bare;
    };
    const QList<Case> cases{
        {"https://host/x", true},
        {"  \n https://host/x \n", true},
        {"http://host", true},
        {"https://host/x y", false},
        {"https://host/x\nmore", false},
        {"HTTPS://HOST", false},
        {"ftp://host", false},
        {"see https://host", false},
        {"https://host/a\tb", true}, // only blanks and line feeds end it
        // No address is that long: a copied file that starts like one is text.
        {"https://host/" + QString(InlinePreview::maxAddressLength - 13, u'a'), true},
        {"https://host/" + QString(InlinePreview::maxAddressLength - 12, u'a'), false},
        {"  https://host/" + QString(3 * InlinePreview::maxAddressLength, u'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlinePreview::isBareAddress(c.content), c.bare) << c.content.toStdString();
}

} // namespace

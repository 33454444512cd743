// Inline Markdown without its markers: the parser, and the preview with its
// code spans and heading.
#include "picker/rows/InlinePreview.h"
#include "picker/rows/MarkdownInline.h"
#include "picker/rows/MarkdownPreview.h"

#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A span is a start and a length in the parsed text, not in the Markdown. In "Fixed crash on
// launch" the code starts after the 6 characters of "Fixed ", which gives {6, 5}.
struct ParseCase {
    QString markdown;
    QString text;
    QList<MarkdownInline::Span> code;
};

TEST(MarkdownInline, TakesOutTheInlineMarkers)
{
    // An empty span list is checked too, so those inputs must yield no code. With double backticks
    // one blank on each side is dropped and a single backtick inside is kept: "`` a`b ``" gives
    // "a`b" with the span {0, 3}. An entity needs its semicolon, so "&#x41" stays as typed.
    const QList<ParseCase> cases{
        {"**bold** and _it_", "bold and it", {}},
        {"***both*** and __strong__", "both and strong", {}},
        {"~~gone~~ and ~also~", "gone and also", {}},
        {"[docs](https://host/d)", "docs", {}},
        {"[docs](<https://host/a b> \"Title\")", "docs", {}},
        {"![a cat](cat.png) sleeps", "a cat sleeps", {}},
        {"see <https://host/x> or <me@host.org>", "see https://host/x or me@host.org", {}},
        {"Fixed `crash` on launch", "Fixed crash on launch", {{6, 5}}},
        {"`` a`b ``", "a`b", {{0, 3}}},
        {"`` ` ``", "`", {{0, 1}}},
        {"\\*not\\* emphasis", "*not* emphasis", {}},
        {"fish &amp; chips &#169; &#x41;", QStringLiteral("fish & chips \u00A9 A"), {}},
        // An address is read from its own '<' only, wherever brackets crowd it.
        {"<<<https://host/x>>", "<<https://host/x>", {}},
        {"<a <b@host.org> <https://h/\u00E9\U0001F600>", QStringLiteral("<a b@host.org https://h/\u00E9\U0001F600"), {}},
        {"<https://host/<x>", "<https://host/<x>", {}},
        {"&amp;&amp;&#x41", "&&&#x41", {}},
    };
    for (const ParseCase& c : cases) {
        const MarkdownInline::Result result = MarkdownInline::parse(c.markdown);
        EXPECT_EQ(result.text, c.text) << c.markdown.toStdString();
        EXPECT_EQ(result.codeSpans, c.code) << c.markdown.toStdString();
    }
}

TEST(MarkdownInline, LeavesWhatIsNotInlineMarkupAsTyped)
{
    // Block markers such as "- ", "> " and "# " are outside inline markup and must survive, as
    // must double blanks and empty lines. Unfinished constructs keep their opening characters.
    const QStringList unchanged{
        "- item",
        "> quote",
        "# Heading",
        "1. first\n2. second",
        "snake_case_name",      // underscores inside a word
        "a * b * c",            // stars between blanks
        "[a][ref] and [b]",     // no reference definitions
        "[open (paren](x",      // no closing parenthesis
        "`unclosed code",
        "~~~fence",
        "two  spaces\n\nand lines",
        "5 < 6 & 7 > 3",
    };
    for (const QString& text : unchanged)
        EXPECT_EQ(MarkdownInline::parse(text).text, text) << text.toStdString();
}

TEST(MarkdownInline, FollowsTheDelimiterRules)
{
    EXPECT_EQ(MarkdownInline::parse("*a **b** c*").text, "a b c");
    // With uneven markers one star from each side forms the pair and the surplus one stays where
    // it was typed: before the "a" here, after it in the next check.
    EXPECT_EQ(MarkdownInline::parse("**a*").text, "*a");
    EXPECT_EQ(MarkdownInline::parse("*a**").text, "a*");
    // Stars work inside a word, unlike the underscores of snake_case_name above.
    EXPECT_EQ(MarkdownInline::parse("2*3*4").text, "234");
    // A link inside a link: the outer brackets are text.
    EXPECT_EQ(MarkdownInline::parse("[a [b](c) d](e)").text, "[a b d](e)");
    // Emphasis does not reach across a link's edge.
    EXPECT_EQ(MarkdownInline::parse("*[a*](b)").text, "*a*");
    // Code binds tighter than emphasis and links.
    EXPECT_EQ(MarkdownInline::parse("*a `*` b*").text, "a * b");
    // The bracket inside the backticks belongs to the code, so the link label runs on to the later
    // one.
    EXPECT_EQ(MarkdownInline::parse("[a `]` b](c)").text, "a ] b");
}

TEST(MarkdownPreview, HeadingLineTakesTheHeadingFontAndCodeKeepsItsStyle)
{
    const StyledText preview = MarkdownPreview::build("# Release notes\nFixed `crash` on launch");
    // The "#" stays in the shown heading, since only inline markers are removed. The line break
    // already belongs to the body run, so the heading font ends with the last letter of its line.
    const QList<StyledRun> expected{
        {"# Release notes", FontRole::heading, ColorRole::primaryText, {}},
        {"\nFixed ", FontRole::body, ColorRole::primaryText, {}},
        {"crash", FontRole::code, ColorRole::inlineCodeText, ColorRole::inlineCodeBackground},
        {" on launch", FontRole::body, ColorRole::primaryText, {}},
    };
    EXPECT_EQ(preview.runs(), expected);
}

TEST(MarkdownPreview, HeadingNeedsOneToThreeSignsAndABlank)
{
    struct Case {
        QString markdown;
        qsizetype headingLength; // characters from the start in the heading font
    };
    // The sign and up to three leading blanks count towards the heading: "   ## Indented" is 3 + 2
    // + 1 + 8 = 14. Blanks at the end do not, so "### Three  " gives 9, and "# Title" gives 7 with
    // the "\r" left out.
    const QList<Case> cases{
        {"#### Deep", 0},
        {"#Title", 0},
        {"   ## Indented\nbody", 14},
        {"### Three  \nbody", 9},
        {"", 0},
        // Any line break ends the first line, Windows ones included.
        {"# Title\r\nbody text", 7},
    };
    for (const Case& c : cases) {
        const StyledText preview = MarkdownPreview::build(c.markdown);
        // Adds up the heading runs at the start and stops at the first run in another font,
        // because code in a heading may split it into several runs.
        qsizetype heading = 0;
        for (const StyledRun& run : preview.runs()) {
            if (run.font != FontRole::heading)
                break;
            heading += run.text.size();
        }
        EXPECT_EQ(heading, c.headingLength) << c.markdown.toStdString();
        // The count above would miss heading font that comes back later, so the rest is checked
        // character by character. For a length of 0 this covers the whole text.
        for (qsizetype i = heading; i < preview.text().size(); ++i)
            ASSERT_NE(preview.runAt(i)->font, FontRole::heading) << c.markdown.toStdString() << " at " << i;
    }
}

TEST(MarkdownPreview, CodeInTheHeadingTakesTheHeadingFontOnTheCodeBackground)
{
    const StyledText preview = MarkdownPreview::build("## Use `jq` here");
    // An assertion, because the checks below index into the list and a shorter one must stop the
    // test first.
    ASSERT_EQ(preview.runs().size(), 3);
    EXPECT_EQ(preview.runs()[1].text, "jq");
    EXPECT_EQ(preview.runs()[1].font, FontRole::heading);
    EXPECT_EQ(preview.runs()[1].color, ColorRole::inlineCodeText);
    EXPECT_EQ(preview.runs()[1].background, ColorRole::inlineCodeBackground);
}

TEST(MarkdownPreview, MarkersGoButNothingElseIsStyledOrLinked)
{
    const StyledText preview = MarkdownPreview::build("**bold**, [docs](https://host/d) and https://bare/x");
    // A single run shows that bold, link label and bare address all get the same body style.
    // InlinePreview, by contrast, colours an address in plain text.
    ASSERT_EQ(preview.runs().size(), 1);
    EXPECT_EQ(preview.runs()[0], (StyledRun{"bold, docs and https://bare/x", FontRole::body, ColorRole::primaryText, {}}));
}

TEST(MarkdownPreview, CodeAfterCharactersOfSeveralUnitsLandsOnTheCode)
{
    // The sequence is 2 + 1 + 2 = 5 units, so with " run " the code starts at unit 10. Counting
    // code points would give 8 and put the code style two units too early.
    const QString emoji = QStringLiteral("\U0001F469\u200D\U0001F4BB"); // several UTF-16 units
    const StyledText preview = MarkdownPreview::build(emoji + " run `make` **now**");
    ASSERT_EQ(preview.runs().size(), 3);
    EXPECT_EQ(preview.runs()[0].text, emoji + " run ");
    EXPECT_EQ(preview.runs()[1].text, "make");
    // The blank after the code and the word freed of its stars share one style, so they form one
    // run.
    EXPECT_EQ(preview.runs()[2].text, " now");
}

} // namespace

// The backtick rule of the inline code in a quick pin's text.
#include "picker/InlineCodeText.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Span = InlineCodeText::Span;

struct ParseCase {
    const char* source;
    const char* text;
    // Start and length of the code in UTF-16 units of the parsed text, where the marking backticks
    // are gone: "make" in "run make now" is {4, 4}.
    QList<Span> spans;
};

class InlineCodeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InlineCodeParse, BackticksAroundOneOrMoreCharactersMarkCode)
{
    const ParseCase& c = GetParam();
    const InlineCodeText parsed = InlineCodeText::parse(QString::fromUtf8(c.source));
    EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.codeSpans, c.spans);
}

// A span closes at the next backtick, so two spans may touch: {0, 1} and {1, 1} in "ab". An empty
// pair marks nothing; in the "x" case the first backtick stays as text and the second opens the
// span. The emoji counts as 2 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineCodeParse,
    ::testing::Values(ParseCase{"plain words", "plain words", {}},
                      ParseCase{"run `make` now", "run make now", {{4, 4}}},
                      ParseCase{"`a` and `bc`", "a and bc", {{0, 1}, {6, 2}}},
                      ParseCase{"`a``b`", "ab", {{0, 1}, {1, 1}}},
                      ParseCase{"an empty `` pair", "an empty `` pair", {}},
                      ParseCase{"one ` alone", "one ` alone", {}},
                      ParseCase{"``x`", "`x", {{1, 1}}},
                      ParseCase{"spans `two\nlines`", "spans two\nlines", {{6, 9}}},
                      ParseCase{"emoji `\xF0\x9F\x98\x80`", "emoji \xF0\x9F\x98\x80", {{6, 2}}}));

} // namespace

// The text of RTF documents written in other code pages than Windows-1252:
// escaped bytes are read in the code page of their font or of the
// document, and \uN characters drop their fallbacks whatever form those take.
#include "store/RtfPlainText.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One row of the table: the name shown for it, the document, and the text it must give.
struct RtfCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RtfCase.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const RtfCase& c, std::ostream* os)
{
    *os << c.name;
}

class RtfCodePages : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfCodePages, ReadsTheTextTheWriterMeant)
{
    const auto text = RtfPlainText::read(GetParam().rtf);
    // Stops here when the document was not read, since the next line dereferences the optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfCodePages,
    ::testing::Values(
        RtfCase{"cyrillic by ansicpg",
                "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}"
                "\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0!\\par}",
                QStringLiteral("Привет, мир!\n")},
        RtfCase{"greek by the font's charset in a windows-1252 document",
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss\\fcharset161 Arial;}}"
                "\\f0 caf\\'e9 {\\f1 \\'e3\\'e5\\'e9\\'e1} caf\\'e9}",
                QStringLiteral("café γεια café")},
        RtfCase{"the default font's charset",
                "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial;}}\\'e4\\'e0}",
                QStringLiteral("да")},
        RtfCase{"double-byte code page",
                "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}"
                "\\f0 \\'82\\'b1\\'82\\'f1\\'82\\'c9\\'82\\'bf\\'82\\'cd}",
                QStringLiteral("こんにちは")},
        RtfCase{"unicode with byte fallbacks",
                "{\\rtf1\\ansi\\ansicpg1251\\uc2 \\u1055\\'cf\\'cf\\u1088\\'f0\\'f0 \\uc1\\u1080?}",
                QStringLiteral("Пр и")},
        RtfCase{"unicode outside the basic plane", "{\\rtf1\\ansi \\u-10179?\\u-9141?}",
                QString::fromUtf8("\xF0\x9F\x91\x8B")},
        RtfCase{"mac roman", "{\\rtf1\\mac \\'8e\\'d2}", QStringLiteral("é“")},
        RtfCase{"unknown code page falls back to windows-1252", "{\\rtf1\\ansi\\ansicpg99999 caf\\'e9 \\'80}",
                QStringLiteral("café €")}));

TEST(RtfPlainText, FontNamesInOtherScriptsStayOutOfTheText)
{
    // The font's name is written in escaped bytes as well. They must be skipped with the font
    // table, leaving the two letters after \f0.
    const auto text = RtfPlainText::read(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 \\'d2\\'e0\\'e9\\'ec\\'f1;}}\\f0 \\'ee\\'ea}");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("ок"));
}

} // namespace

// Text files taken into the Add Text dialog: their encodings, RTF through
// its plain text, line ends, and the files refused with a reason.
#include "boards/BoardTextFile.h"
#include "store/RtfPlainText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The expected text has its line ends already turned into a single \n, as decode() returns them.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

// Google Test finds this by the argument's type and prints the case's name on a failure instead of
// the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextFileDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextFileDecoding, ReadsTheTextTheWriterMeant)
{
    EXPECT_EQ(BoardTextFile::decode(GetParam().bytes), GetParam().text);
}

// No name function is given, so the tests are numbered and the case names may contain spaces. The
// UTF-16 cases pass their length because they contain zero bytes: 12 is a two-byte mark and five
// characters of two bytes each. In the Windows-1252 case 0xE9 is followed by a space, which cannot
// be UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFileDecoding,
    ::testing::Values(
        DecodeCase{"utf8", QByteArray("caf\xc3\xa9 \xe2\x82\xac"), QStringLiteral("caf\u00e9 \u20ac")},
        DecodeCase{"utf8 bom", QByteArray("\xef\xbb\xbfhi \xc3\xa9"), QStringLiteral("hi \u00e9")},
        DecodeCase{"utf16 le bom", QByteArray("\xff\xfeh\0i\0\r\0\n\0x\0", 12), QStringLiteral("hi\nx")},
        DecodeCase{"utf16 be bom", QByteArray("\xfe\xff\0h\0i", 6), QStringLiteral("hi")},
        // Not UTF-8: Windows-1252, whose 0x80 to 0x9F are printable.
        DecodeCase{"windows-1252", QByteArray("caf\xe9 \x80 \x93quoted\x94"),
                   QStringLiteral("caf\u00e9 \u20ac \u201cquoted\u201d")},
        DecodeCase{"crlf and cr", QByteArray("a\r\nb\rc\n"), QStringLiteral("a\nb\nc\n")}));

TEST(RtfPlainText, KeepsTheTextAndItsBreaksAndSkipsTheTables)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Writer 1.0;}{\\info{\\title Secret title}}"
        "\\pard\\f0\\fs24 ## Caf\\'e9 menu\\par\r\nCoffee\\tab 2\\u8364?\\par\\par\r\n"
        "Tea {\\b strong} \\{braces\\}\\line next}";
    const auto text = RtfPlainText::read(rtf);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("## Caf\u00e9 menu\nCoffee\t2\u20ac\n\nTea strong {braces}\nnext"));
    // Text without an RTF header gives no result, rather than being passed through.
    EXPECT_FALSE(RtfPlainText::read("plain text").has_value());
}

class TextFileReading : public ::testing::Test {
protected:
    // The file is closed when it goes out of scope on return, so its bytes are written before the
    // caller reads them. EXPECT is used because ASSERT works only in functions returning void.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(TextFileReading, ReadsTheFourKindsByTheirExtension)
{
    // The capital extension shows that case does not matter.
    EXPECT_EQ(BoardTextFile::read(write("notes.TXT", "one\r\ntwo")).text, QStringLiteral("one\ntwo"));
    EXPECT_EQ(BoardTextFile::read(write("readme.md", "## Head\nbody")).text, QStringLiteral("## Head\nbody"));
    EXPECT_EQ(BoardTextFile::read(write("table.csv", "a,b\r\n1,2\r\n")).text, QStringLiteral("a,b\n1,2\n"));
    EXPECT_EQ(BoardTextFile::read(write("letter.rtf", "{\\rtf1 Dear Sir,\\par Regards}")).text,
              QStringLiteral("Dear Sir,\nRegards"));
    EXPECT_TRUE(BoardTextFile::hasHeaderLine(*BoardTextFile::read(dir.filePath("readme.md")).text));
}

TEST_F(TextFileReading, RefusesWhatItCannotTakeWithTheAlertsWords)
{
    const auto unsupported = BoardTextFile::read(write("report.docx", "PK"));
    EXPECT_FALSE(unsupported.text);
    EXPECT_EQ(unsupported.alertTitle(), QStringLiteral("Unsupported file type"));
    EXPECT_TRUE(unsupported.alertText().startsWith(QStringLiteral("Drop a .txt, .md, .rtf, or .csv file.")));

    const auto missing = BoardTextFile::read(dir.filePath("gone.txt"));
    EXPECT_FALSE(missing.text);
    EXPECT_EQ(missing.alertTitle(), QStringLiteral("Could not read file"));

    // The extension decides how the file is read, so plain text under .rtf is refused and not
    // taken as it stands.
    const auto notRtf = BoardTextFile::read(write("fake.rtf", "just text"));
    EXPECT_FALSE(notRtf.text);
    EXPECT_EQ(notRtf.alertTitle(), QStringLiteral("Could not read file"));

    // A huge file is refused rather than poured into a text field.
    const QString path = dir.filePath("huge.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the size to one byte over the limit without having to write the content.
    ASSERT_TRUE(file.resize(BoardTextFile::maxBytes + 1));
    file.close();
    const auto huge = BoardTextFile::read(path);
    EXPECT_FALSE(huge.text);
    EXPECT_EQ(huge.alertTitle(), QStringLiteral("Could not read file"));
    EXPECT_TRUE(huge.alertText().contains(QStringLiteral("10 MB")));
    // Exactly at the limit is still read.
    ASSERT_TRUE(QFile::resize(path, BoardTextFile::maxBytes));
    EXPECT_TRUE(BoardTextFile::read(path).text.has_value());
}

} // namespace

/*
 * Checks how an RTF document is split into a header with its tables and a body with its text, and
 * how several copied documents become one. Documents with equal headers are joined under one
 * header, body after body. If the headers differ, or a document is absent or cannot be split, the
 * result is built from the plain texts instead. The tests use split() as their reader too: it
 * takes apart what the other two functions built, so a fault in it can show up in their tests as
 * well.
 */
#include "store/RtfJoiner.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The shape a word processor writes: charset words, tables, then page and
// paragraph formatting before the text.
QByteArray document(const QByteArray& fonts, const QByteArray& body, const QByteArray& info = {})
{
    // The info group stands after the last table and before the page words, the spot where the
    // header ends and the body begins.
    return "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n\\cocoatextscaling0\\cocoaplatform0{\\fonttbl" + fonts
        + "}\n{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n" + info
        + "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n" + body + "}";
}

// Both tables give number f0 to different fonts. Joined under one header, the text of one document
// would change its font.
const QByteArray kHelvetica = "\\f0\\fswiss\\fcharset0 Helvetica;";
const QByteArray kTimes = "\\f0\\froman\\fcharset0 Times-Roman;";

// The escaped text of a document built from plain texts.
QByteArray plainBody(const QByteArray& rtf)
{
    // The five bytes cut off are the newline, the three of \f0 and its delimiting space. In any
    // other form the whole document is returned, so the failed comparison shows it.
    const auto parts = RtfJoiner::split(rtf);
    if (!parts || !parts->body.startsWith("\n\\f0 "))
        return "<unexpected: " + rtf + ">";
    return parts->body.mid(5);
}

} // namespace

TEST(RtfJoinerTest, PlainTextsAreEscaped)
{
    struct Case {
        QString text;
        QByteArray body;
    };
    const QList<Case> cases{
        {QStringLiteral("a\\b{c}"), "a\\\\b\\{c\\}"},
        {QStringLiteral("café €"), "caf\\u233? \\u8364?"},
        {QStringLiteral("\uFFFD"), "\\u-3?"},                       // above 32767: negative
        {QString::fromUcs4(U"\U0001F600"), "\\u-10179?\\u-8704?"}, // two surrogates
        {QStringLiteral("a\r\nb\rc\nd"), "a\\par\nb\\par\nc\\par\nd"},
        {QStringLiteral("a\tb\x01"), "a\\tab b"},
        {QStringLiteral(" lead"), " lead"}, // kept apart from the delimiter of \\f0
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainBody(RtfJoiner::fromPlainTexts({c.text})), c.body) << c.text.toStdString();

    // The break stands between the texts, with none after the last.
    EXPECT_EQ(plainBody(RtfJoiner::fromPlainTexts({QStringLiteral("one"), QStringLiteral("two")})),
              QByteArray("one\\par\ntwo"));
}

TEST(RtfJoinerTest, SplitSeparatesTablesFromText)
{
    const auto parts = RtfJoiner::split(document(kHelvetica, "\\pard\\f0\\fs24 \\cf0 Hello \\{x\\}"));
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->header.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(parts->header.endsWith("{\\*\\expandedcolortbl;;}")) << parts->header.constData();
    EXPECT_EQ(parts->body,
              QByteArray("\n\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
                         "\\pard\\f0\\fs24 \\cf0 Hello \\{x\\}"));
}

TEST(RtfJoinerTest, SplitHandlesEscapesAndBinaryData)
{
    // An escaped brace in the font table, binary data holding braces, and
    // blanks around the document.
    const char doc[] = "\r\n{\\rtf1{\\fonttbl\\f0 Odd\\}Name;}\\f0 a{\\*\\pict\\bin4 }}{{}b}\n\0";
    // The size counts the terminator the compiler adds. Taking one off leaves the zero byte
    // written in the literal, which has to be accepted as a blank after the document.
    const auto parts = RtfJoiner::split(QByteArray(doc, sizeof doc - 1));
    ASSERT_TRUE(parts);
    // The escaped brace belongs to the font's name and does not close the table.
    EXPECT_EQ(parts->header, QByteArray("{\\rtf1{\\fonttbl\\f0 Odd\\}Name;}"));
    // \bin4 makes the four bytes after its space raw data, here }}{{, and the next brace closes
    // the picture. Counted as braces, they would end the document too early.
    EXPECT_EQ(parts->body, QByteArray("\\f0 a{\\*\\pict\\bin4 }}{{}b"));
}

TEST(RtfJoinerTest, SplitRejectsWhatIsNotOneWholeDocument)
{
    // Among these, an escaped last brace leaves the group open, and \bin99 promises more bytes
    // than follow.
    const QList<QByteArray> bad{
        "",
        "plain text",
        "{\\rtf1 unclosed",
        "{\\rtf1 a}} extra",
        "{\\rtf1 a} {\\rtf1 b}",
        "{\\rtf1 a\\}",
        "{\\rtf1{\\*\\pict\\bin99 }}",
        "{\\html1 a}",
    };
    for (const QByteArray& doc : bad)
        EXPECT_FALSE(RtfJoiner::split(doc)) << doc.constData();
}

TEST(RtfJoinerTest, DocumentsWithTheSameTablesKeepTheirFormatting)
{
    // Creation times differ from copy to copy and must not keep them apart.
    const QByteArray first = document(kHelvetica, "\\f0\\b bold", "{\\info{\\creatim\\yr2024\\mo1}}\n");
    const QByteArray second = document(kHelvetica, "\\f0 plain", "{\\info{\\creatim\\yr2025\\mo3}}\n");
    const QByteArray joined = RtfJoiner::join({first, second}, {QStringLiteral("bold"), QStringLiteral("plain")});

    const auto parts = RtfJoiner::split(joined);
    ASSERT_TRUE(parts) << joined.constData();
    // The header can equal that of the first document because the info group is no part of it.
    EXPECT_EQ(parts->header, RtfJoiner::split(first)->header);
    EXPECT_FALSE(joined.contains("\\info"));
    // Each body in its own group, so the bold of the first ends with it.
    EXPECT_TRUE(joined.contains("\\f0\\b bold\\par}\n{")) << joined.constData();
    // The last body gets no \par, as no text follows. The two braces close its group and the
    // document.
    EXPECT_TRUE(joined.endsWith("\\f0 plain}\n}")) << joined.constData();
}

TEST(RtfJoinerTest, OtherwiseTheDocumentIsBuiltFromThePlainTexts)
{
    const QStringList texts{QStringLiteral("one"), QStringLiteral("two")};
    // The escaping itself is tested above, so here it is enough that join() gives the same bytes.
    const QByteArray expected = RtfJoiner::fromPlainTexts(texts);
    struct Case {
        const char* name;
        QList<std::optional<QByteArray>> documents;
    };
    const QList<Case> cases{
        {"different font tables", {document(kHelvetica, "one"), document(kTimes, "two")}},
        {"one without RTF", {document(kHelvetica, "one"), std::nullopt}},
        {"one unreadable", {document(kHelvetica, "one"), QByteArray("{\\rtf1 broken")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfJoiner::join(c.documents, texts), expected) << c.name;
}

TEST(RtfJoinerTest, OneDocumentIsPassedOnUnchanged)
{
    const QByteArray doc = document(kTimes, "\\f0 only");
    // Byte for byte: a lone document is neither regrouped nor stripped of anything.
    EXPECT_EQ(RtfJoiner::join({doc}, {QStringLiteral("only")}), doc);
    // Even a lone document has to be readable, or its plain text is used.
    EXPECT_EQ(RtfJoiner::join({QByteArray("{\\rtf1 broken")}, {QStringLiteral("only")}),
              RtfJoiner::fromPlainTexts({QStringLiteral("only")}));
}

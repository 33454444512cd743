// A long text taken out of a record's JSON: found only where it cannot be
// mistaken, and decoded exactly as Qt's parser decodes it, refusals
// included.
#include "store/JsonLongString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QBuffer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Puts the same strings through JsonLongString and QJsonDocument and demands the same answer, so
// the expected encodings and decodings come from Qt and are not spelled out. Encoding is checked
// along two paths, into a byte array at once and to a device in pieces, and both must yield Qt's
// bytes. The member search is held to hand-written answers instead. The last test closes the
// circle by decoding what the piecewise writer produced.
TEST(JsonLongString, DecodesAsQtDoes)
{
    const QList<QByteArray> strings{
        R"("")",
        R"("plain text")",
        R"("\"\\\/\b\f\n\r\t")",
        R"("\u00e9\u4e2d\uD83D\uDE00 pair, \uD83D lone high, \uDE00 lone low, \u0000 nul")",
        R"("line one\nline two\n")",
        "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 four bytes\"",
        "\"\xef\xbb\xbf starts with a byte order mark\"",
        "\"\xef\xbf\xbe noncharacter\"",
        "\"a\\n\xef\xbb\xbf mark after an escape\"",
        "\"\xef\xbb\xbf\xef\xbb\xbf two marks\"",
        "\"x\xef\xbb\xbf mark inside\"",
        "\"\xef\xbb\xbf mark, then an escape\\n\"",
        "\"\\n\xef\xbb\xbf mark after a first escape\"",
        // Broken UTF-8, which Qt refuses: a lone continuation, a cut
        // sequence before an escape and at the end, an overlong form, an
        // encoded surrogate, past U+10FFFF.
        "\"\x80\"",
        "\"\xc3\\n\"",
        "\"ab\xe4\xb8\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
    };
    for (const QByteArray& quoted : strings) {
        QJsonParseError error;
        // QJsonDocument has an object or an array at its root, so the string is wrapped in
        // brackets and read back as element 0.
        const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']', &error);
        const std::optional<QString> decoded = JsonLongString::decode(quoted);
        // Qt's verdict picks the branch: where the parser reports an error, decode must return
        // nothing. A new string can therefore join the list without saying whether it is valid.
        if (error.error != QJsonParseError::NoError) {
            EXPECT_FALSE(decoded) << quoted.toStdString();
            continue;
        }
        ASSERT_TRUE(decoded) << quoted.toStdString();
        EXPECT_EQ(*decoded, document.array().at(0).toString()) << quoted.toStdString();
    }
}

TEST(JsonLongString, FindsAMemberOnlyWhereItCannotBeMistaken)
{
    struct Case {
        QByteArray object;
        QByteArray value; // empty: not found
    };
    const QList<Case> cases{
        {R"({"id":"x","content":"the text","n":1})", R"("the text")"},
        {R"( { "content" : "a \" quote }" , "x" : [ "content" , {"content":"inner"} ] } )", R"("a \" quote }")"},
        {R"({"a":{"content":"nested"},"b":[1,"]",{"c":"}"}],"content":"top"})", R"("top")"},
        {R"({"n":-1.5e3,"t":true,"z":null,"content":"after literals"})", R"("after literals")"},
        {R"({"id":"x"})", {}},
        {R"({"content":5})", {}},
        {R"({"content":"one","content":"two"})", {}},
        {R"({"content":"one","\u0063ontent":"two"})", {}},
        {R"({"contents":"no"})", {}},
    };
    for (const Case& c : cases) {
        const auto span = JsonLongString::findMember(c.object, "content");
        // An empty value can mark "not found" because a string that is found has at least its two
        // quotes; even an empty text would be two bytes long.
        if (c.value.isEmpty()) {
            EXPECT_FALSE(span) << c.object.toStdString();
            continue;
        }
        ASSERT_TRUE(span) << c.object.toStdString();
        // The span is a start offset and the offset just past the closing quote. In the first case
        // the value starts at 20 and ends at 30, ten bytes for "the text" with its quotes.
        EXPECT_EQ(c.object.mid(span->first, span->second - span->first), c.value) << c.object.toStdString();
    }
}

// What QJsonDocument writes for `text` as an array's only element, quotes
// included.
QByteArray qtEncoded(const QString& text)
{
    // The compact form of a one-element array is ["ab"]; cutting the last byte and then the first
    // leaves "ab" with its quotes.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).chopped(1).sliced(1);
}

QByteArray encodedAtOnce(const QString& text)
{
    QByteArray out;
    JsonLongString::encode(text, out);
    return out;
}

QByteArray encodedInPieces(const QString& text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    qint64 written = 0;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function has
    // one to return.
    EXPECT_TRUE(JsonLongString::write(buffer, text, &error, &written)) << error.toStdString();
    // The count is of encoded bytes, quotes and escapes included, not of characters in the text.
    EXPECT_EQ(written, buffer.data().size());
    return buffer.data();
}

TEST(JsonLongString, EncodesAsQtDoes)
{
    QString controls;
    // U+0000 to U+001F, the characters JSON does not allow bare in a string. QString keeps its
    // length apart, so the leading nul does not end the text.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString pair = QStringLiteral("\U0001F600");
    // U+1F600 is D83D DE00 in UTF-16; taken apart, the two units serve below as lone halves, which
    // Qt's writer must be matched on as well.
    const QChar high = pair[0];
    const QChar low = pair[1];
    const QList<QString> texts{
        QString(),
        QStringLiteral("plain"),
        controls,
        QStringLiteral("\"quoted\" back\\slash /slash \x7f del"),
        QStringLiteral("caf\u00e9 \u4e2d \u2028 \ufeff \ufffe \uffff"),
        pair + QStringLiteral(" pair"),
        QString(high) + QStringLiteral(" lone high, then text"),
        QStringLiteral("lone low ") + low,
        QStringLiteral("ends on a high ") + high,
        QString(high) + high + low + QStringLiteral(" high before a pair"),
        QString(low) + high + QStringLiteral(" pair the wrong way round"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(encodedAtOnce(text), qtEncoded(text)) << qPrintable(text);
        EXPECT_EQ(encodedInPieces(text), qtEncoded(text)) << qPrintable(text);
    }

    // Units of every kind at random, long enough to be written in several
    // pieces, so that pairs and lone halves meet the pieces' edges.
    QRandomGenerator random(7);
    // Two high and two low surrogates are among the eleven kinds, so valid pairs, lone halves and
    // reversed halves all turn up by chance. The fixed seed repeats the same texts on each run.
    const char16_t kinds[] = {u'a', u'"', u'\\', u'\n', u'\x01', u'\u00e9', u'\u4e2d', 0xd83d, 0xde00, 0xdbff, 0xdfff};
    for (int round = 0; round < 4; ++round) {
        QString text;
        for (int i = 0; i < 300000; ++i)
            text += QChar(kinds[random.bounded(int(std::size(kinds)))]);
        EXPECT_EQ(encodedAtOnce(text), qtEncoded(text)) << round;
        EXPECT_EQ(encodedInPieces(text), qtEncoded(text)) << round;
    }
    // A pair across the edge of the first piece, and a lone high there.
    for (const QString& atEdge : {QString(pair), QString(high) + QLatin1Char('x')}) {
        // 65535 letters fill indexes 0 to 65534, so the first unit of atEdge is the last of the
        // first 65536 and its second unit opens the next piece. The number has to follow the
        // writer's piece length, or the test passes without touching an edge.
        const QString text = QString(64 * 1024 - 1, QLatin1Char('a')) + atEdge + QStringLiteral("tail");
        EXPECT_EQ(encodedInPieces(text), qtEncoded(text));
    }
}

TEST(JsonLongString, EncodedTextDecodesBack)
{
    // 16 units repeated 5000 times make 80000, more than the 65536 that the edge test above takes
    // as one piece.
    const QString text = QStringLiteral("line\n\t\"caf\u00e9\" \U0001F44D ").repeated(5000);
    EXPECT_EQ(JsonLongString::decode(encodedInPieces(text)), text);
}

} // namespace

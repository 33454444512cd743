// A long text taken out of a record's JSON: found only where it cannot be
// mistaken, and decoded exactly as Qt's parser decodes it, refusals
// included.
#include "store/JsonLongString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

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
        const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']', &error);
        const std::optional<QString> decoded = JsonLongString::decode(quoted);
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
        if (c.value.isEmpty()) {
            EXPECT_FALSE(span) << c.object.toStdString();
            continue;
        }
        ASSERT_TRUE(span) << c.object.toStdString();
        EXPECT_EQ(c.object.mid(span->first, span->second - span->first), c.value) << c.object.toStdString();
    }
}

} // namespace

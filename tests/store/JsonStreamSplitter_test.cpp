// A JSON object read as a stream: its grammar judged as Qt's own parser
// judges it, however the bytes are cut into pieces, its split arrays handed
// over element by element, and an element refused before it is read.
#include "store/JsonStreamSplitter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <limits>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Seen {
    QStringList members;  // "key=json"
    QStringList elements; // "key[index]=json"
};

// Splits "list", wants "kept", and stops at element `refuseAt` of "list".
JsonStreamSplitter::Receiver recorder(Seen& seen, qsizetype refuseAt = -1)
{
    return {
        [](const QString& key) { return key == "list"; },
        [](const QString& key) { return key == "kept" || key == "list"; },
        [&seen](const QString& key, QByteArray json) {
            seen.members << key + "=" + QString::fromUtf8(json);
            return true;
        },
        [refuseAt](const QString&, qsizetype index) { return index != refuseAt; },
        [&seen](const QString& key, qsizetype index, QByteArray json) {
            seen.elements << QString("%1[%2]=%3").arg(key).arg(index).arg(QString::fromUtf8(json));
            return true;
        },
        [&seen](const QString& key, qsizetype index) {
            seen.elements << QString("%1[%2] too large").arg(key).arg(index);
            return true;
        },
        /*divertedKey=*/{},
    };
}

// The verdict and what was handed over, for the document cut into pieces
// of `piece` bytes.
std::pair<JsonStreamSplitter::State, Seen> split(const QByteArray& json, qsizetype piece, qsizetype refuseAt = -1,
                                                 qint64 maxElementBytes = std::numeric_limits<qint64>::max())
{
    Seen seen;
    JsonStreamSplitter splitter(recorder(seen, refuseAt), maxElementBytes);
    for (qsizetype at = 0; at < json.size(); at += piece)
        if (!splitter.feed(json.constData() + at, qMin(piece, json.size() - at)))
            break;
    splitter.finish();
    return {splitter.state(), seen};
}

// Strict JSON, whatever the pieces: what passes, Qt's parser reads too, so
// an element handed over always parses. Qt lets through some that are not
// JSON ("\x", a bare tab in a string, ".5", "1."); they are refused here.
TEST(JsonStreamSplitter, JudgesStrictJsonWhereverThePiecesEnd)
{
    struct Case {
        QByteArray json;
        bool whole;
    };
    const QList<Case> cases{
        {R"({})", true},
        {R"(  { "a" : 1 } )", true},
        {R"({"a":[1,2.5,-0,1e10,-2.5E-3,0.5e+2,true,false,null,"s",{"b":[]},[[]]]})", true},
        {R"({"a":"\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00","b":"]}[{,"})", true},
        {R"({"list":[{"x":"}"},7],"kept":{"y":[1,{"z":null}]},"other":"v"})", true},
        {"{\"a\":\"caf\xc3\xa9\"}", true},
        {R"({"a":1,})", false},
        {R"({"a":[1,]})", false},
        {R"({"a":[,1]})", false},
        {R"({"a" 1})", false},
        {R"({"a":01})", false},
        {R"({"a":1.})", false},
        {R"({"a":.5})", false},
        {R"({"a":-})", false},
        {R"({"a":1e})", false},
        {R"({"a":+1})", false},
        {R"({"a":tru})", false},
        {R"({"a":nul})", false},
        {R"({"a":"\x"})", false},
        {R"({"a":"\u12G4"})", false},
        {"{\"a\":\"tab\tinside\"}", false},
        {R"({"a":"unterminated})", false},
        {R"({"a":1}})", false},
        {R"({"a":1} x)", false},
        {R"([1,2])", false},
        {R"("just text")", false},
        {R"({"a":[1}})", false},
        {R"({"a":{"b":1]})", false},
        {R"({1:2})", false},
        {R"({"a":1 "b":2})", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qMax<qsizetype>(1, c.json.size())}) {
            const JsonStreamSplitter::State state = split(c.json, piece).first;
            EXPECT_EQ(state, c.whole ? JsonStreamSplitter::State::complete : JsonStreamSplitter::State::malformed)
                << c.json.toStdString() << " in pieces of " << piece;
        }
        if (c.whole) {
            QJsonParseError error;
            QJsonDocument::fromJson(c.json, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << c.json.toStdString();
        }
    }
}

TEST(JsonStreamSplitter, HandsOverEachElementAndWantedMemberExactly)
{
    const QByteArray json = R"({ "kept" : {"y":[1,{"z":"]"}]} , "list":[ {"x":"}"} , 7,"s\"]",[3,[4]],-1.5e3,true ],)"
                            R"("other":[9], "\u006bept2":1})";
    const Seen expected{{R"(kept={"y":[1,{"z":"]"}]})"},
                        {R"(list[0]={"x":"}"})", "list[1]=7", R"(list[2]="s\"]")", "list[3]=[3,[4]]",
                         "list[4]=-1.5e3", "list[5]=true"}};
    for (qsizetype piece = 1; piece <= json.size(); ++piece) {
        const auto [state, seen] = split(json, piece);
        ASSERT_EQ(state, JsonStreamSplitter::State::complete) << piece;
        EXPECT_EQ(seen.members, expected.members) << piece;
        EXPECT_EQ(seen.elements, expected.elements) << piece;
    }
    // A key is compared as it decodes; a list that is no array comes whole.
    const auto [state, seen] = split(R"({"\u006cist":[1],"kept":2,"list2":[3]})", 4);
    EXPECT_EQ(state, JsonStreamSplitter::State::complete);
    EXPECT_EQ(seen.elements, QStringList{"list[0]=1"});
    EXPECT_EQ(split(R"({"list":{"a":1}})", 5).second.members, QStringList{R"(list={"a":1})"});
}

// Refused at its first byte, an element is never held, and nothing after it
// is read: the reading of a million elements ends at the one too many.
TEST(JsonStreamSplitter, AnElementRefusedEndsTheReadingBeforeItIsRead)
{
    QByteArray json = R"({"list":[)";
    for (int i = 0; i < 5; ++i)
        json += R"({"n":)" + QByteArray::number(i) + "},";
    const qsizetype refusedAt = json.size();
    json += R"({"n":5}, this is never looked at)";

    Seen seen;
    JsonStreamSplitter splitter(recorder(seen, 5));
    EXPECT_TRUE(splitter.feed(json.constData(), refusedAt)) << "five elements pass";
    EXPECT_EQ(seen.elements.size(), 5);
    EXPECT_FALSE(splitter.feed(json.constData() + refusedAt, 1)) << "the sixth is refused at its first byte";
    EXPECT_EQ(splitter.state(), JsonStreamSplitter::State::stopped);
    EXPECT_EQ(seen.elements.size(), 5);
    EXPECT_FALSE(splitter.feed(json.constData() + refusedAt + 1, json.size() - refusedAt - 1));
    EXPECT_FALSE(splitter.finish());
}

// An element longer than the limit is let go of as it streams, wherever the
// pieces end, and the reading goes on past it: a record larger than any the
// program writes is never held whole (a 250 MB text took gigabytes).
TEST(JsonStreamSplitter, AnElementPastTheByteLimitIsCountedNotHeld)
{
    // The limit is 8 bytes: "12345678" (with its quotes, 10) is past it,
    // [1,2,3,4] (9) too, {"a":123} (9) too; "123456" (8) is at it.
    const QByteArray json = R"({"list":["123456","12345678",[1,2,3,4],7,{"a":123}],"kept":"long value, not an element"})";
    for (qsizetype piece = 1; piece <= json.size(); ++piece) {
        const auto [state, seen] = split(json, piece, -1, 8);
        ASSERT_EQ(state, JsonStreamSplitter::State::complete) << piece;
        EXPECT_EQ(seen.elements, (QStringList{R"(list[0]="123456")", "list[1] too large", "list[2] too large",
                                              "list[3]=7", "list[4] too large"}))
            << piece;
        EXPECT_EQ(seen.members, QStringList{R"(kept="long value, not an element")"}) << "members have no such limit";
    }
    // What is let go of is still judged: a fault inside it spoils the document.
    EXPECT_EQ(split(R"({"list":["123456789\x"]})", 3, -1, 8).first, JsonStreamSplitter::State::malformed);
    EXPECT_EQ(split(R"({"list":[[1,2,3,4,5,]]})", 3, -1, 8).first, JsonStreamSplitter::State::malformed);
}

TEST(JsonStreamSplitter, NestingDeeperThanQtReadsIsRefused)
{
    const auto nested = [](int depth) {
        return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    EXPECT_EQ(split(nested(JsonStreamSplitter::maxDepth), 64).first, JsonStreamSplitter::State::complete);
    EXPECT_EQ(split(nested(JsonStreamSplitter::maxDepth + 1), 64).first, JsonStreamSplitter::State::malformed);
    EXPECT_EQ(split(nested(100000), 4096).first, JsonStreamSplitter::State::malformed);
}

} // namespace

// The diverted member of each element comes as its text, decoded as Qt
// decodes it, wherever the pieces cut its escapes and characters; the
// element's JSON holds "" in its place, and nested or escaped names of it
// stay in the JSON.
TEST(JsonStreamSplitter, ADivertedMemberComesAsTextWhereverThePiecesEnd)
{
    const QList<QByteArray> strings{
        R"("")",
        R"("plain words")",
        R"("\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00 tail")",
        "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe6\x97\xa5\"",
        "\"\xef\xbb\xbfstarts with a mark\"",
        "\"\xef\xbb\xbfmark, then \\n an escape\"",
        R"("\u0000 and \ud800 alone")",
    };
    for (const QByteArray& quoted : strings) {
        const QByteArray element = R"({"id":1,"content":)" + quoted + R"(,"nested":{"content":"stays"},"con\u0074ent2":"x"})";
        const QByteArray json = R"({"list":[)" + element + "," + element + "]}";
        const QString expected = QJsonDocument::fromJson("[" + quoted + "]").array().at(0).toString();
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), json.size()}) {
            QList<std::optional<QString>> texts;
            QStringList elements;
            JsonStreamSplitter::Receiver receiver{[](const QString&) { return true; },
                                                  [](const QString&) { return false; },
                                                  {},
                                                  {},
                                                  {},
                                                  {},
                                                  "content"};
            JsonStreamSplitter* self = nullptr;
            receiver.element = [&](const QString&, qsizetype, QByteArray held) {
                texts << self->takeDivertedText();
                elements << QString::fromUtf8(held);
                return true;
            };
            JsonStreamSplitter splitter(receiver);
            self = &splitter;
            for (qsizetype at = 0; at < json.size(); at += piece)
                ASSERT_TRUE(splitter.feed(json.constData() + at, qMin(piece, json.size() - at)));
            ASSERT_TRUE(splitter.finish()) << quoted.toStdString();
            const QString held = QString::fromUtf8(R"({"id":1,"content":"","nested":{"content":"stays"},"con\u0074ent2":"x"})");
            EXPECT_EQ(elements, (QStringList{held, held})) << quoted.toStdString() << " in pieces of " << piece;
            EXPECT_EQ(texts, (QList<std::optional<QString>>{expected, expected}))
                << quoted.toStdString() << " in pieces of " << piece;
        }
    }
}

// A diverted text counts towards the element's limit, and one Qt could
// not decode leaves an element Qt refuses as well.
TEST(JsonStreamSplitter, ADivertedMemberKeepsTheLimitAndTheGrammar)
{
    const struct {
        QByteArray content;
        qint64 limit;
        JsonStreamSplitter::State state;
        qsizetype tooLarge;
    } cases[] = {
        {QByteArray(100, 'a'), 1000, JsonStreamSplitter::State::complete, 0},
        {QByteArray(2000, 'a'), 1000, JsonStreamSplitter::State::complete, 1},
        {"broken \xc3 here", 1000, JsonStreamSplitter::State::complete, 0},
    };
    for (const auto& c : cases) {
        const QByteArray json = R"({"list":[{"content":")" + c.content + R"("},{"content":"b"}]})";
        qsizetype tooLarge = 0;
        QList<std::optional<QString>> texts;
        QList<bool> readable;
        JsonStreamSplitter* self = nullptr;
        JsonStreamSplitter splitter({[](const QString&) { return true; }, [](const QString&) { return false; }, {}, {},
                                     [&](const QString&, qsizetype, QByteArray held) {
                                         readable << !QJsonDocument::fromJson(held).isNull();
                                         texts << self->takeDivertedText();
                                         return true;
                                     },
                                     [&](const QString&, qsizetype) {
                                         ++tooLarge;
                                         return true;
                                     },
                                     "content"},
                                    c.limit);
        self = &splitter;
        for (qsizetype at = 0; at < json.size(); at += 7)
            if (!splitter.feed(json.constData() + at, qMin<qsizetype>(7, json.size() - at)))
                break;
        splitter.finish();
        EXPECT_EQ(splitter.state(), c.state) << c.content.left(20).toStdString();
        EXPECT_EQ(tooLarge, c.tooLarge) << c.content.left(20).toStdString();
        EXPECT_EQ(texts.constLast(), QString("b"));
        if (c.content.startsWith("broken")) {
            EXPECT_EQ(texts.constFirst(), std::nullopt);
            EXPECT_EQ(readable, (QList<bool>{false, true}));
        }
    }
}

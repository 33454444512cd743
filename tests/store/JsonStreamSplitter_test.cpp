// A JSON object read as a stream: its grammar judged as Qt's own parser
// judges it, however the bytes are cut into pieces, its split arrays handed
// over element by element, and an element refused before it is read.
#include "store/JsonStreamSplitter.h"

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

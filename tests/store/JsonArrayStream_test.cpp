// A JSON array written one object at a time: the same bytes as the whole
// document, with a long member never handed to the device in one piece.
#include "store/JsonArrayStream.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Keeps what is written and the largest single write.
class RecordingDevice : public QBuffer {
public:
    qint64 largestWrite = 0;

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        // A write to the device arrives here with its size, so the maximum shows how large a piece
        // the stream handed over at once.
        largestWrite = std::max(largestWrite, size);
        return QBuffer::writeData(data, size);
    }
};

TEST(JsonArrayStream, WritesWhatTheWholeDocumentWouldWithLongMembersInPieces)
{
    // 14 UTF-16 units repeated 400000 times make 5.6 million, so writing the text in one go would
    // break the 1 MiB bound checked below. The accent, quotes and newlines make its JSON longer
    // than the text itself.
    const QString longText = QStringLiteral("caf\u00e9 \"quoted\"\n").repeated(400000);
    const QJsonObject shortOne{{QStringLiteral("a"), 1.5}, {QStringLiteral("flag"), true}};
    QJsonObject full{{QStringLiteral("body"), longText},
                     {QStringLiteral("id"), QStringLiteral("x")},
                     {QStringLiteral("zeta"), longText.left(100)}};
    QJsonObject withoutLong = full;
    // The object given to the stream holds "" where a long text belongs; the text itself travels
    // in append's second argument.
    withoutLong.insert(QStringLiteral("body"), QStringLiteral(""));
    withoutLong.insert(QStringLiteral("zeta"), QStringLiteral(""));

    struct Case {
        const char* name;
        QList<QJsonObject> objects;
    };
    const QList<Case> cases{{"empty", {}}, {"short only", {shortOne}}, {"long between short", {shortOne, full, shortOne}}};
    for (const Case& c : cases) {
        RecordingDevice device;
        device.open(QIODevice::WriteOnly);
        JsonArrayStream stream(device);
        QJsonArray whole;
        for (const QJsonObject& object : c.objects) {
            whole.append(object);
            // The long members are listed with zeta first, while QJsonObject keeps its keys sorted
            // and writes body first, so the order of this list must not show in the output.
            if (object == full)
                ASSERT_TRUE(stream.append(withoutLong, {{QStringLiteral("zeta"), longText.left(100)},
                                                        {QStringLiteral("body"), longText}}));
            else
                ASSERT_TRUE(stream.append(object));
        }
        ASSERT_TRUE(stream.finish()) << stream.error().toStdString();
        EXPECT_EQ(device.data(), QJsonDocument(whole).toJson(QJsonDocument::Compact)) << c.name;
        EXPECT_LT(device.largestWrite, 1024 * 1024) << c.name << ": a long text went to the device whole";
    }
}

TEST(JsonArrayStream, AMemberTheObjectLacksFailsTheWrite)
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    JsonArrayStream stream(device);
    // Here body already holds a text instead of "", so append must return false and leave a
    // message in error().
    EXPECT_FALSE(stream.append(QJsonObject{{QStringLiteral("body"), QStringLiteral("not empty")}},
                               {{QStringLiteral("body"), QStringLiteral("text")}}));
    EXPECT_FALSE(stream.error().isEmpty());
}

} // namespace

// The rarely set fields of a history item: kept in a block the item holds
// only while one of them is set, shared by copies until one is changed,
// and written to and read from the history file as before.
#include "RareFieldSamples.h"
#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "FileBytes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What the item's record holds, as the history file writes it.
QJsonObject recordOf(const ClipboardItem& item)
{
    const std::optional<QString> imageName =
        item.isImage ? std::optional<QString>(HistoryFile::imageFileNameFor(item)) : std::nullopt;
    return PersistentClipboardItem::fromItem(item, imageName).toJson(DateStyle::ReferenceSeconds);
}

struct FieldCase {
    const char* field;
    std::function<void(ClipboardItem&)> set;
    std::function<void(ClipboardItem&)> clear;
    std::function<bool(const ClipboardItem&)> isSet;
};

// Each rare field, set to a value and back to empty through its setter.
QList<FieldCase> everyRareField()
{
    const QString text = QStringLiteral("x");
    const QDateTime when = sampleTime(0);
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
#define RARE_FIELD(name, setter, value, empty)                                                                    \
    FieldCase                                                                                                      \
    {                                                                                                              \
        #name, [=](ClipboardItem& i) { i.setter(value); }, [](ClipboardItem& i) { i.setter(empty); },              \
            [](const ClipboardItem& i) { return !i.name().isNull(); }                                              \
    }
#define RARE_OPTIONAL(name, setter, value)                                                                        \
    FieldCase                                                                                                      \
    {                                                                                                              \
        #name, [=](ClipboardItem& i) { i.setter(value); }, [](ClipboardItem& i) { i.setter(std::nullopt); },       \
            [](const ClipboardItem& i) { return i.name().has_value(); }                                            \
    }
    return {
        RARE_OPTIONAL(sourceContextBefore, setSourceContextBefore, text),
        RARE_OPTIONAL(sourceContextAfter, setSourceContextAfter, text),
        RARE_OPTIONAL(customLabel, setCustomLabel, text),
        RARE_FIELD(thumbnail, setThumbnail, picture, QImage()),
        RARE_OPTIONAL(imageSize, setImageSize, QSizeF(2, 2)),
        RARE_OPTIONAL(detectedLanguage, setDetectedLanguage, text),
        RARE_OPTIONAL(richPreview, setRichPreview, text),
        RARE_OPTIONAL(inlineCodeSegments, setInlineCodeSegments, QStringList{text}),
        RARE_OPTIONAL(rtfData, setRtfData, QByteArray("{\\rtf1}")),
        RARE_OPTIONAL(htmlData, setHtmlData, QByteArray("<b>")),
        RARE_OPTIONAL(fileURL, setFileURL, QUrl(QStringLiteral("file:///x"))),
        RARE_OPTIONAL(fileName, setFileName, text),
        RARE_OPTIONAL(fileSize, setFileSize, qint64(0)),
        RARE_FIELD(fileIcon, setFileIcon, picture, QImage()),
        RARE_OPTIONAL(translation, setTranslation, text),
        RARE_OPTIONAL(translationTargetLanguage, setTranslationTargetLanguage, text),
        RARE_OPTIONAL(translationSourceLanguage, setTranslationSourceLanguage, text),
        RARE_OPTIONAL(translationError, setTranslationError, text),
        RARE_OPTIONAL(translationStartedAt, setTranslationStartedAt, when),
        RARE_OPTIONAL(transformInFlightTitle, setTransformInFlightTitle, text),
        RARE_OPTIONAL(transformError, setTransformError, text),
        RARE_OPTIONAL(transformStartedAt, setTransformStartedAt, when),
        RARE_OPTIONAL(suggestFirstUseAt, setSuggestFirstUseAt, when),
        RARE_OPTIONAL(suggestLastUseAt, setSuggestLastUseAt, when),
    };
#undef RARE_FIELD
#undef RARE_OPTIONAL
}

} // namespace

// Any one field makes the block, alone; the block goes when the last set
// field is cleared, and not before. An empty value (an empty text, a zero
// size) is a value, as it was.
TEST(RareItemFieldsTest, AnyOneFieldMakesTheBlockAndClearingTheLastLetsItGo)
{
    const QList<FieldCase> fields = everyRareField();
    ASSERT_EQ(fields.size(), 24);
    for (const FieldCase& field : fields) {
        SCOPED_TRACE(field.field);
        ClipboardItem item = ClipboardItem::makeText(QStringLiteral("text"));
        EXPECT_FALSE(item.hasRareFields());
        field.clear(item);
        EXPECT_FALSE(item.hasRareFields()) << "clearing what is not set makes nothing";

        field.set(item);
        EXPECT_TRUE(item.hasRareFields());
        EXPECT_TRUE(field.isSet(item));
        for (const FieldCase& other : fields) {
            if (&other != &field) {
                EXPECT_FALSE(other.isSet(item)) << other.field;
            }
        }

        // With a second field set, clearing the first keeps the block.
        const FieldCase& second = &field == &fields.first() ? fields.last() : fields.first();
        second.set(item);
        field.clear(item);
        EXPECT_TRUE(item.hasRareFields());
        EXPECT_FALSE(field.isSet(item));
        second.clear(item);
        EXPECT_FALSE(item.hasRareFields());
    }
}

// A copy shares the block until one side changes a field; then each has
// its own, and neither sees the other's change.
TEST(RareItemFieldsTest, CopiesShareTheBlockUntilOneOfThemChangesIt)
{
    ClipboardItem original = sampleText(QStringLiteral("shared"));
    original.setCustomLabel(QStringLiteral("label"));
    original.setHtmlData(QByteArray("<i>shared</i>"));

    ClipboardItem copy = original;
    EXPECT_EQ(&copy.customLabel(), &original.customLabel()) << "a copy holds the same block";

    copy.setCustomLabel(QStringLiteral("changed"));
    EXPECT_NE(&copy.customLabel(), &original.customLabel());
    EXPECT_EQ(original.customLabel(), QStringLiteral("label"));
    EXPECT_EQ(copy.customLabel(), QStringLiteral("changed"));
    EXPECT_EQ(copy.htmlData(), original.htmlData());

    // Clearing every field of one copy leaves the other whole.
    ClipboardItem cleared = original;
    cleared.setCustomLabel(std::nullopt);
    cleared.setHtmlData(std::nullopt);
    EXPECT_FALSE(cleared.hasRareFields());
    EXPECT_EQ(original.customLabel(), QStringLiteral("label"));
    EXPECT_EQ(original.htmlData(), QByteArray("<i>shared</i>"));

    // A move takes the block along; assigning over an item drops its own.
    ClipboardItem moved = std::move(copy);
    EXPECT_EQ(moved.customLabel(), QStringLiteral("changed"));
    EXPECT_EQ(moved.htmlData(), QByteArray("<i>shared</i>"));
    ClipboardItem target = sampleText(QStringLiteral("target"));
    target.setTranslation(QStringLiteral("Ziel"));
    target = cleared;
    EXPECT_FALSE(target.translation());
    EXPECT_FALSE(target.hasRareFields());

    // Lists of items copy and grow as before.
    QList<ClipboardItem> list{original, moved};
    QList<ClipboardItem> listCopy = list;
    listCopy[0].setCustomLabel(QStringLiteral("in the copy"));
    for (int i = 0; i < 100; ++i)
        list.append(sampleText(QString::number(i)));
    EXPECT_EQ(list[0].customLabel(), QStringLiteral("label"));
    EXPECT_EQ(list[1].customLabel(), QStringLiteral("changed"));
    EXPECT_EQ(listCopy[0].customLabel(), QStringLiteral("in the copy"));
}

class RareFieldsHistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1234567");
    }

    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    const QString filePath = root.filePath(QStringLiteral("notes.txt"));
    ManualClock clock{sampleTime(10)};
};

// Each item is written with the keys of its fields, read back with the
// same record, holding the block only when a stored field needs it, and
// written back as the same bytes.
TEST_F(RareFieldsHistoryFileTest, ItemsWithAndWithoutRareFieldsReadBackAsWritten)
{
    for (const RareFieldSample& sample : rareFieldSamples(filePath)) {
        SCOPED_TRACE(sample.what);
        const ClipboardItem item = sample.make();
        HistoryFile(dir, clock).save({item});
        const QByteArray written = readFile(dir + QStringLiteral("/history.json"));
        const QJsonArray records = QJsonDocument::fromJson(written).array();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(optionalKeys(records[0].toObject()), sample.storedKeys);

        const QList<ClipboardItem> loaded = HistoryFile(dir, clock).load().items;
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(recordOf(loaded[0]), recordOf(item));
        EXPECT_EQ(loaded[0].hasRareFields(), sample.readBackWithRareFields);

        HistoryFile(dir, clock).save(loaded);
        EXPECT_EQ(readFile(dir + QStringLiteral("/history.json")), written);
    }
}

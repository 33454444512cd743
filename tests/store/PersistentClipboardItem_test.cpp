/*
 * Checks the stored form of a clipboard item in both directions. An item goes through
 * PersistentClipboardItem::fromItem and toJson to become JSON; fromJson checks the types of the
 * keys and gives a record; toClipboardItem then rebuilds an item or refuses, while
 * ClipboardItem::restoreFields lays a record over an existing item. Most read cases start from one
 * minimal record and change a few keys, so that each shows a single rule. Picture and file items
 * depend on the disk as well, so those cases build real files in temporary folders.
 */
#include "store/PersistentClipboardItem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Takes times with or without a fraction of a second. A string it cannot parse gives an invalid
// QDateTime and no error, so the literals have to be well formed.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QLatin1String(iso), Qt::ISODateWithMs).toUTC();
}

// A text item with every stored field set.
ClipboardItem fullTextItem()
{
    // The outer spaces are there on purpose: content must come back with them, while the preview
    // is trimmed.
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("  def f():\n    return 1  "));
    // An eighth of a second is exact in binary, which suits a time that is stored as a
    // floating-point number of seconds.
    item.timestamp = utc("2025-03-01T09:30:00.125Z");
    item.sourceApp = QStringLiteral("Editor");
    item.sourceWindowTitle = QStringLiteral("main.py");
    item.setSourceContextBefore(QStringLiteral("before"));
    item.setSourceContextAfter(QStringLiteral("after"));
    item.setCustomLabel(QStringLiteral("snippet"));
    item.customLabelColor = BoardAccentColor::teal;
    item.isMerged = true;
    item.mergedCount = 3;
    item.isCode = true;
    item.setDetectedLanguage(QStringLiteral("python"));
    item.isMarkdown = false;
    // The rich preview, the code segments, the translation error and the title of a running
    // transform are set only so that the round trip can show them being dropped.
    item.setRichPreview(QStringLiteral("rich"));
    item.setInlineCodeSegments(QStringList{QStringLiteral("f")});
    item.setRtfData(QByteArrayLiteral("{\\rtf1 hi}"));
    item.setHtmlData(QByteArrayLiteral("<code>f</code>"));
    item.category = ItemCategory::code;
    item.setTranslation(QStringLiteral("translated"));
    item.setTranslationTargetLanguage(QStringLiteral("de"));
    item.setTranslationSourceLanguage(QStringLiteral("en"));
    item.setTranslationError(QStringLiteral("old error"));
    item.setTransformInFlightTitle(QStringLiteral("Working"));
    item.suggestUseCount = 4;
    item.setSuggestFirstUseAt(utc("2025-02-01T00:00:00.5Z"));
    item.setSuggestLastUseAt(utc("2025-02-02T00:00:00Z"));
    return item;
}

// Exactly the ten keys a record must have. The timestamp is in reference seconds, so a case that
// reads ISO 8601 has to replace it.
QJsonObject minimalRecord()
{
    return QJsonObject{
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"content", "hello"},
        {"preview", "hello"},
        {"timestamp", 762000000.25},
        {"isImage", false},
        {"isFile", false},
        {"isCode", false},
        {"isMerged", false},
        {"mergedCount", 0},
        {"isMarkdown", false},
    };
}

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkGreen);
    return image;
}

QString writePng(const QString& path, QSize size)
{
    EXPECT_TRUE(picture(size).save(path, "PNG"));
    return path;
}

// Reads a record that is expected to be valid. A refusal is reported with its reason, and the
// empty record returned in its place lets the test go on without reading an empty optional.
PersistentClipboardItem record(const QJsonObject& json)
{
    QString error;
    auto r = PersistentClipboardItem::fromJson(json, DateStyle::ReferenceSeconds, &error);
    EXPECT_TRUE(r) << error.toStdString();
    return r.value_or(PersistentClipboardItem{});
}

// Lays the changes over a copy of the base. An existing key is replaced whole, nested objects are
// not merged, and no key can be removed this way.
QJsonObject with(QJsonObject base, const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

TEST(PersistentClipboardItemTest, TextItemSurvivesTheRoundTrip)
{
    const ClipboardItem item = fullTextItem();
    const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds);
    // Through the text form, as the file holds it.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object();
    const auto back = record(reread).toClipboardItem(QDir::tempPath());
    ASSERT_TRUE(back);

    EXPECT_EQ(back->id, item.id);
    EXPECT_EQ(back->timestamp, item.timestamp); // milliseconds kept
    EXPECT_EQ(back->content, item.content);
    // The preview is the trimmed content. The inner newline and the indentation stay.
    EXPECT_EQ(back->preview, QStringLiteral("def f():\n    return 1"));
    EXPECT_EQ(back->sourceApp, item.sourceApp);
    EXPECT_EQ(back->sourceWindowTitle, item.sourceWindowTitle);
    EXPECT_EQ(back->sourceContextBefore(), item.sourceContextBefore());
    EXPECT_EQ(back->sourceContextAfter(), item.sourceContextAfter());
    EXPECT_EQ(back->customLabel(), item.customLabel());
    EXPECT_EQ(back->customLabelColor, item.customLabelColor);
    EXPECT_TRUE(back->isMerged);
    EXPECT_EQ(back->mergedCount, 3);
    EXPECT_TRUE(back->isCode);
    EXPECT_EQ(back->detectedLanguage(), item.detectedLanguage());
    EXPECT_EQ(back->rtfData(), item.rtfData());
    EXPECT_EQ(back->htmlData(), item.htmlData());
    EXPECT_EQ(back->category, ItemCategory::code);
    EXPECT_EQ(back->translation(), item.translation());
    EXPECT_EQ(back->translationTargetLanguage(), item.translationTargetLanguage());
    EXPECT_EQ(back->translationSourceLanguage(), item.translationSourceLanguage());
    EXPECT_EQ(back->suggestUseCount, 4);
    EXPECT_EQ(back->suggestFirstUseAt(), item.suggestFirstUseAt());
    EXPECT_EQ(back->suggestLastUseAt(), item.suggestLastUseAt());
    // Display state and work in progress do not outlive the process.
    EXPECT_FALSE(back->richPreview());
    EXPECT_FALSE(back->inlineCodeSegments());
    EXPECT_FALSE(back->translationError());
    EXPECT_FALSE(back->transformInFlightTitle());
}

TEST(PersistentClipboardItemTest, WrittenFormUsesUpperCaseIdsAndReferenceSeconds)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("x"));
    // Given in lower case and expected in upper case below. QUuid writes lower case itself, so the
    // conversion is a step of its own that must not get lost.
    item.id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    item.timestamp = utc("2001-01-01T00:00:01.500Z");
    const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds);
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // Seconds are counted from the start of 2001 in UTC, so a time one and a half seconds later is
    // written as 1.5.
    EXPECT_DOUBLE_EQ(json.value("timestamp").toDouble(), 1.5);
    // Absent optionals are left out, not written as null.
    EXPECT_FALSE(json.contains("sourceApp"));
    EXPECT_FALSE(json.contains("suggestUseCount"));
    EXPECT_FALSE(json.contains("category"));
    // The ten required keys and nothing else. A new optional field that is written even when unset
    // would break this count.
    EXPECT_EQ(json.size(), 10);
}

// Writing cuts the fraction off: 30:00.750 becomes 30:00, where rounding would give 30:01. Reading
// is strict: an offset is converted to UTC, so 10:30+01:00 is 09:30Z, but a fraction, a space in
// place of the "T" or a plain number is refused.
TEST(PersistentClipboardItemTest, Iso8601DatesAreWholeSecondsInUtc)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("x"));
    item.timestamp = utc("2025-03-01T09:30:00.750Z");
    const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::Iso8601);
    EXPECT_EQ(json.value("timestamp").toString(), QStringLiteral("2025-03-01T09:30:00Z"));

    const auto read = [](const QJsonValue& date) {
        QJsonObject o = minimalRecord();
        o.insert("timestamp", date);
        return PersistentClipboardItem::fromJson(o, DateStyle::Iso8601);
    };
    ASSERT_TRUE(read(QStringLiteral("2025-03-01T09:30:00Z")));
    EXPECT_EQ(read(QStringLiteral("2025-03-01T10:30:00+01:00"))->timestamp, utc("2025-03-01T09:30:00Z"));
    EXPECT_FALSE(read(QStringLiteral("2025-03-01T09:30:00.5Z")));
    EXPECT_FALSE(read(QStringLiteral("2025-03-01 09:30:00")));
    EXPECT_FALSE(read(762000000.0));
}

// One row of the typing table. Changes are applied before removals, so a key named in both would
// be missing in the end.
struct TypingCase {
    const char* label;
    QJsonObject changes;        // merged over the minimal record
    QStringList removed;        // keys taken out of it
    bool decodes;
};

class RecordTypingTest : public ::testing::TestWithParam<TypingCase> {};

// A refused record must also explain itself: besides failing to decode, it has to leave a message
// in error.
TEST_P(RecordTypingTest, AppliesTheTypingRules)
{
    const TypingCase& c = GetParam();
    QJsonObject json = with(minimalRecord(), c.changes);
    for (const QString& key : c.removed)
        json.remove(key);
    QString error;
    const auto r = PersistentClipboardItem::fromJson(json, DateStyle::ReferenceSeconds, &error);
    EXPECT_EQ(bool(r), c.decodes) << error.toStdString();
    if (!c.decodes) {
        EXPECT_FALSE(error.isEmpty());
    }
}

// Required keys must be present, not null and of the right type; an optional null counts as
// absent, but a wrong type fails. Counts take 2.0 and refuse 1.5, while a width may have a
// fraction. An unknown colour fails the record, whereas an unknown category or key does not. The
// large file size is 2^53 + 1, which a double cannot hold exactly. Labels become test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordTypingTest,
    ::testing::Values(
        TypingCase{"minimal", {}, {}, true},
        TypingCase{"noId", {}, {"id"}, false},
        TypingCase{"noContent", {}, {"content"}, false},
        TypingCase{"noPreview", {}, {"preview"}, false},
        TypingCase{"noTimestamp", {}, {"timestamp"}, false},
        TypingCase{"noIsImage", {}, {"isImage"}, false},
        TypingCase{"noIsFile", {}, {"isFile"}, false},
        TypingCase{"noIsCode", {}, {"isCode"}, false},
        TypingCase{"noIsMerged", {}, {"isMerged"}, false},
        TypingCase{"noMergedCount", {}, {"mergedCount"}, false},
        TypingCase{"noIsMarkdown", {}, {"isMarkdown"}, false},
        TypingCase{"requiredNull", {{"preview", QJsonValue::Null}}, {}, false},
        TypingCase{"lowerCaseId", {{"id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"}}, {}, true},
        TypingCase{"bracedId", {{"id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}}, {}, false},
        TypingCase{"notAUuid", {{"id", "6F9619FF-8B86-D011-B42D"}}, {}, false},
        TypingCase{"numberId", {{"id", 5}}, {}, false},
        TypingCase{"boolAsNumber", {{"isImage", 1}}, {}, false},
        TypingCase{"countAsText", {{"mergedCount", "3"}}, {}, false},
        TypingCase{"countWithFraction", {{"mergedCount", 1.5}}, {}, false},
        TypingCase{"countWholeDouble", {{"mergedCount", 2.0}}, {}, true},
        TypingCase{"timestampAsText", {{"timestamp", "2025-03-01T09:30:00Z"}}, {}, false},
        TypingCase{"optionalNull", {{"sourceApp", QJsonValue::Null}, {"fileSize", QJsonValue::Null}}, {}, true},
        TypingCase{"optionalWrongType", {{"sourceApp", 5}}, {}, false},
        TypingCase{"fileSizeAsText", {{"fileSize", "12"}}, {}, false},
        TypingCase{"fileSizeLarge", {{"fileSize", qint64(9007199254740993LL)}}, {}, true},
        TypingCase{"widthAsText", {{"imageWidth", "12"}}, {}, false},
        TypingCase{"widthFraction", {{"imageWidth", 12.5}}, {}, true},
        TypingCase{"colourKnown", {{"customLabelColor", "teal"}}, {}, true},
        TypingCase{"colourCapitalised", {{"customLabelColor", "Blue"}}, {}, false},
        TypingCase{"colourUnknown", {{"customLabelColor", "magenta"}}, {}, false},
        TypingCase{"categoryUnknown", {{"category", "weird"}}, {}, true},
        TypingCase{"categoryWrongType", {{"category", true}}, {}, false},
        TypingCase{"suggestDateWrongType", {{"suggestFirstUseAt", true}}, {}, false},
        TypingCase{"useCountFraction", {{"suggestUseCount", 0.5}}, {}, false},
        TypingCase{"unknownKey", {{"somethingNew", QJsonObject{{"x", 1}}}}, {}, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PersistentClipboardItemTest, UnknownCategoryReadsAsNoCategory)
{
    ClipboardItem base = ClipboardItem::makeText(QStringLiteral("x"));
    base.category = ItemCategory::url;
    const auto unknown = record(with(minimalRecord(), {{"category", "weird"}}));
    // The key is present but names no known category, so it clears the url category of the base.
    // The record has to keep "unknown" apart from "absent" for the next check to differ.
    EXPECT_FALSE(ClipboardItem::restoreFields(base, unknown).category);
    // An absent key leaves the item's own category.
    EXPECT_EQ(ClipboardItem::restoreFields(base, record(minimalRecord())).category, ItemCategory::url);
    EXPECT_EQ(record(with(minimalRecord(), {{"category", "email"}})).toClipboardItem(QString())->category,
              ItemCategory::email);
}

// The limit is inclusive and applies to the raw bytes, not to the longer base64 text: exactly
// maxFlavourBytes is stored and one byte more is not. The forms are judged separately, so an
// oversized one does not take the other with it.
TEST(PersistentClipboardItemTest, FlavoursOverTheLimitStayOut)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("x"));
    item.setRtfData(QByteArray(PersistentClipboardItem::maxFlavourBytes, 'r'));
    item.setHtmlData(QByteArray(PersistentClipboardItem::maxFlavourBytes + 1, 'h'));
    auto r = PersistentClipboardItem::fromItem(item, std::nullopt);
    EXPECT_TRUE(r.rtfBase64);
    EXPECT_FALSE(r.htmlBase64);

    item.setRtfData(QByteArray(PersistentClipboardItem::maxFlavourBytes + 1, 'r'));
    item.setHtmlData(QByteArray(10, 'h'));
    r = PersistentClipboardItem::fromItem(item, std::nullopt);
    EXPECT_FALSE(r.rtfBase64);
    ASSERT_TRUE(r.htmlBase64);
    EXPECT_EQ(QByteArray::fromBase64(r.htmlBase64->toLatin1()), QByteArray(10, 'h'));
}

// Decoding has to be strict. Qt's default base64 decoding skips characters outside the alphabet
// and would turn the first string into a few meaningless bytes instead of reporting failure.
TEST(PersistentClipboardItemTest, BadBase64LosesOnlyThatFlavour)
{
    const auto item = record(with(minimalRecord(), {{"rtfBase64", "!!not base64!!"}, {"htmlBase64", "PGI+aGk8L2I+"}}))
                          .toClipboardItem(QString());
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->rtfData());
    EXPECT_EQ(item->htmlData(), QByteArrayLiteral("<b>hi</b>"));
}

TEST(PersistentClipboardItemTest, TranslationInFlightIsNeitherWrittenNorRestored)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("Hallo"));
    item.setTranslation(QStringLiteral("Hello (older)"));
    // The marker takes the place of the target language while a translation runs. All three
    // translation fields then stay out of the file, the older finished text included.
    item.setTranslationTargetLanguage(ClipboardItem::inFlightMarker());
    item.setTranslationSourceLanguage(QStringLiteral("de"));
    const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds);
    EXPECT_FALSE(json.contains("translation"));
    EXPECT_FALSE(json.contains("translationTargetLanguage"));
    EXPECT_FALSE(json.contains("translationSourceLanguage"));

    const ClipboardItem base = ClipboardItem::makeText(QStringLiteral("Hallo"));
    // A translation is restored only if both its text and a real target language are there. The
    // source language is optional, and it is not restored alone, as the "noTarget" row shows.
    const struct {
        const char* label;
        QJsonObject keys;
        bool restored;
    } cases[] = {
        {"marker", {{"translation", "Hello"}, {"translationTargetLanguage", "__in_flight__"}}, false},
        {"noTarget", {{"translation", "Hello"}, {"translationSourceLanguage", "de"}}, false},
        {"noText", {{"translationTargetLanguage", "en"}}, false},
        {"noSource", {{"translation", "Hello"}, {"translationTargetLanguage", "en"}}, true},
    };
    for (const auto& c : cases) {
        const ClipboardItem restored = ClipboardItem::restoreFields(base, record(with(minimalRecord(), c.keys)));
        EXPECT_EQ(bool(restored.translation()), c.restored) << c.label;
        EXPECT_EQ(bool(restored.translationTargetLanguage()), c.restored) << c.label;
        EXPECT_FALSE(restored.translationSourceLanguage()) << c.label;
    }
}

// Here a missing key means zero and overwrites the item's own count: the 9 becomes 0. That differs
// from category, where a missing key leaves the item's value alone.
TEST(PersistentClipboardItemTest, ZeroUseCountIsLeftOutAndReadsAsZero)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("x"));
    item.suggestUseCount = 0;
    const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds);
    EXPECT_FALSE(json.contains("suggestUseCount"));
    ClipboardItem counted = item;
    counted.suggestUseCount = 9;
    EXPECT_EQ(ClipboardItem::restoreFields(counted, record(json)).suggestUseCount, 0);
}

// The stored preview is a required key, yet for text its value is ignored: "stale" gives way to
// the trimmed content.
TEST(PersistentClipboardItemTest, TextPreviewIsRecomputedFromContent)
{
    const auto item = record(with(minimalRecord(), {{"content", "  fresh text \n"}, {"preview", "stale"}}))
                          .toClipboardItem(QString());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->preview, QStringLiteral("fresh text"));
}

// Keeps one good picture, 640 by 360, in a folder of its own. Cases name it through imageFileName,
// which is looked up in that folder.
class ImageRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        images = dir.filePath(QStringLiteral("images"));
        QDir().mkpath(images);
        writePng(QDir(images).filePath(QStringLiteral("pic.png")), {640, 360});
    }

    std::optional<ClipboardItem> rebuild(const QJsonObject& changes)
    {
        // The stored size of 1 by 1 is wrong on purpose, so a test can tell whether the size came
        // from the record or from the picture. The caller's changes are applied last and win over
        // these defaults.
        QJsonObject json = with(minimalRecord(), {{"isImage", true}, {"content", ""}, {"imageWidth", 1}, {"imageHeight", 1}});
        return record(with(json, changes)).toClipboardItem(images);
    }

    QTemporaryDir dir;
    QString images;
};

// The record claims to be a picture and a file at once, with a path that does not exist. The
// picture wins, so the missing file does no harm and isFile comes back false.
TEST_F(ImageRecordTest, LoadsThePictureAndTakesItsOwnSize)
{
    const auto item = rebuild({{"imageFileName", "pic.png"}, {"isFile", true}, {"filePath", "/nonexistent"}});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isImage);
    EXPECT_FALSE(item->isFile);
    EXPECT_EQ(item->imageSize(), QSizeF(640, 360));
    EXPECT_EQ(item->preview, QStringLiteral("Image \u2014 640 \u00D7 360"));
    EXPECT_EQ(item->content, QString());
    // Scaled to 120 wide: 360 * 120 / 640 is 67.5, which is rounded up to 68.
    EXPECT_EQ(item->listThumbnail().size(), QSize(120, 68));
    // Kept by its file, not as pixels.
    EXPECT_EQ(item->image.filePath(), QDir(images).filePath(QStringLiteral("pic.png")));
}

TEST_F(ImageRecordTest, OnlyAUsableRegularFileInTheFolderCounts)
{
    QDir(images).mkdir(QStringLiteral("folder.png"));
    QFile::link(QDir(images).filePath(QStringLiteral("pic.png")), QDir(images).filePath(QStringLiteral("link.png")));
    QFile cut(QDir(images).filePath(QStringLiteral("cut.png")));
    QFile whole(QDir(images).filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Without its last 300 bytes the file still starts like a PNG but cannot be read completely.
    // chopped requires at least that many bytes, so the picture must not shrink below that size.
    cut.write(whole.readAll().chopped(300));
    // Closing writes out what is still buffered, so the cases below see the shortened file on
    // disk.
    cut.close();

    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"pic.png", true},
        {"../elsewhere/pic.png", true},
        {"/absolute/path/pic.png", true},
        {"pic.png/", true},
        {"..", false},
        {".", false},
        {"", false},
        {"../", false},
        {"folder.png", false},
        {"link.png", false},
        {"cut.png", false},
        {"absent.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(rebuild({{"imageFileName", c.name}})), c.loads) << c.name;
    // A record for a picture that names no file cannot be rebuilt.
    EXPECT_FALSE(rebuild({}));
}

TEST(FileRecordTest, FileMustStillExistAndItsSizeIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These are 21 bytes in all. The file has to be closed before the record is read, so that the
    // full size is on disk.
    file.write("grown to twenty bytes");
    file.close();

    // The stored size 3, the name "old.txt" and the content "hello" are all out of date. The
    // rebuilt item takes its size and name from the file at filePath and uses the path as its
    // content.
    const QJsonObject base = with(minimalRecord(), {{"isFile", true}, {"fileSize", 3}, {"fileName", "old.txt"}});
    const auto item = record(with(base, {{"filePath", path}})).toClipboardItem(QString());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isFile);
    EXPECT_EQ(item->fileSize(), 21);
    EXPECT_EQ(item->fileName(), QStringLiteral("report.txt"));
    EXPECT_EQ(item->preview, QStringLiteral("report.txt"));
    EXPECT_EQ(item->content, path);
    EXPECT_EQ(item->fileURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(item->fileIcon().size(), QSize(32, 32));
    EXPECT_FALSE(item->rtfData());

    // A folder is something that exists.
    EXPECT_TRUE(record(with(base, {{"filePath", dir.path()}})).toClipboardItem(QString()));
    EXPECT_FALSE(record(with(base, {{"filePath", dir.filePath("gone.txt")}})).toClipboardItem(QString()));
    // Without a filePath there is nothing to look for, so no item is made.
    EXPECT_FALSE(record(base).toClipboardItem(QString()));
    // Relative paths would depend on the working folder.
    EXPECT_FALSE(record(with(base, {{"filePath", "report.txt"}})).toClipboardItem(dir.path()));
}

/*
 * Checks HistoryFile against real files in a temporary folder: what a save writes, what a load
 * reads back, and which pictures, thumbnails and copies are left on disk. The usual path is to
 * build items, save them, disturb the files by hand, and load through a second HistoryFile, which
 * stands for a restart because it shares no memory with the first. Results are read from the
 * returned structs, from the files themselves and from the diagnostic log. The clock stands still,
 * so the names of files set aside can be written out in the expectations. Tests that need a
 * failing disk or refused access put that condition in a block of its own, so that it has ended
 * before the results are loaded back.
 */
#include "FilePermissions.h"
#include "FullDisk.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/PersistentClipboardItem.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The black block makes the picture uneven, so a comparison also notices a shifted or cropped
// copy, not just a wrong colour. For 200 by 100 it covers x 2 to 101 and y 2 to 51. Tests compare
// against this after converting to ARGB32, because QImage equality depends on the format as well
// as the pixels.
QImage picture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    // The painter is a temporary and ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(QRect(2, 2, size.width() / 2, size.height() / 2), Qt::black);
    return image;
}

// The item starts with its picture in memory and no file behind it, so the first save has to write
// one.
ClipboardItem imageItem(QSize size = {200, 100}, QColor color = Qt::cyan)
{
    return ClipboardItem::makeImage(ImageHandle::fromImage(picture(size, color)));
}

// Goes through the same conversion a save uses, so the record is valid to begin with and a test
// can spoil exactly one member of it. There is no image name because a text has no picture.
QJsonObject textRecord(const QString& text)
{
    return PersistentClipboardItem::fromItem(ClipboardItem::makeText(text), std::nullopt)
        .toJson(DateStyle::ReferenceSeconds);
}

// Reduces a list to strings, so one comparison covers the number of items, their order and which
// ones they are. Pictures have no text to compare and are told apart by their id.
QStringList contents(const QList<ClipboardItem>& items)
{
    QStringList out;
    for (const ClipboardItem& item : items)
        out << (item.isImage ? uuidText(item.id) : item.content.toString());
    return out;
}

} // namespace

// GoogleTest builds a new fixture object for each test, so each starts with an empty root folder
// and leaves nothing for the next.
class HistoryFileTest : public ::testing::Test {
protected:
    // Only the paths are set here. Neither the history folder nor its parent "support" exists yet,
    // so code under test has to create both levels, and a test that writes files by hand first
    // must make the folder itself.
    void SetUp() override
    {
        dir = root.filePath(QStringLiteral("support/ClipboardHistory"));
        logDir = root.filePath(QStringLiteral("log"));
        // The logger is one object for the whole process. Pointing it at this test's folder keeps
        // lines of earlier tests out of what log() returns.
        DiagnosticLogger::shared().setLogDirectory(logDir);
    }

    // Works out where the picture belongs from the item alone, not from the path its image handle
    // holds, so the two can be compared to see whether the item has taken over the file.
    QString imagePath(const ClipboardItem& item) const
    {
        return dir + QStringLiteral("/images/") + HistoryFile::imageFileNameFor(item);
    }

    // Flushes first, so that lines logged so far are in the file before it is read. The result is
    // the log of the whole test: to count what one step added, take the count before it and
    // subtract.
    QString log() const
    {
        DiagnosticLogger::shared().flush();
        return QString::fromUtf8(readFile(logDir + QStringLiteral("/quorvane.log")));
    }

    // Stands in for a history from an earlier run. It makes the folder, since no HistoryFile need
    // have run yet, and writes indented JSON where a save writes compact JSON, so a load must not
    // depend on the layout.
    void writeHistory(const QJsonArray& records) const
    {
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/history.json"), QJsonDocument(records).toJson());
    }

    // Deletes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir root;
    QString dir;
    QString logDir;
    // No test moves this clock. Its time, 2025-03-01 14:05:09, is what appears as
    // "20250301-140509" in the names of files set aside.
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))};
};

// A missing history file is an empty history and not a damaged one: nothing is set aside and
// cleanup stays allowed. The load makes the folder but no file, and the images folder is there
// after a save even if the history holds only text.
TEST_F(HistoryFileTest, FirstStartCreatesOnlyTheFolderThenSaveWritesBoth)
{
    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_TRUE(loaded.items.isEmpty());
    EXPECT_TRUE(history.cleanupAllowed());
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_FALSE(QFile::exists(history.historyPath()));

    const HistoryFile::SaveResult saved = history.save({ClipboardItem::makeText(QStringLiteral("first"))});
    EXPECT_TRUE(saved.historyWritten);
    EXPECT_TRUE(QFile::exists(history.historyPath()));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/images")).isDir());
}

// A save killed at its rename leaves a whole copy of the history beside
// it; the next start removes it, logs it, and keeps the copies set aside on
// purpose and the user's own.
TEST_F(HistoryFileTest, ALoadRemovesWhatAKilledSaveLeftAndKeepsCopiesSetAside)
{
    HistoryFile(dir, clock).save({ClipboardItem::makeText(QStringLiteral("kept"))});
    const QByteArray whole = readFile(dir + QStringLiteral("/history.json"));
    writeFile(dir + QStringLiteral("/.history.json.quorvane-save-qWeRty"), whole);
    // Ends like the leftover above but has neither the leading dot nor the "quorvane-save" part. A
    // removal that looked only at the random ending would delete this file, which is the user's.
    writeFile(dir + QStringLiteral("/history.json.qWeRty"), whole);
    writeFile(dir + QStringLiteral("/history.json.before"), whole);
    writeFile(dir + QStringLiteral("/history.json.unreadable-20250301-140509"), "[");
    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    EXPECT_EQ(contents(loaded.items), QStringList{QStringLiteral("kept")});
    // The leftover's name begins with a dot, so without the Hidden filter it would be absent from
    // this list even if the load had failed to remove it.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*history.json*")}, QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("history.json"), QStringLiteral("history.json.before"),
                           QStringLiteral("history.json.qWeRty"),
                           QStringLiteral("history.json.unreadable-20250301-140509")}));
    // The load writes this line through the shared logger, and log() flushes before reading, so it
    // can be looked for straight away.
    EXPECT_TRUE(log().contains("SAVE_LEFTOVER_REMOVED | file=.history.json.quorvane-save-qWeRty")) << log().toStdString();
}

// One item of each kind between two texts, so a kind that came back in the wrong place or was
// dropped would change the list.
TEST_F(HistoryFileTest, SavedHistoryLoadsBackInOrder)
{
    QTemporaryDir files;
    const QString filePath = files.filePath(QStringLiteral("notes.txt"));
    writeFile(filePath, "1234567");
    const QList<ClipboardItem> items{ClipboardItem::makeText(QStringLiteral("newest")), imageItem(),
                                     ClipboardItem::makeFile(QUrl::fromLocalFile(filePath)),
                                     ClipboardItem::makeText(QStringLiteral("oldest"))};
    HistoryFile(dir, clock).save(items);

    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    EXPECT_EQ(contents(loaded.items), contents(items));
    EXPECT_EQ(loaded.droppedRecords, 0);
    ASSERT_EQ(loaded.items.size(), 4);
    EXPECT_EQ(loaded.items[1].imageSize(), QSizeF(200, 100));
    EXPECT_EQ(loaded.items[1].image.toImage().convertToFormat(QImage::Format_ARGB32), picture({200, 100}, Qt::cyan));
    // The seven bytes written to notes.txt above.
    EXPECT_EQ(loaded.items[2].fileSize(), 7);

    const QJsonArray written = QJsonDocument::fromJson(readFile(dir + QStringLiteral("/history.json"))).array();
    // The record of a picture carries the name of its file. For a text the key is left out
    // altogether, not written as null or empty.
    EXPECT_EQ(written[1].toObject().value("imageFileName").toString(), HistoryFile::imageFileNameFor(items[1]));
    EXPECT_FALSE(written[0].toObject().contains("imageFileName"));
}

// Save, load and save again must give the same bytes. Anything a load trims, shortens or works out
// differently would change the file at each restart, so the texts are those where that is likely:
// outer blanks, 150 spaces before the first letter, an emoji with a skin tone, blanks only, and a
// label set by hand.
TEST_F(HistoryFileTest, AHistoryReadAndWrittenBackIsTheSameFile)
{
    QTemporaryDir files;
    const QString filePath = files.filePath(QStringLiteral("notes.txt"));
    writeFile(filePath, "1234567");
    QList<ClipboardItem> items{
        ClipboardItem::makeText(QStringLiteral("  padded on both sides \n\t")),
        ClipboardItem::makeText(QString(150, QLatin1Char(' ')) + QString(300, QLatin1Char('w'))),
        ClipboardItem::makeText(QStringLiteral("caf\u00E9 \U0001F44D\U0001F3FD na\u00EFve")),
        ClipboardItem::makeText(QStringLiteral("   ")),
        imageItem(),
        ClipboardItem::makeFile(QUrl::fromLocalFile(filePath)),
        ClipboardItem::makeText(QStringLiteral("labelled")),
    };
    for (ClipboardItem& item : items) {
        item.sourceApp = QStringLiteral("Editor");
        item.sourceWindowTitle = QStringLiteral("Document \u2014 Editor");
    }
    items[6].setCustomLabel(QStringLiteral("Mine"));
    HistoryFile(dir, clock).save(items);
    // Must be read before the second save, which replaces the file.
    const QByteArray saved = readFile(dir + QStringLiteral("/history.json"));

    const QList<ClipboardItem> loaded = HistoryFile(dir, clock).load().items;
    ASSERT_EQ(loaded.size(), items.size());
    // Compared before the bytes are, because a difference here names the item by its index, while
    // a difference between two whole files is hard to trace.
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(loaded[i].preview, items[i].preview) << i;
    HistoryFile(dir, clock).save(loaded);
    EXPECT_EQ(readFile(dir + QStringLiteral("/history.json")), saved);
}

namespace {

// Items of every kind, with every member the record writes, some of them
// long enough to be written straight from the text.
QList<ClipboardItem> itemsOfEveryKind(const QString& filePath)
{
    // One character that QString stores as two UTF-16 units. Taking pair[0] below gives the first
    // unit alone, a half with no partner, which has no valid UTF-8 form and so tests how the
    // writer escapes it.
    const QString pair = QStringLiteral("\U0001F44D");
    const QString awkward = QStringLiteral("\"quoted\" back\\slash\n\ttab \x01 caf\u00e9 \u4e2d ") + pair + pair[0]
                            + QStringLiteral(" lone half");
    // The awkward part is 47 UTF-16 units long. With "content " in front that makes 55, and 400
    // repeats give 22000. The escapes and lone halves recur throughout, so wherever a writer
    // splits the text into pieces some of them are likely to be near the split.
    const auto longText = [&](const QString& what) { return (what + awkward).repeated(400); };

    ClipboardItem rich = ClipboardItem::makeText(QStringLiteral("rich text"));
    rich.setRtfData(QByteArray("{\\rtf1 bold}"));
    // The last two bytes are the UTF-8 form of one accented letter, so the data is not plain
    // ASCII.
    rich.setHtmlData(QByteArray("<b>bold</b> \xc3\xa9"));
    rich.isCode = true;
    rich.setDetectedLanguage(QStringLiteral("cpp"));
    rich.category = ItemCategory::code;
    rich.isMerged = true;
    rich.mergedCount = 3;

    ClipboardItem labelled = ClipboardItem::makeText(awkward);
    labelled.setCustomLabel(QStringLiteral("Sch\u00f6n \u2014 ") + pair);
    labelled.customLabelColor = BoardAccentColor::teal;
    labelled.isMarkdown = true;
    labelled.suggestUseCount = 4;
    // One time has milliseconds and the other has none, so both a fractional and a whole number of
    // seconds are written. Both are in UTC, which keeps the result independent of the machine's
    // time zone.
    labelled.setSuggestFirstUseAt(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    labelled.setSuggestLastUseAt(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC));
    labelled.setTranslation(QStringLiteral("beautiful"));
    labelled.setTranslationTargetLanguage(QStringLiteral("en"));
    labelled.setTranslationSourceLanguage(QStringLiteral("de"));
    labelled.setSourceContextBefore(QStringLiteral("before "));
    labelled.setSourceContextAfter(QStringLiteral(" after"));

    // Makes the text members long together in one item, so a long value is followed directly by
    // another long value in the record and not only by short ones.
    ClipboardItem allLong = ClipboardItem::makeText(longText(QStringLiteral("content ")));
    allLong.preview = longText(QStringLiteral("preview "));
    allLong.sourceApp = longText(QStringLiteral("app "));
    allLong.sourceWindowTitle = longText(QStringLiteral("title "));
    allLong.setSourceContextBefore(longText(QStringLiteral("before ")));
    allLong.setSourceContextAfter(longText(QStringLiteral("after ")));
    allLong.setCustomLabel(longText(QStringLiteral("label ")));
    allLong.setDetectedLanguage(longText(QStringLiteral("language ")));
    allLong.setTranslation(longText(QStringLiteral("translation ")));
    allLong.setTranslationTargetLanguage(longText(QStringLiteral("target ")));
    allLong.setTranslationSourceLanguage(longText(QStringLiteral("source ")));
    // 7 bytes repeated 20000 times is 140000 bytes, and the HTML below is 3 times 20000, or 60000.
    allLong.setRtfData(QByteArray("{\\rtf1 ").repeated(20000));
    allLong.setHtmlData(QByteArray("<p>").repeated(20000));
    allLong.setFileName(longText(QStringLiteral("name ")));

    ClipboardItem file = ClipboardItem::makeFile(QUrl::fromLocalFile(filePath));
    ClipboardItem picture = imageItem();
    // Goes through pointers because the four locals themselves must change before they are copied
    // into the list below. The long item is left out: it already has long values in both members.
    for (ClipboardItem* item : {&rich, &labelled, &file, &picture}) {
        item->sourceApp = QStringLiteral("Editor");
        item->sourceWindowTitle = QStringLiteral("Document \u2014 Editor");
    }
    // The order matters to the callers: one takes the first item alone as a short history, and
    // another looks up the labelled item at index 1 and the long one at index 2. The empty text at
    // the end covers a record with no content.
    return {rich, labelled, allLong, file, picture, ClipboardItem::makeText(QString())};
}

} // namespace

// The history file is written record by record, and is byte for byte what
// writing the whole list as one JSON document gives.
TEST_F(HistoryFileTest, SavedFileIsTheWholeListAsOneCompactDocument)
{
    QTemporaryDir files;
    // The quotes and the accented letter in the file name must survive being turned into a URL and
    // then into JSON.
    const QString filePath = files.filePath(QStringLiteral("n\u00f6tes \"1\".txt"));
    writeFile(filePath, "1234567");
    const QList<ClipboardItem> items = itemsOfEveryKind(filePath);
    // Lists of 0, 1 and 6 records: just the brackets, a record with no comma, and five commas
    // between records. These are the cases where joining records one by one could differ from
    // writing a single array.
    const QList<QList<ClipboardItem>> histories{{}, items.mid(0, 1), items};
    for (const QList<ClipboardItem>& history : histories) {
        // The folder is the same for the three lists, so each save must fully replace the file
        // before it, also when the earlier one was there first.
        HistoryFile file(dir, clock);
        ASSERT_TRUE(file.save(history).historyWritten);
        QJsonArray records;
        for (const ClipboardItem& item : history) {
            // Only pictures have a file name in their record. Passing one for another kind would
            // add a key that the save does not write.
            const std::optional<QString> imageName =
                item.isImage ? std::optional(HistoryFile::imageFileNameFor(item)) : std::nullopt;
            records.append(PersistentClipboardItem::fromItem(item, imageName).toJson(DateStyle::ReferenceSeconds));
        }
        // Compares bytes, not parsed values, so key order, number format and escaping count too.
        EXPECT_EQ(readFile(file.historyPath()), QJsonDocument(records).toJson(QJsonDocument::Compact))
            << history.size() << " items";
    }
}

// Long texts come back from the file as they went in, escapes, pairs and
// lone halves included.
TEST_F(HistoryFileTest, LongTextsLoadBackWhole)
{
    QTemporaryDir files;
    const QString filePath = files.filePath(QStringLiteral("notes.txt"));
    writeFile(filePath, "1234567");
    const QList<ClipboardItem> items = itemsOfEveryKind(filePath);
    ASSERT_TRUE(HistoryFile(dir, clock).save(items).historyWritten);

    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    // A record that was written badly would be dropped rather than reported as an error, so this
    // is checked before the items are compared by index.
    EXPECT_EQ(loaded.droppedRecords, 0);
    ASSERT_EQ(loaded.items.size(), items.size());
    const ClipboardItem& allLong = items[2];
    const ClipboardItem& back = loaded.items[2];
    EXPECT_EQ(back.content, allLong.content);
    EXPECT_EQ(back.translation(), allLong.translation());
    EXPECT_EQ(back.sourceContextBefore(), allLong.sourceContextBefore());
    EXPECT_EQ(back.customLabel(), allLong.customLabel());
    EXPECT_EQ(back.rtfData(), allLong.rtfData());
    // Item 1 holds the same awkward text once, 47 units instead of thousands, so escapes and the
    // lone half are compared for a short value as well as a long one.
    EXPECT_EQ(loaded.items[1].content, items[1].content);
    EXPECT_EQ(loaded.items[1].customLabel(), items[1].customLabel());
}

TEST_F(HistoryFileTest, ImagesAreWrittenOnceAndAdoptedByTheItem)
{
    HistoryFile history(dir, clock);
    // The item is const and the list below holds a copy of it, yet the path checked after the save
    // is read from this object. The copies share one picture, and the save changes that shared
    // state.
    const ClipboardItem item = imageItem();
    const QList<ClipboardItem> items{item};

    EXPECT_EQ(history.save(items).imagesWritten, 1);
    // The item's picture now lives in the file, not in memory.
    EXPECT_EQ(item.image.filePath(), imagePath(item));

    // A file already there is kept as it is, whatever it holds.
    writeFile(imagePath(item), "placeholder");
    // The save goes by whether the file exists and does not read it. Comparing or rewriting
    // pictures would cost a full pass over them with each save.
    EXPECT_EQ(history.save(items).imagesWritten, 0);
    EXPECT_EQ(readFile(imagePath(item)), QByteArrayLiteral("placeholder"));

    // Deleted by hand while the item is in memory: written again.
    const ClipboardItem fresh = imageItem({30, 30}, Qt::red);
    QFile::remove(imagePath(item));
    const HistoryFile::SaveResult again = history.save({fresh});
    EXPECT_EQ(again.imagesWritten, 1);
    EXPECT_EQ(QImage(imagePath(fresh)).convertToFormat(QImage::Format_ARGB32), picture({30, 30}, Qt::red));
}

TEST_F(HistoryFileTest, SaveRemovesEveryImageEntryNoRecordNames)
{
    HistoryFile history(dir, clock);
    const ClipboardItem kept = imageItem();
    const ClipboardItem removed = imageItem({10, 10});
    history.save({kept, removed});
    ASSERT_TRUE(QFile::exists(imagePath(removed)));

    const QString images = history.imagesDir();
    // Four entries no record can name: a plain file, a hidden file, a folder with another inside
    // it, and further down a link. The sweep must deal with each kind and not only with picture
    // files.
    writeFile(images + QStringLiteral("/stray.png"), "x");
    writeFile(images + QStringLiteral("/.hidden"), "x");
    QDir(images).mkpath(QStringLiteral("folder/inner"));
    // A link to a folder elsewhere goes; what it points to stays.
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("precious.txt")), "keep me");
    QFile::link(outside.path(), images + QStringLiteral("/link"));

    const HistoryFile::SaveResult saved = history.save({kept, ClipboardItem::makeText(QStringLiteral("t"))});
    EXPECT_TRUE(saved.cleanupRan);
    // The six are the removed picture, its thumbnail, stray.png, .hidden, folder and link. A
    // folder counts once, whatever it contains.
    EXPECT_EQ(saved.orphansRemoved, 6); // with the removed picture's thumbnail
    const QString keptName = HistoryFile::imageFileNameFor(kept);
    // Hidden and System are asked for so that a dot file or a link with no target would be listed
    // if the sweep had left it behind.
    EXPECT_EQ(QDir(images).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{keptName, HistoryFile::thumbnailFileNameFor(keptName)}));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

TEST_F(HistoryFileTest, OneBadRecordCostsOnlyThatRecord)
{
    // Has the shape of a record but lacks a member the decoder requires.
    QJsonObject noPreview = textRecord(QStringLiteral("broken"));
    noPreview.remove("preview");
    // A sound record whose picture file was never written, so it decodes and is then dropped as
    // missing. That is counted apart from records that cannot be decoded.
    QJsonObject goneImage = PersistentClipboardItem::fromItem(imageItem(), QStringLiteral("gone.png"))
                                .toJson(DateStyle::ReferenceSeconds);
    // Three of the five are bad: noPreview and the number 42 cannot be decoded, and goneImage has
    // no file. That gives 3 dropped, of which 2 undecodable, while the sound records at both ends
    // show that reading goes on after a bad one.
    writeHistory({textRecord(QStringLiteral("a")), noPreview, 42, goneImage, textRecord(QStringLiteral("b"))});

    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_EQ(contents(loaded.items), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(loaded.droppedRecords, 3);
    EXPECT_EQ(loaded.undecodableRecords, 2);
    EXPECT_FALSE(loaded.fileMovedAside);
    // Single bad records do not make the file unreadable, so it stays in place and the sweep stays
    // allowed.
    EXPECT_TRUE(history.cleanupAllowed());

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("HISTORY_RECORDS_DROPPED")));
    EXPECT_TRUE(text.contains(QStringLiteral("undecodable=2")));
    EXPECT_TRUE(text.contains(QStringLiteral("missing=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("kept=2")));
    EXPECT_FALSE(text.contains(QStringLiteral("broken"))); // no content in the log
}

// An empty array is a valid history with nothing in it and stays where it is. A file of zero bytes
// is a different matter: it is not JSON and gets set aside, as the table in the next test shows.
TEST_F(HistoryFileTest, EmptyArrayLoadsNothing)
{
    writeHistory({});
    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult empty = history.load();
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_EQ(empty.droppedRecords, 0);
    EXPECT_TRUE(QFile::exists(history.historyPath()));
}

TEST_F(HistoryFileTest, UnparseableFileIsSetAsideAndImagesAreKept)
{
    // Three ways for the file to be unusable as a whole. The object is sound JSON, so it parses
    // and fails only on not being an array, which is why its logged reason differs. The empty file
    // fails as JSON.
    const struct {
        const char* label;
        QByteArray contents;
        const char* reason;
    } cases[] = {
        {"truncated", QByteArrayLiteral("[{\"id\": \"6F96"), "reason=not-json"},
        {"object", QByteArrayLiteral("{\"items\": []}"), "reason=not-array"},
        {"empty", QByteArray(), "reason=not-json"},
    };
    for (const auto& c : cases) {
        // Each case needs its own folder. With the clock standing still, a second file set aside
        // in the same folder would get a different name from the one expected here.
        QTemporaryDir caseRoot;
        const QString caseDir = caseRoot.filePath(QStringLiteral("ClipboardHistory"));
        QDir().mkpath(caseDir + QStringLiteral("/images"));
        const QString image = caseDir + QStringLiteral("/images/6F9619FF-8B86-D011-B42D-00C04FC964FF.png");
        // Not a real picture. Only whether the file survives matters, and nothing here decodes it.
        writeFile(image, "still wanted by the damaged file");
        writeFile(caseDir + QStringLiteral("/history.json"), c.contents);

        HistoryFile history(caseDir, clock);
        const HistoryFile::LoadResult loaded = history.load();
        EXPECT_TRUE(loaded.items.isEmpty()) << c.label;
        EXPECT_TRUE(loaded.fileMovedAside) << c.label;
        const QString aside = caseDir + QStringLiteral("/history.json.unreadable-20250301-140509");
        EXPECT_EQ(loaded.movedAsidePath, aside) << c.label;
        // The damaged file is moved and not rewritten, so what can still be recovered from it is
        // there byte for byte.
        EXPECT_EQ(readFile(aside), c.contents) << c.label;
        EXPECT_FALSE(QFile::exists(history.historyPath())) << c.label;

        // Later saves write the history but leave the pictures the damaged
        // file may name: this one is no newer than the file.
        const HistoryFile::SaveResult saved = history.save({ClipboardItem::makeText(QStringLiteral("new"))});
        EXPECT_TRUE(saved.historyWritten) << c.label;
        EXPECT_TRUE(QFile::exists(image)) << c.label;
        // Checked again after the save, which must write a new history.json without touching the
        // copy.
        EXPECT_EQ(readFile(aside), c.contents) << c.label;

        EXPECT_TRUE(log().contains(QLatin1String(c.reason))) << c.label;
    }
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_FILE_UNREADABLE")));
}

TEST_F(HistoryFileTest, SecondUnreadableFileInTheSameSecondGetsItsOwnName)
{
    HistoryFile history(dir, clock);
    // Nothing has loaded or saved yet, so the folder has to be made before a file can be put in
    // it.
    QDir().mkpath(dir);
    writeFile(history.historyPath(), "garbage one");
    EXPECT_TRUE(history.load().fileMovedAside);
    writeFile(history.historyPath(), "garbage two");
    const HistoryFile::LoadResult second = history.load();
    // The clock has not moved, so the first name is taken and "-2" is added. Without that, the
    // second damaged file would replace the first, and the last check shows the first still has
    // its own bytes.
    EXPECT_EQ(second.movedAsidePath, dir + QStringLiteral("/history.json.unreadable-20250301-140509-2"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/history.json.unreadable-20250301-140509")), "garbage one");
}

// A picture whose file went while its item was in memory, with nothing
// else to write it from, costs that record alone: the save writes the rest,
// reports no failure, and the log counts the record once.
TEST_F(HistoryFileTest, PictureWhoseFileWentIsLeftOutAndTheRestIsWritten)
{
    const struct {
        const char* label;
        bool savedBefore; // its file in images/ was deleted, else the file it was copied from
    } cases[] = {{"deleted from images/ after a save", true}, {"its source deleted before the first save", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second case must not find the first one's files. The log is not cleared, which is
        // why the lines already there are counted before the case starts.
        QDir(dir).removeRecursively();
        const QString dropped = QStringLiteral("HISTORY_RECORDS_DROPPED | kept=2 missing=1 stage=save");
        const qsizetype droppedBefore = log().count(dropped);
        QTemporaryDir source;
        const QString sourcePath = source.filePath(QStringLiteral("shot.png"));
        ASSERT_TRUE(picture({40, 40}, Qt::green).save(sourcePath));
        // The handle refers to the file and keeps no pixels the save could fall back on, so
        // deleting that file leaves nothing to write the picture from.
        const ClipboardItem lost = ClipboardItem::makeImage(ImageHandle::fromFile(sourcePath));
        const QList<ClipboardItem> items{ClipboardItem::makeText(QStringLiteral("kept")), lost, imageItem()};
        HistoryFile history(dir, clock);
        if (c.savedBefore) {
            // Two are written: the picture from the file and the one made in memory. The check
            // after it makes sure the item now points into images/, so that deleting that file
            // really takes its only source.
            ASSERT_EQ(history.save(items).imagesWritten, 2);
            ASSERT_EQ(lost.image.filePath(), imagePath(lost));
            ASSERT_TRUE(QFile::remove(imagePath(lost)));
        } else {
            ASSERT_TRUE(QFile::remove(sourcePath));
        }

        // Saves twice because the item stays in the list the caller passes. The loss is reported
        // in the result both times, but the log line counted below may be added only once.
        for (int save = 0; save < 2; ++save) {
            const HistoryFile::SaveResult saved = history.save(items);
            EXPECT_TRUE(saved.historyWritten);
            EXPECT_TRUE(saved.error.isEmpty()) << qPrintable(saved.error);
            EXPECT_EQ(saved.imageWriteFailures, 0);
            EXPECT_EQ(saved.picturesGone, QList<QUuid>{lost.id});
        }
        EXPECT_FALSE(QFile::exists(imagePath(lost)));
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/images/")
                                   + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(lost))));
        const QJsonArray written = QJsonDocument::fromJson(readFile(history.historyPath())).array();
        // Three items went in and two records came out. The surviving picture has moved up from
        // index 2 to index 1, with its own file name still attached.
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(written[1].toObject().value("imageFileName").toString(), HistoryFile::imageFileNameFor(items[2]));

        const QString text = log();
        // A picture that is gone is not a failed write, so the write error must not appear in the
        // log.
        EXPECT_FALSE(text.contains(QStringLiteral("history_image_write")));
        EXPECT_EQ(text.count(dropped) - droppedBefore, 1) << qPrintable(text);

        const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
        EXPECT_EQ(contents(loaded.items), (QStringList{QStringLiteral("kept"), uuidText(items[2].id)}));
        EXPECT_EQ(loaded.droppedRecords, 0);
    }
}

// A picture that is there to write but cannot be written fails the save
// as before: the item is saved without its picture, and the next load
// drops it.
TEST_F(HistoryFileTest, FailedImageWriteIsLoggedAndTheItemSavedWithoutImage)
{
    HistoryFile history(dir, clock);
    // The folder has to exist before its permissions can be changed, and asking for it here
    // provides it.
    const QString images = history.imagesDir();
    const ClipboardItem unwritten = imageItem({40, 40}, Qt::green);
    HistoryFile::SaveResult saved;
    {
        // Permission bits do not hold back the root user, so the save that is meant to be refused
        // runs under this guard.
        test::ObeyFilePermissions obey;
        QFile::setPermissions(images, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        saved = history.save({ClipboardItem::makeText(QStringLiteral("kept")), unwritten});
        // Write access comes back before the block ends. Without it the temporary folder could not
        // be emptied when the test is over.
        QFile::setPermissions(images, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_TRUE(saved.historyWritten);
    EXPECT_EQ(saved.imageWriteFailures, 1);
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_TRUE(saved.picturesGone.isEmpty());
    EXPECT_FALSE(QFile::exists(imagePath(unwritten)));
    EXPECT_TRUE(log().contains(QStringLiteral("context=history_image_write")));

    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    EXPECT_EQ(contents(loaded.items), QStringList{QStringLiteral("kept")});
    // The record was written to the history, so it is the load that drops it, and counts it.
    EXPECT_EQ(loaded.droppedRecords, 1);
}

// A file item only points to a file somewhere else. Its record decodes without trouble, but the
// load leaves it out once that file is gone.
TEST_F(HistoryFileTest, FileItemWhoseFileWasDeletedIsMissingAfterRestart)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("a.txt"));
    writeFile(path, "a");
    HistoryFile(dir, clock).save({ClipboardItem::makeFile(QUrl::fromLocalFile(path)),
                                  ClipboardItem::makeText(QStringLiteral("text"))});
    QFile::remove(path);
    EXPECT_EQ(contents(HistoryFile(dir, clock).load().items), QStringList{QStringLiteral("text")});
}

// The disk fills up while the history is written: the save says it failed
// and the history written before stays whole.
TEST_F(HistoryFileTest, FullDiskFailsTheSaveAndKeepsThePreviousHistory)
{
    HistoryFile history(dir, clock);
    ASSERT_TRUE(history.save({ClipboardItem::makeText(QStringLiteral("before"))}).historyWritten);
    const QByteArray before = readFile(history.historyPath());

    HistoryFile::SaveResult saved;
    {
        // The limit is 4096 bytes and the text alone is 10000 characters, so the write stops
        // partway through. Only the save is under the limit.
        test::FileSizeLimit limit(4096);
        saved = history.save({ClipboardItem::makeText(QStringLiteral("x").repeated(10000)),
                              ClipboardItem::makeText(QStringLiteral("before"))});
    }
    EXPECT_FALSE(saved.historyWritten);
    EXPECT_FALSE(saved.error.isEmpty());
    // Holds because a save builds the new history in a separate file and puts it in place only
    // when it is complete. Writing over the old file would have left it cut off at the limit.
    EXPECT_EQ(readFile(history.historyPath()), before);
    EXPECT_EQ(contents(HistoryFile(dir, clock).load().items), QStringList{QStringLiteral("before")});
}

// The disk fills while a long text is being written: its own file is not
// made, and the save that must then hold the text in the history file
// fails and says why, the file as it was staying whole.
TEST_F(HistoryFileTest, DiskFullInsideALongTextKeepsThePreviousHistory)
{
    HistoryFile history(dir, clock);
    ASSERT_TRUE(history.save({ClipboardItem::makeText(QStringLiteral("before"))}).historyWritten);
    // 800000 UTF-16 units, or 1.2 million bytes in UTF-8, since the accented letter takes two
    // bytes and the x one. That is well over the 262144 bytes allowed below, wherever the text is
    // written.
    const QList<ClipboardItem> items{ClipboardItem::makeText(QStringLiteral("\u00e9x").repeated(400000)),
                                     ClipboardItem::makeText(QStringLiteral("before"))};

    HistoryFile::SaveResult saved;
    QByteArray before;
    {
        test::FileSizeLimit limit(256 * 1024);
        // The save returns while the long text is still being written to its own file, so its
        // result can only say that one write is under way. Whether it worked is known after
        // waitForTexts(), and the second save must not start before that.
        EXPECT_EQ(history.save(items).textsWriting, 1);
        history.waitForTexts();
        // Read after the first save and not before it, because that save may itself have replaced
        // the file. What must stay the same is the file as the second save finds it.
        before = readFile(history.historyPath());
        saved = history.save(items);
    }
    EXPECT_FALSE(saved.historyWritten);
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_EQ(readFile(history.historyPath()), before);
    EXPECT_EQ(contents(HistoryFile(dir, clock).load().items), QStringList{QStringLiteral("before")});
    // A write that failed partway must not leave a piece behind, whether under its final name or a
    // hidden working name.
    EXPECT_TRUE(QDir(history.textsDir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(HistoryFileTest, NearlyFullTmpfsFailsTheSaveAndKeepsThePreviousHistory)
{
    // Here the whole file system runs short of space, which affects whatever is written to it, not
    // just the growth of one large file.
    test::SmallTmpfs disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const QString onDisk = disk.path() + QStringLiteral("/ClipboardHistory");
    HistoryFile history(onDisk, clock);
    const ClipboardItem picture = imageItem({64, 64});
    // The picture is stored before the disk is filled, so the kept history refers to a file that a
    // failed save could wrongly sweep away.
    ASSERT_TRUE(history.save({ClipboardItem::makeText(QStringLiteral("before")), picture}).historyWritten);
    const QByteArray before = readFile(history.historyPath());
    disk.fillLeaving(8);

    const HistoryFile::SaveResult saved =
        history.save({ClipboardItem::makeText(QStringLiteral("y").repeated(12000)),
                      ClipboardItem::makeText(QStringLiteral("before")), picture});
    EXPECT_FALSE(saved.historyWritten);
    EXPECT_EQ(readFile(history.historyPath()), before);
    // The picture the kept history names is still there.
    EXPECT_EQ(HistoryFile(onDisk, clock).load().items.size(), 2);
}

// --- Pictures on disk -------------------------------------------------------

TEST_F(HistoryFileTest, ThumbnailsAreStoredBesideThePicturesAndLoadedInsteadOfThem)
{
    const ClipboardItem picture = imageItem({400, 200}, Qt::yellow);
    HistoryFile(dir, clock).save({picture});
    const QString thumbPath = dir + QStringLiteral("/images/") + uuidText(picture.id) + QStringLiteral(".thumb.png");
    ASSERT_TRUE(QFile::exists(thumbPath));
    // The longer side is brought down to 120 and the other follows: 400 by 200 is scaled by 0.3 to
    // 120 by 60.
    EXPECT_EQ(QImage(thumbPath).size(), QSize(120, 60));

    // The picture itself is not read at load: its file may even have gone
    // bad without the load noticing. The list takes the stored thumbnail.
    writeFile(imagePath(picture), readFile(imagePath(picture)).left(200));
    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    ASSERT_EQ(loaded.items.size(), 1);
    const ClipboardItem& item = loaded.items.first();
    EXPECT_EQ(item.imageSize(), QSizeF(400, 200));
    EXPECT_EQ(item.preview, QStringLiteral("Image \u2014 400 \u00D7 200"));
    EXPECT_EQ(item.image.filePath(), imagePath(picture));
    EXPECT_EQ(item.image.thumbnail().size(), QSize(120, 60));
    // At a scale of 0.3 this point lies at about (333, 167) in the picture. The black block there
    // ends at (201, 101), so the pixel must have the background colour.
    EXPECT_EQ(item.image.thumbnail().pixelColor(100, 50), QColor(Qt::yellow));
}

// After start-up the pictures are looked at without decoding them: a file
// cut short or not a picture is found, one that is fine stays, and one an
// older history stored without a thumbnail gets it.
TEST_F(HistoryFileTest, CheckFindsDamagedPicturesAndMakesMissingThumbnails)
{
    const ClipboardItem whole = imageItem({300, 300}, Qt::blue);
    const ClipboardItem cut = imageItem({300, 300}, Qt::green);
    const ClipboardItem garbage = imageItem({300, 300}, Qt::magenta);
    const ClipboardItem old = imageItem({240, 120}, Qt::red);
    const ClipboardItem deleted = imageItem({30, 30}, Qt::gray);
    HistoryFile(dir, clock).save({whole, cut, garbage, old, deleted});
    // Cutting 40 bytes takes off the end marker of the PNG, which is 12 bytes long, and leaves the
    // header intact. A check that read only the header would call this picture whole.
    writeFile(imagePath(cut), readFile(imagePath(cut)).chopped(40));
    writeFile(imagePath(garbage), "this is no picture at all");
    QFile::remove(dir + QStringLiteral("/images/") + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(old)));

    HistoryFile history(dir, clock);
    const QList<ClipboardItem> loaded = history.load().items;
    // The load keeps all five, damaged ones included, because it does not look inside the
    // pictures. Finding the damage is left to checkImages(), which runs later.
    ASSERT_EQ(loaded.size(), 5);
    QFile::remove(imagePath(deleted)); // gone between the load and the check

    const QList<HistoryFile::ImageCheck> checks = history.checkImages(loaded);
    // The results come in the order of the items passed in and are matched to them by index.
    ASSERT_EQ(checks.size(), 5);
    using State = HistoryFile::ImageState;
    EXPECT_EQ(checks[0].state, State::Whole);
    EXPECT_EQ(checks[1].state, State::Damaged);
    EXPECT_EQ(checks[2].state, State::Damaged);
    EXPECT_EQ(checks[3].state, State::Whole);
    EXPECT_EQ(checks[4].state, State::Gone);
    EXPECT_EQ(checks[0].thumbnail.size(), QSize(120, 120)); // read from its file
    EXPECT_EQ(checks[3].thumbnail.size(), QSize(120, 60));  // made from the picture
    // The thumbnail made for the old picture must reach three places: the returned check, the
    // item's own picture, so that it need not be made again, and the images folder, for the next
    // start.
    EXPECT_EQ(loaded[3].image.cachedThumbnail().size(), QSize(120, 60));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/images/")
                              + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(old))));
}

TEST_F(HistoryFileTest, SweepKeepsTheThumbnailsOfNamedPicturesOnly)
{
    HistoryFile history(dir, clock);
    const ClipboardItem kept = imageItem();
    const ClipboardItem dropped = imageItem({20, 20});
    history.save({kept, dropped});
    // The second save names only one picture. The other goes together with its thumbnail, while
    // the kept one's thumbnail is recognised by the name derived from its picture's file name.
    history.save({kept});
    const QString keptName = HistoryFile::imageFileNameFor(kept);
    EXPECT_EQ(QDir(history.imagesDir()).entryList(QDir::Files, QDir::Name),
              (QStringList{keptName, HistoryFile::thumbnailFileNameFor(keptName)}));
}

// A damaged history set aside still names pictures: they outlive the
// restarts that follow, while pictures nothing names are swept.
TEST_F(HistoryFileTest, PicturesOfASetAsideHistorySurviveLaterStarts)
{
    const ClipboardItem named = imageItem({50, 50}, Qt::darkGreen);
    HistoryFile(dir, clock).save({named, ClipboardItem::makeText(QStringLiteral("text"))});
    // The file is damaged later: a cut through its end. The name is still in it.
    const QByteArray saved = readFile(dir + QStringLiteral("/history.json"));
    // Records are written in the order of the items, so the picture's record with its file name
    // comes before the cut. The array is never closed, which makes the whole file unparseable.
    writeFile(dir + QStringLiteral("/history.json"), saved.left(saved.indexOf("\"text\"")));

    {
        HistoryFile first(dir, clock);
        ASSERT_TRUE(first.load().fileMovedAside);
        // An empty history is the hardest case: no current record names the picture, and only the
        // file just set aside still does.
        first.save({});
    }
    ASSERT_TRUE(QFile::exists(imagePath(named)));

    // These starts find a readable history and set nothing aside, so no object remembers the
    // damage. What protects the picture has to come from the copy on disk, and twice shows that it
    // does not wear off.
    for (int restart = 0; restart < 2; ++restart) {
        // The counterpart to the protected picture: saved once, then named by nothing. Its removal
        // shows that the sweep does run, and that a copy set aside does not stop it altogether.
        const ClipboardItem fresh = imageItem({10, 10}, Qt::white);
        HistoryFile later(dir, clock);
        EXPECT_FALSE(later.load().fileMovedAside);
        later.save({fresh});
        const HistoryFile::SaveResult saved = later.save({});
        EXPECT_TRUE(saved.cleanupRan);
        EXPECT_TRUE(QFile::exists(imagePath(named))) << restart;
        EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/images/") + HistoryFile::thumbnailFileNameFor(
                                                                          HistoryFile::imageFileNameFor(named))));
        EXPECT_FALSE(QFile::exists(imagePath(fresh))) << "newer than the damaged file and named by nothing";
    }
}

TEST_F(HistoryFileTest, UndecodableRecordsAreCopiedAsideBeforeTheSaveThatDropsThem)
{
    QJsonObject wrongType = textRecord(QStringLiteral("lost"));
    // A string where the decoder expects true or false. The record is refused as a whole and not
    // read with a default in place of the bad member.
    wrongType.insert(QStringLiteral("isCode"), QStringLiteral("yes"));
    writeHistory({textRecord(QStringLiteral("a")), wrongType});
    const QByteArray original = readFile(dir + QStringLiteral("/history.json"));

    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_EQ(contents(loaded.items), QStringList{QStringLiteral("a")});
    // A load only reads, so stopping the program here would lose nothing. The record is at risk
    // only at the next save, which rewrites the file from the decoded items.
    EXPECT_EQ(readFile(history.historyPath()), original) << "nothing changes before a save";

    // The loaded list no longer has the bad record, so this save would erase it for good. The old
    // file is therefore copied first, and its bytes must match the original exactly.
    const HistoryFile::SaveResult first = history.save(loaded.items);
    const QString copy = dir + QStringLiteral("/history.json.unreadable-20250301-140509");
    EXPECT_EQ(first.keptCopyPath, copy);
    EXPECT_EQ(readFile(copy), original);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(history.historyPath())).array().size(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_COPY_KEPT")));

    EXPECT_TRUE(history.save(loaded.items).keptCopyPath.isEmpty()) << "one copy, not one per save";
}

// A picture that cannot be read for now is not gone: its item stays, and
// nothing is swept until it can be read again.
TEST_F(HistoryFileTest, UnreadablePictureKeepsItsItemAndHoldsTheSweep)
{
    const ClipboardItem picture = imageItem({60, 60}, Qt::darkBlue);
    HistoryFile(dir, clock).save({picture});
    writeFile(dir + QStringLiteral("/images/stray.png"), "orphan");
    // Takes away all access while the file stays in the folder, so it exists but cannot be opened.
    QFile::setPermissions(imagePath(picture), QFileDevice::Permissions());

    HistoryFile history(dir, clock);
    {
        test::ObeyFilePermissions obey;
        const QList<ClipboardItem> loaded = history.load().items;
        ASSERT_EQ(loaded.size(), 1);
        const QList<HistoryFile::ImageCheck> checks = history.checkImages(loaded);
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].state, HistoryFile::ImageState::Unreadable);

        // Writing the history and sweeping the folder are separate steps: the first goes ahead and
        // still names the picture, the second is put off, which the stray file shows by surviving.
        const HistoryFile::SaveResult saved = history.save(loaded);
        EXPECT_TRUE(saved.historyWritten);
        EXPECT_FALSE(saved.cleanupRan);
        EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/images/stray.png")));
        EXPECT_EQ(QJsonDocument::fromJson(readFile(history.historyPath())).array()[0].toObject().value("imageFileName"),
                  HistoryFile::imageFileNameFor(picture));
    }

    QFile::setPermissions(imagePath(picture), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Uses the same HistoryFile that held back the sweep, with items loaded anew. The hold must
    // end by itself once the picture can be read, without waiting for a new object.
    const HistoryFile::SaveResult later = history.save(HistoryFile(dir, clock).load().items);
    EXPECT_TRUE(later.cleanupRan);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/images/stray.png")));
    EXPECT_TRUE(QFile::exists(imagePath(picture)));
}

TEST_F(HistoryFileTest, FoldersAndFilesAreTheUsersAlone)
{
    QDir().mkpath(dir + QStringLiteral("/images"));
    // A folder that was there already and open to others, mode 755, must be closed down as well,
    // not only folders the program creates.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7755));
    HistoryFile history(dir, clock);
    history.load();
    const ClipboardItem picture = imageItem();
    history.save({picture});

    // Owner, group and others (Qt's "user" bits repeat the owner's).
    const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7077; };
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(mode(dir), folder);
    EXPECT_EQ(mode(dir + QStringLiteral("/images")), folder);
    EXPECT_EQ(mode(history.historyPath()), file);
    EXPECT_EQ(mode(imagePath(picture)), file);
    EXPECT_EQ(mode(dir + QStringLiteral("/images/") + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(picture))),
              file);
}

// The pictures of cleared items wait in their own folder while an undo may
// come: the sweep does not see them, an undo puts them back.
TEST_F(HistoryFileTest, ClearedPicturesWaitAsideUntilRestoredOrRemoved)
{
    HistoryFile history(dir, clock);
    const ClipboardItem restored = imageItem({40, 40}, Qt::red);
    const ClipboardItem removed = imageItem({40, 40}, Qt::blue);
    history.save({restored, removed});

    // Moves the files and updates the handles with them, so an item kept for an undo can still
    // show its picture. This has to come before the save below, which would otherwise sweep the
    // pictures away.
    history.setAsideImages({restored, removed});
    const QString cleared = history.clearedImagesDir();
    EXPECT_EQ(restored.image.filePath(), cleared + QLatin1Char('/') + HistoryFile::imageFileNameFor(restored));
    history.save({});
    EXPECT_TRUE(QDir(history.imagesDir()).isEmpty());
    // Two pictures with a thumbnail each.
    EXPECT_EQ(QDir(cleared).entryList(QDir::Files).size(), 4);

    history.restoreImages({restored});
    history.removeSetAsideImages({removed});
    EXPECT_EQ(restored.image.filePath(), imagePath(restored));
    EXPECT_TRUE(QDir(cleared).isEmpty());
    // The file is back under its old name, so the save finds it and has nothing to write.
    EXPECT_EQ(history.save({restored}).imagesWritten, 0);
    EXPECT_EQ(restored.image.toImage().convertToFormat(QImage::Format_ARGB32), picture({40, 40}, Qt::red));

    // What a clear of an earlier run left is gone at the next start.
    history.setAsideImages({restored});
    HistoryFile(dir, clock).load();
    EXPECT_FALSE(QDir(cleared).exists());
}

TEST_F(HistoryFileTest, WipeLeavesThePicturesOfShownItemsInMemory)
{
    HistoryFile history(dir, clock);
    const ClipboardItem shown = imageItem({40, 40}, Qt::cyan);
    history.save({shown});
    // Makes sure the picture is held by its file before the wipe. If it were in memory all along,
    // the checks after the wipe would prove nothing.
    ASSERT_FALSE(shown.image.filePath().isEmpty());

    // The shown items are passed in so that their pictures can be read into memory before the
    // files are deleted. Afterwards there would be nothing left to read.
    history.wipe({shown});
    EXPECT_TRUE(QDir(dir).isEmpty());
    EXPECT_TRUE(shown.image.filePath().isEmpty());
    EXPECT_EQ(shown.image.toImage().convertToFormat(QImage::Format_ARGB32), picture({40, 40}, Qt::cyan));
}

// An import's pictures become the folder's own: taken from the file they are
// read from, written from memory, or left as they are when one is there
// already. Afterwards each item reads its picture from the folder, so the
// backup's unpacked folder may go.
TEST_F(HistoryFileTest, ImportedPicturesJoinTheFolderOnce)
{
    QTemporaryDir unpacked;
    const QString source = unpacked.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(picture({40, 20}, Qt::green).save(source));
    const ClipboardItem filed = ClipboardItem::makeImage(ImageHandle::fromFile(source));
    const ClipboardItem inMemory = imageItem({30, 30}, Qt::red);
    const ClipboardItem already = imageItem({10, 10}, Qt::blue);
    HistoryFile history(dir, clock);
    // Puts a file under the name this picture would get. Finding it unchanged later shows that an
    // import does not write over what is there, even though the item has pixels in memory.
    writeFile(history.imagesDir() + QLatin1Char('/') + HistoryFile::imageFileNameFor(already), "placeholder");

    history.adoptPictures({filed, inMemory, already}, true);
    // From here on the first item's pixels can come only from the history folder.
    unpacked.remove();
    EXPECT_EQ(filed.image.filePath(), imagePath(filed));
    EXPECT_EQ(filed.image.toImage().convertToFormat(QImage::Format_ARGB32), picture({40, 20}, Qt::green));
    EXPECT_EQ(inMemory.image.filePath(), imagePath(inMemory));
    EXPECT_EQ(QImage(imagePath(inMemory)).convertToFormat(QImage::Format_ARGB32), picture({30, 30}, Qt::red));
    EXPECT_EQ(readFile(imagePath(already)), QByteArrayLiteral("placeholder"));
    EXPECT_EQ(already.image.filePath(), imagePath(already));
    // One file for each of the three pictures. Adopting makes no thumbnails here, and the Hidden
    // filter would show a working file whose name starts with a dot.
    EXPECT_EQ(QDir(history.imagesDir()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no working file is left";

    // While nothing may reach the disk, the pictures are read into memory.
    QTemporaryDir second;
    const QString secondSource = second.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(picture({12, 12}, Qt::yellow).save(secondSource));
    const ClipboardItem held = ClipboardItem::makeImage(ImageHandle::fromFile(secondSource));
    history.adoptPictures({held}, false);
    // With the source gone and no copy in the images folder, the comparison at the end can succeed
    // only from memory.
    second.remove();
    EXPECT_TRUE(held.image.filePath().isEmpty());
    EXPECT_FALSE(QFile::exists(imagePath(held)));
    EXPECT_EQ(held.image.toImage().convertToFormat(QImage::Format_ARGB32), picture({12, 12}, Qt::yellow));
}

// A picture that cannot be put into the folder (here: a copy from another
// file system that does not fit) waits in memory, and the next save writes
// it, though the file it came from is gone by then.
TEST_F(HistoryFileTest, AnImportedPictureThatCannotBePlacedWaitsInMemory)
{
    test::SmallTmpfs elsewhere(1024);
    if (!elsewhere.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const QString source = elsewhere.path() + QStringLiteral("/big.png");
    // Repeats little, so it stays a large PNG: 270000 bytes of raw colour against a limit of 1000
    // bytes below. A plain area might compress to under the limit and be placed after all. As an
    // example, the pixel at (10, 20) has red 330 % 256 = 74, green 200 and blue 30.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    ASSERT_TRUE(noise.save(source, "PNG"));
    const ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromFile(source));
    HistoryFile history(dir, clock);
    // Called for its effect: the folder must be there before the limit applies, so that only
    // placing the picture can fail.
    history.imagesDir();
    {
        test::FileSizeLimit limit(1000);
        history.adoptPictures({item}, true);
    }
    EXPECT_FALSE(QFile::exists(imagePath(item)));
    EXPECT_TRUE(item.image.filePath().isEmpty()) << "held in memory";
    EXPECT_TRUE(log().contains(QStringLiteral("context=history_image_write"))) << log().toStdString();
    // Removed before the save, which must then write the picture from memory. The comparison with
    // the noise shows that nothing was lost on the way.
    QFile::remove(source);

    EXPECT_EQ(history.save({item}).imagesWritten, 1);
    EXPECT_EQ(QImage(imagePath(item)).convertToFormat(QImage::Format_RGB32), noise);
}

#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/PersistentClipboardItem.h"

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

namespace {

QImage picture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter(&image).fillRect(QRect(2, 2, size.width() / 2, size.height() / 2), Qt::black);
    return image;
}

ClipboardItem imageItem(QSize size = {200, 100}, QColor color = Qt::cyan)
{
    return ClipboardItem::makeImage(ImageHandle::fromImage(picture(size, color)));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject textRecord(const QString& text)
{
    return PersistentClipboardItem::fromItem(ClipboardItem::makeText(text), std::nullopt)
        .toJson(DateStyle::ReferenceSeconds);
}

QStringList contents(const QList<ClipboardItem>& items)
{
    QStringList out;
    for (const ClipboardItem& item : items)
        out << (item.isImage ? uuidText(item.id) : item.content);
    return out;
}

} // namespace

class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = root.filePath(QStringLiteral("support/ClipboardHistory"));
        logDir = root.filePath(QStringLiteral("log"));
        DiagnosticLogger::shared().setLogDirectory(logDir);
    }

    QString imagePath(const ClipboardItem& item) const
    {
        return dir + QStringLiteral("/images/") + HistoryFile::imageFileNameFor(item);
    }

    QString log() const
    {
        DiagnosticLogger::shared().flush();
        return QString::fromUtf8(readFile(logDir + QStringLiteral("/quorvane.log")));
    }

    void writeHistory(const QJsonArray& records) const
    {
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/history.json"), QJsonDocument(records).toJson());
    }

    QTemporaryDir root;
    QString dir;
    QString logDir;
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))};
};

TEST_F(HistoryFileTest, FirstStartCreatesOnlyTheFolderThenSaveWritesBoth)
{
    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_TRUE(loaded.items.isEmpty());
    EXPECT_TRUE(loaded.cleanupAllowed);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_FALSE(QFile::exists(history.historyPath()));

    const HistoryFile::SaveResult saved = history.save({ClipboardItem::makeText(QStringLiteral("first"))});
    EXPECT_TRUE(saved.historyWritten);
    EXPECT_TRUE(QFile::exists(history.historyPath()));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/images")).isDir());
}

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
    EXPECT_EQ(loaded.items[1].imageSize, QSizeF(200, 100));
    EXPECT_EQ(loaded.items[1].image.toImage().convertToFormat(QImage::Format_ARGB32), picture({200, 100}, Qt::cyan));
    EXPECT_EQ(loaded.items[2].fileSize, 7);

    const QJsonArray written = QJsonDocument::fromJson(readFile(dir + QStringLiteral("/history.json"))).array();
    EXPECT_EQ(written[1].toObject().value("imageFileName").toString(), HistoryFile::imageFileNameFor(items[1]));
    EXPECT_FALSE(written[0].toObject().contains("imageFileName"));
}

TEST_F(HistoryFileTest, ImagesAreWrittenOnceAndAdoptedByTheItem)
{
    HistoryFile history(dir, clock);
    const ClipboardItem item = imageItem();
    const QList<ClipboardItem> items{item};

    EXPECT_EQ(history.save(items).imagesWritten, 1);
    // The item's picture now lives in the file, not in memory.
    EXPECT_EQ(item.image.filePath(), imagePath(item));

    // A file already there is kept as it is, whatever it holds.
    writeFile(imagePath(item), "placeholder");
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
    writeFile(images + QStringLiteral("/stray.png"), "x");
    writeFile(images + QStringLiteral("/.hidden"), "x");
    QDir(images).mkpath(QStringLiteral("folder/inner"));
    // A link to a folder elsewhere goes; what it points to stays.
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("precious.txt")), "keep me");
    QFile::link(outside.path(), images + QStringLiteral("/link"));

    const HistoryFile::SaveResult saved = history.save({kept, ClipboardItem::makeText(QStringLiteral("t"))});
    EXPECT_TRUE(saved.cleanupRan);
    EXPECT_EQ(saved.orphansRemoved, 5);
    EXPECT_EQ(QDir(images).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{HistoryFile::imageFileNameFor(kept)});
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

TEST_F(HistoryFileTest, OneBadRecordCostsOnlyThatRecord)
{
    QJsonObject noPreview = textRecord(QStringLiteral("broken"));
    noPreview.remove("preview");
    QJsonObject goneImage = PersistentClipboardItem::fromItem(imageItem(), QStringLiteral("gone.png"))
                                .toJson(DateStyle::ReferenceSeconds);
    writeHistory({textRecord(QStringLiteral("a")), noPreview, 42, goneImage, textRecord(QStringLiteral("b"))});

    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_EQ(contents(loaded.items), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(loaded.droppedRecords, 3);
    EXPECT_FALSE(loaded.fileMovedAside);
    EXPECT_TRUE(loaded.cleanupAllowed);

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("HISTORY_RECORDS_DROPPED")));
    EXPECT_TRUE(text.contains(QStringLiteral("undecodable=2")));
    EXPECT_TRUE(text.contains(QStringLiteral("missing=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("kept=2")));
    EXPECT_FALSE(text.contains(QStringLiteral("broken"))); // no content in the log
}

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
        QTemporaryDir caseRoot;
        const QString caseDir = caseRoot.filePath(QStringLiteral("ClipboardHistory"));
        QDir().mkpath(caseDir + QStringLiteral("/images"));
        writeFile(caseDir + QStringLiteral("/history.json"), c.contents);
        const QString image = caseDir + QStringLiteral("/images/6F9619FF-8B86-D011-B42D-00C04FC964FF.png");
        writeFile(image, "still wanted by the damaged file");

        HistoryFile history(caseDir, clock);
        const HistoryFile::LoadResult loaded = history.load();
        EXPECT_TRUE(loaded.items.isEmpty()) << c.label;
        EXPECT_TRUE(loaded.fileMovedAside) << c.label;
        EXPECT_FALSE(loaded.cleanupAllowed) << c.label;
        const QString aside = caseDir + QStringLiteral("/history.json.unreadable-20250301-140509");
        EXPECT_EQ(loaded.movedAsidePath, aside) << c.label;
        EXPECT_EQ(readFile(aside), c.contents) << c.label;
        EXPECT_FALSE(QFile::exists(history.historyPath())) << c.label;

        // Later saves of this run write the history but leave the images.
        const HistoryFile::SaveResult saved = history.save({ClipboardItem::makeText(QStringLiteral("new"))});
        EXPECT_TRUE(saved.historyWritten) << c.label;
        EXPECT_FALSE(saved.cleanupRan) << c.label;
        EXPECT_TRUE(QFile::exists(image)) << c.label;
        EXPECT_EQ(readFile(aside), c.contents) << c.label;

        EXPECT_TRUE(log().contains(QLatin1String(c.reason))) << c.label;
    }
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_FILE_UNREADABLE")));
}

TEST_F(HistoryFileTest, SecondUnreadableFileInTheSameSecondGetsItsOwnName)
{
    HistoryFile history(dir, clock);
    QDir().mkpath(dir);
    writeFile(history.historyPath(), "garbage one");
    EXPECT_TRUE(history.load().fileMovedAside);
    writeFile(history.historyPath(), "garbage two");
    const HistoryFile::LoadResult second = history.load();
    EXPECT_EQ(second.movedAsidePath, dir + QStringLiteral("/history.json.unreadable-20250301-140509-2"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/history.json.unreadable-20250301-140509")), "garbage one");
}

TEST_F(HistoryFileTest, FailedImageWriteIsLoggedAndTheItemSavedWithoutImage)
{
    QTemporaryDir source;
    const QString sourcePath = source.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(picture({40, 40}, Qt::green).save(sourcePath));
    const ClipboardItem lost = ClipboardItem::makeImage(ImageHandle::fromFile(sourcePath));
    QFile::remove(sourcePath); // nothing left to write from

    HistoryFile history(dir, clock);
    const HistoryFile::SaveResult saved =
        history.save({ClipboardItem::makeText(QStringLiteral("kept")), lost, imageItem()});
    EXPECT_EQ(saved.imageWriteFailures, 1);
    EXPECT_EQ(saved.imagesWritten, 1);
    EXPECT_FALSE(QFile::exists(imagePath(lost)));

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("context=history_image_write")));

    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    EXPECT_EQ(loaded.items.size(), 2);
    EXPECT_EQ(loaded.droppedRecords, 1);
}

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

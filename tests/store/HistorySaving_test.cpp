// When and how the store writes its history: the save's deadline, the
// hand-over to the history's own thread, the check of the pictures after
// start-up, and what the store tells when the disk fails it.
#include "FullDisk.h"
#include "StoreFixture.h"

#include "platform/ImageHandle.h"
#include "store/HistoryFile.h"
#include "store/PersistentClipboardItem.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>

#include <chrono>
#include <future>

using namespace quorvane;
using namespace quorvane::test;

namespace {

PasteboardContents textCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

ClipboardItem pictureItem(QColor color, QSize size = {64, 48})
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return ClipboardItem::makeImage(ImageHandle::fromImage(img));
}

class HistorySavingTest : public StoreFixture {
protected:
    QString historyDir() const { return dir.filePath(QStringLiteral("ClipboardHistory")); }

    void copy(ClipboardManager& store, const QString& text)
    {
        pasteboard.simulateCopy(textCopy(text));
        store.checkClipboard();
        awaitCapture(store);
    }
};

// Copies 0.35 s apart, for longer than a minute: the history still reaches
// the disk at most 2 s after the first change not yet saved, rather than
// waiting for a pause that never comes.
TEST_F(HistorySavingTest, SteadyStreamOfCopiesIsSavedEveryTwoSeconds)
{
    timings.saveDelayMs = 2000;
    auto store = makeStore();
    store->saveClipboardHistory(); // the start-up save, out of the way
    int longestUnsaved = 0;
    for (int i = 1; i <= 150; ++i) {
        clock.advance(350);
        copy(*store, QStringLiteral("%1").arg(i));
        const QJsonArray saved = savedHistory();
        const int newestSaved = saved.isEmpty() ? 0 : saved.first().toObject().value(QStringLiteral("content")).toString().toInt();
        if (i == 5)
            EXPECT_EQ(newestSaved, 0) << "1.75 s after the first copy: not due yet";
        longestUnsaved = std::max(longestUnsaved, i - newestSaved);
    }
    EXPECT_EQ(store->items().size(), 50);
    EXPECT_EQ(savedHistory().size(), 50);
    EXPECT_LE(longestUnsaved, 6) << "more than 2 s of copies were waiting";
}

// The main thread hands over the list as it stands; what changes afterwards
// is not in that save, and of saves waiting their turn the latest wins.
TEST_F(HistorySavingTest, SavesWriteTheListAsItWasHandedOverAndTheLatestWins)
{
    auto store = makeStore();
    store->setItems({textAt(QStringLiteral("handed over"), 5)});
    store->saveClipboardHistory();
    store->setItems({textAt(QStringLiteral("later"), 1)});
    ASSERT_EQ(savedHistory().size(), 1);
    EXPECT_EQ(savedHistory().first().toObject().value(QStringLiteral("content")), QStringLiteral("handed over"));

    for (int i = 0; i < 20; ++i) {
        store->setItems({textAt(QStringLiteral("save %1").arg(i), 1)});
        store->saveClipboardHistory();
    }
    EXPECT_EQ(savedHistory().first().toObject().value(QStringLiteral("content")), QStringLiteral("save 19"));
}

TEST_F(HistorySavingTest, QuitWritesTheSaveStillWaiting)
{
    auto store = makeStore();
    store->waitForHistoryWrites();
    store->setItems({textAt(QStringLiteral("copied just before quitting"), 1)});
    store->flushPendingSave();
    QFile file(historyDir() + QStringLiteral("/history.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("copied just before quitting"));
}

// A very large text is kept whole, and the save writes it all.
TEST_F(HistorySavingTest, VeryLargeTextIsKeptWhole)
{
    const QString large = QStringLiteral("0123456789abcdef").repeated(4 << 20); // 64 Mi characters
    {
        auto store = makeStore();
        store->setItems({textAt(large, 1)});
        store->saveClipboardHistory();
    }
    auto store = makeStore();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content.size(), large.size());
    EXPECT_TRUE(store->items().first().content == large);
}

// The copies after a huge one reach the disk without waiting for its
// text to be written; the huge one joins them once it is, and waiting for
// the history's writes (as a quit does) waits for that too.
TEST_F(HistorySavingTest, AHugeCopyJoinsTheCopiesAfterItOnceItsTextIsWritten)
{
    auto store = makeStore();
    store->setItems({textAt(QStringLiteral("0123456789abcdef").repeated(2 << 20), 2)});
    store->saveClipboardHistory();
    store->setItems({textAt(QStringLiteral("after it"), 1), store->items().first()});
    store->saveClipboardHistory();

    const QJsonArray saved = savedHistory();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].toObject().value(QStringLiteral("content")), QStringLiteral("after it"));
    EXPECT_EQ(saved[1].toObject().value(QStringLiteral("contentFileName")),
              uuidText(store->items().last().id) + QStringLiteral(".json"));
}

// The history folder emptied (saving turned off) while a huge text is
// being written: no save made before comes back with it, and nothing
// waits for a text that went with the folder.
TEST_F(HistorySavingTest, WipingTheFolderWhileAHugeTextIsWrittenEndsItsWrites)
{
    auto store = makeStore();
    for (int attempt = 0; attempt < 5; ++attempt) {
        store->setItems({textAt(QStringLiteral("0123456789abcdef").repeated(2 << 20), 1),
                         textAt(QStringLiteral("short"), 2)});
        store->saveClipboardHistory();
        store->wipeClipboardHistoryFromDisk();
        auto done = std::async(std::launch::async, [&] { store->waitForHistoryWrites(); });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << attempt;
        EXPECT_FALSE(QFile::exists(historyDir() + QStringLiteral("/history.json"))) << attempt;
        EXPECT_FALSE(QFile::exists(historyDir() + QStringLiteral("/texts"))) << attempt;
    }
}

TEST_F(HistorySavingTest, FailedSaveIsToldWithItsReason)
{
    auto store = makeStore();
    QSignalSpy failed(store.get(), &ClipboardManager::historySaveFailed);
    store->setItems({textAt(QStringLiteral("x").repeated(10000), 1)});
    {
        FileSizeLimit limit(4096);
        store->saveClipboardHistory();
        store->waitForHistoryWrites();
    }
    ASSERT_TRUE(failed.count() == 1 || failed.wait(30000));
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
}

TEST_F(HistorySavingTest, DamagedHistoryIsKeptAsideAndToldWhere)
{
    QDir().mkpath(historyDir());
    QFile file(historyDir() + QStringLiteral("/history.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{\"id\":");
    file.close();

    auto store = makeStore();
    ASSERT_TRUE(store->historyKeptAsidePath());
    EXPECT_TRUE(store->historyKeptAsidePath()->startsWith(historyDir() + QStringLiteral("/history.json.unreadable-")));
    EXPECT_TRUE(QFile::exists(*store->historyKeptAsidePath()));
}

TEST_F(HistorySavingTest, RecordsThatDoNotDecodeAreCopiedAsideAtTheFirstSaveAndTold)
{
    QJsonObject broken = PersistentClipboardItem::fromItem(textAt(QStringLiteral("broken"), 9), std::nullopt)
                             .toJson(DateStyle::ReferenceSeconds);
    broken.insert(QStringLiteral("mergedCount"), QStringLiteral("three"));
    const QJsonObject fine = PersistentClipboardItem::fromItem(textAt(QStringLiteral("fine"), 5), std::nullopt)
                                 .toJson(DateStyle::ReferenceSeconds);
    QDir().mkpath(historyDir());
    QFile file(historyDir() + QStringLiteral("/history.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json({fine, broken}));
    file.close();

    auto store = makeStore();
    EXPECT_EQ(contents(store->items()), QStringList{QStringLiteral("fine")});
    EXPECT_FALSE(store->historyKeptAsidePath());
    QSignalSpy keptAside(store.get(), &ClipboardManager::historyKeptAside);
    store->saveClipboardHistory();
    ASSERT_TRUE(keptAside.wait(30000));
    const QString copy = keptAside.first().first().toString();
    EXPECT_EQ(store->historyKeptAsidePath(), copy);
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("broken"));
}

// After start-up, pictures that went missing or bad since the last run
// leave the history, which is then saved without them and without a word
// of failure.
TEST_F(HistorySavingTest, PicturesLostSinceTheLastRunLeaveAfterStartUp)
{
    const ClipboardItem kept = pictureItem(Qt::red);
    const ClipboardItem damaged = pictureItem(Qt::green);
    const ClipboardItem gone = pictureItem(Qt::yellow);
    {
        auto first = makeStore();
        first->setItems({kept, damaged, gone, textAt(QStringLiteral("text"), 1)});
        first->saveClipboardHistory();
    }
    const QString images = historyDir() + QStringLiteral("/images/");
    QFile file(images + HistoryFile::imageFileNameFor(damaged));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();
    ASSERT_TRUE(QFile::remove(images + HistoryFile::imageFileNameFor(gone)));

    auto store = makeStore();
    QSignalSpy failed(store.get(), &ClipboardManager::historySaveFailed);
    EXPECT_EQ(store->items().size(), 3) << "the damaged one taken on trust at load, the gone one dropped";
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_RECORDS_DROPPED | kept=3 missing=1 stage=load undecodable=0 "
                                              "unreadableImages=0")));
    ASSERT_TRUE(waitUntil([&] { return store->items().size() == 2; }));
    EXPECT_EQ(store->items().first().id, kept.id);
    store->saveClipboardHistory();
    EXPECT_EQ(savedHistory().size(), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_IMAGES_CHECKED | lost=1 unreadable=0")));
    EXPECT_FALSE(QFile::exists(images + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(gone))));
    nextTurn();
    EXPECT_EQ(failed.count(), 0);
}

// A picture file deleted while the program runs (by the user, a cleaner)
// leaves nothing to write from: its item goes as it would at the next
// start, and the rest of the history is saved without a word of failure.
TEST_F(HistorySavingTest, PictureDeletedWhileRunningLeavesAndTheRestIsSaved)
{
    const ClipboardItem picture = pictureItem(Qt::magenta);
    auto store = makeStore();
    store->setItems({picture, textAt(QStringLiteral("older"), 9)});
    store->saveClipboardHistory();
    ASSERT_EQ(savedHistory().size(), 2);
    const QString pictureFile = historyDir() + QStringLiteral("/images/") + HistoryFile::imageFileNameFor(picture);
    const QString thumbnailFile = historyDir() + QStringLiteral("/images/")
                                  + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(picture));
    ASSERT_TRUE(QFile::remove(pictureFile));

    QSignalSpy failed(store.get(), &ClipboardManager::historySaveFailed);
    for (int i = 1; i <= 3; ++i) {
        store->setItems(QList<ClipboardItem>{textAt(QStringLiteral("newer %1").arg(i), 1)} + store->items());
        store->saveClipboardHistory();
        store->waitForHistoryWrites();
        nextTurn();
    }

    const QString expected = QStringLiteral("newer 3|newer 2|newer 1|older");
    EXPECT_EQ(contents(store->items()).join(u'|').toStdString(), expected.toStdString());
    const QJsonArray saved = savedHistory();
    EXPECT_EQ(saved.size(), 4);
    for (const QJsonValue& record : saved)
        EXPECT_FALSE(record.toObject().value(QStringLiteral("isImage")).toBool());
    EXPECT_FALSE(QFile::exists(thumbnailFile)) << "its thumbnail is swept with it";
    EXPECT_EQ(failed.count(), 0);
    const QString text = log();
    EXPECT_FALSE(text.contains(QStringLiteral("history_image_write")));
    EXPECT_EQ(text.count(QStringLiteral("HISTORY_RECORDS_DROPPED")), 1) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("HISTORY_RECORDS_DROPPED | kept=2 missing=1 stage=save")));

    store.reset();
    EXPECT_EQ(contents(makeStore()->items()).join(u'|').toStdString(), expected.toStdString());
}

// An imported picture whose unpacked file went before the merge took it
// over: nothing is written in its name, and it leaves like any other
// picture that is gone.
TEST_F(HistorySavingTest, ImportedPictureGoneBeforeTheMergeLeavesNoEmptyFile)
{
    QTemporaryDir unpacked;
    const QString asset = unpacked.filePath(QStringLiteral("asset.png"));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(asset));
    const ClipboardItem imported = ClipboardItem::makeImage(ImageHandle::fromFile(asset));
    ASSERT_TRUE(QFile::remove(asset));

    auto store = makeStore();
    QSignalSpy failed(store.get(), &ClipboardManager::historySaveFailed);
    store->mergeImportedHistory({{imported, textAt(QStringLiteral("imported text"), 5)}, {}, {}});
    store->waitForHistoryWrites();
    nextTurn();

    EXPECT_FALSE(QFile::exists(historyDir() + QStringLiteral("/images/") + HistoryFile::imageFileNameFor(imported)));
    EXPECT_EQ(contents(store->items()).join(u'|').toStdString(), "imported text");
    EXPECT_EQ(savedHistory().size(), 1);
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(HistorySavingTest, OlderHistoryGetsItsThumbnailsAfterStartUp)
{
    const ClipboardItem picture = pictureItem(Qt::blue, {360, 240});
    {
        auto first = makeStore();
        first->setItems({picture});
        first->saveClipboardHistory();
    }
    QFile::remove(historyDir() + QStringLiteral("/images/")
                  + HistoryFile::thumbnailFileNameFor(HistoryFile::imageFileNameFor(picture)));

    auto store = makeStore();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_TRUE(store->items().first().thumbnail().isNull());
    QSignalSpy changed(store.get(), &ClipboardManager::itemsChanged);
    ASSERT_TRUE(waitUntil([&] { return !store->items().first().thumbnail().isNull(); }));
    EXPECT_EQ(store->items().first().thumbnail().size(), QSize(120, 80));
    EXPECT_GE(changed.count(), 1);
}

} // namespace

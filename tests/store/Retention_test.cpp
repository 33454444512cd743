// Items older than the retention period are forgotten at start-up, every
// so often, and when asked; history saving turned off empties the folder.
#include "StoreFixture.h"
#include "platform/fake/FakeUserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Helpers for the sweep and wipe tests. Ages are set through item time stamps and a clock moved by
// hand, so days can pass without waiting.
class RetentionTest : public StoreFixture {
protected:
    // Changes one field in a copy of the current settings, so that the other settings keep their
    // values.
    void setPeriod(ClipboardManager& store, RetentionPeriod period)
    {
        StoreSettings s = store.settings();
        s.retentionPeriod = period;
        store.setSettings(s);
    }
    // Gives the texts in list order, so comparing with a list checks the order as well as what is
    // left.
    static QStringList contents(const ClipboardManager& store)
    {
        QStringList out;
        for (const ClipboardItem& item : store.items())
            out << item.content.toString();
        return out;
    }
};

TEST_F(RetentionTest, OnlyItemsOlderThanThePeriodGo)
{
    auto store = makeStore();
    // The numbers are ages in seconds. One day is 86400, and the limit is strict: an item of
    // exactly that age stays, one of 86401 goes.
    store->setItems({textAt(QStringLiteral("fresh"), 86399), textAt(QStringLiteral("at the cut-off"), 86400),
                     textAt(QStringLiteral("a day and a second"), 86401), textAt(QStringLiteral("a week"), 7 * 86400)});
    store->sweepExpiredItems();
    // A sweep removes on a later turn of the event loop, so without this turn the count below
    // would prove nothing.
    nextTurn();
    EXPECT_EQ(contents(*store).size(), 4) << "never keeps everything";

    setPeriod(*store, RetentionPeriod::oneDay);
    store->sweepExpiredItems();
    EXPECT_EQ(contents(*store).size(), 4) << "the removal comes on a later turn";
    nextTurn();
    EXPECT_EQ(contents(*store), (QStringList{QStringLiteral("fresh"), QStringLiteral("at the cut-off")}));
    // The two removed are those aged 86401 seconds and a week.
    EXPECT_TRUE(log().contains(QStringLiteral("RETENTION_SWEEP | period=1d removed=2"))) << log().toStdString();

    const QString before = log();
    store->sweepExpiredItems();
    nextTurn();
    EXPECT_EQ(log(), before) << "a sweep that removes nothing logs nothing";
}

TEST_F(RetentionTest, TheStartAndTheHourlyTimerSweep)
{
    {
        // The inner block ends the first store before the second is made, so the second has to get
        // its items from the saved history.
        auto first = makeStore();
        first->setItems({textAt(QStringLiteral("new"), 60), textAt(QStringLiteral("old"), 10 * 86400)});
        first->saveClipboardHistory();
    }
    // The period must be in the defaults before the store is made, because the test asks for no
    // sweep itself. With a week, 604800 seconds, the item of ten days goes at the start and the
    // one of 60 seconds stays.
    defaults.set(QStringLiteral("retentionPeriod"), QStringLiteral("1w"));
    // Shortened to 20 ms so that the timer fires within the wait at the end of the test.
    timings.retentionSweepMs = 20;
    auto store = makeStore();
    nextTurn();
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("new")});

    // Time passes; the timer notices the item has aged.
    clock.advance(qint64(7) * 86400 * 1000);
    // The item was 60 seconds old and is now 604860, just past the week. Without those 60 seconds
    // it would lie exactly at the cut-off and stay.
    EXPECT_TRUE(waitUntil([&] { return store->items().isEmpty(); }));
}

TEST_F(RetentionTest, TurningSavingOffEmptiesTheFolderButNotTheList)
{
    auto store = makeStore();
    store->setItems({textAt(QStringLiteral("kept in memory"), 10)});
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    const QDir folder(dir.filePath(QStringLiteral("ClipboardHistory")));
    // Something must be on disk first, or the check for an empty folder would pass without a wipe.
    ASSERT_FALSE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    store->wipeClipboardHistoryFromDisk();
    store->waitForHistoryWrites();
    EXPECT_TRUE(folder.exists());
    // Hidden entries are listed too, so a dot file left behind fails the test.
    EXPECT_TRUE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("kept in memory")});
    // The outcome is logged once the worker reports back.
    EXPECT_TRUE(waitUntil([&] { return log().contains(QStringLiteral("HISTORY_DISK_WIPED | trigger=memory_only_enabled")); }));
}

// Saved pictures live in their files; a wipe must not take them from the
// history, and saving again writes each one anew, judged by whether its
// file is there.
TEST_F(RetentionTest, PicturesOutliveTheWipeAndAreWrittenAgainWhenSavingReturns)
{
    auto store = makeStore();
    // Plain colours let a single pixel tell which picture an item or a file holds.
    QImage red(24, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(24, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ClipboardItem shown = ClipboardItem::makeImage(ImageHandle::fromImage(red));
    ClipboardItem cleared = ClipboardItem::makeImage(ImageHandle::fromImage(blue));
    // The cleared picture is the newer by ten seconds, which matches its place at the front of the
    // list.
    shown.timestamp = clock.now().addSecs(-20);
    cleared.timestamp = clock.now().addSecs(-10);
    store->setItems({cleared, shown});
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    const QDir images(store->clipboardImageCacheDir());
    // The pictures themselves, not their thumbnails.
    const auto pictures = [&] { return images.entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^[^.]+\\.png$"))); };
    // The pattern allows no dot before the ending, so a name with a second dot is not counted.
    ASSERT_EQ(pictures().size(), 2);
    // One of them waits in the picker's undo.
    ASSERT_EQ(store->clear(cleared.timestamp), 1);

    store->wipeClipboardHistoryFromDisk();
    store->waitForHistoryWrites();
    EXPECT_TRUE(waitUntil([&] { return log().contains(QStringLiteral("HISTORY_DISK_WIPED")); }));
    EXPECT_TRUE(images.entryList(QDir::Files).isEmpty());
    // The file is gone by now, so the pixel has to come from a picture the item still holds.
    EXPECT_EQ(store->items().first().image.toImage().pixelColor(0, 0), QColor(Qt::red));

    store->undoLastClear();
    ASSERT_EQ(store->items().size(), 2);
    // Undo puts the cleared picture back at the front, so the first item is now the blue one.
    EXPECT_EQ(store->items().first().image.toImage().pixelColor(0, 0), QColor(Qt::blue));
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    EXPECT_EQ(pictures().size(), 2);
    // Read from the file named after the item's id: a count of two would not notice pictures saved
    // under each other's names.
    EXPECT_EQ(QImage(images.filePath(uuidText(shown.id) + QStringLiteral(".png"))).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(savedHistory().size(), 2);
}

TEST_F(RetentionTest, AWipeThatCannotEmptyTheFolderIsLoggedAsAFailure)
{
    auto store = makeStore();
    const QString history = dir.filePath(QStringLiteral("ClipboardHistory"));
    QDir(history).removeRecursively();
    // A plain file takes the folder's name after the store has started, so the folder cannot be
    // made again. The file may be empty; its presence is enough.
    QFile occupant(history);
    ASSERT_TRUE(occupant.open(QIODevice::WriteOnly));
    occupant.close();

    // The spy has to be there before the wipe starts, or the signal could pass unseen.
    QSignalSpy failed(store.get(), &ClipboardManager::historyWipeFailed);
    store->wipeClipboardHistoryFromDisk();
    store->waitForHistoryWrites();
    // The signal may already have come during the wait for the writes. The count is looked at
    // first, since wait() would hold out for another signal and fail after 30 seconds.
    ASSERT_TRUE(failed.count() > 0 || failed.wait(30000));
    EXPECT_FALSE(log().contains(QStringLiteral("HISTORY_DISK_WIPED")));
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=history_wipe error=the folder could not be made again")));
}

} // namespace

namespace {

using ScreenshotCaptureTest = StoreFixture;

// The store takes a picture saved into the screenshot folder as an image
// item, categorised like any capture.
TEST_F(ScreenshotCaptureTest, APictureSavedIntoTheScreenshotFolderJoinsTheHistory)
{
    const QString folder = QDir::home().filePath(QStringLiteral("Pictures/Screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Both switches go into the defaults before the store is made. The watcher hands over its
    // items without a category, so the one checked below is the store's work.
    defaults.set(QStringLiteral("aiFeaturesEnabled"), true);
    defaults.set(QStringLiteral("autoCategorizeEnabled"), true);
    timings.screenshotScanMs = 50;
    // Declared before the store, so it is destroyed after it; the store is given a pointer to it,
    // not a copy.
    FakeUserFolders folders;
    folders.paths.insert(UserFolders::Folder::pictures, QDir::home().filePath(QStringLiteral("Pictures")));
    userFolders = &folders;
    auto store = makeStore();
    const QString marker = dir.filePath(QStringLiteral(".screenshot_marker"));
    // The marker shows that the watcher has started. A picture saved earlier would count as old
    // and not be taken.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }, 30000));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = QDir(folder).filePath(QStringLiteral("Screenshot from today.png"));
    ASSERT_TRUE(picture.save(path));
    // File times go by the file system's clock tick: a picture saved in the
    // tick the watcher started in would look no newer than its marker, as
    // if it had been there before. It is dated just after.
    const QDateTime after = QFileInfo(marker).lastModified().addMSecs(10);
    // A picture already dated later than this keeps its own time.
    if (QFileInfo(path).lastModified() < after) {
        // setFileTime() needs an open file. Opened with WriteOnly alone, QFile would cut the
        // picture to nothing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(after, QFileDevice::FileModificationTime));
    }

    ASSERT_TRUE(waitUntil([&] { return !store->items().isEmpty(); }, 30000));
    const ClipboardItem& item = store->items().first();
    EXPECT_TRUE(item.isImage);
    EXPECT_EQ(item.sourceApp, QStringLiteral("Screenshot"));
    EXPECT_EQ(item.category, ItemCategory::image);
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_CAPTURE")));
    QDir(folder).removeRecursively();
}

} // namespace

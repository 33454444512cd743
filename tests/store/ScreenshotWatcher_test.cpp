// Screenshots saved into the screenshot folder become image items: first
// against real files in a temporary folder, then with an in-memory scanner
// and a clock moved by hand for the timing rules.
#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "platform/NewFileScanner.h"
#include "platform/fake/FakeFolderWatch.h"
#include "platform/fake/FakeNewFileScanner.h"
#include "platform/fake/FakeUserFolders.h"
#include "store/ScreenshotScan.h"
#include "store/DiagnosticLogger.h"
#include "store/ScreenshotWatcher.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

QImage picture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Shared by both kinds of test: a folder standing for the screenshot
// folder, a marker in a support folder, and what the watcher hands over.
class WatcherFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(shots)); }

    std::unique_ptr<ScreenshotWatcher> makeWatcher(
        std::shared_ptr<NewFileScanner> scanner, const Clock& clock, qint64 settleMs,
        const std::function<void(ScreenshotWatcher::Services&)>& adjust = {})
    {
        ScreenshotWatcher::Services services;
        services.scanner = std::move(scanner);
        services.folder = [folder = shots] { return ScreenshotFolderLocator::Choice{folder, {}}; };
        services.markerPath = marker;
        services.isCapturePaused = [this] {
            ++pauseChecks;
            return paused;
        };
        services.clock = &clock;
        services.intervalMs = 10;
        services.settleMs = settleMs;
        services.retryCheckMs = 10;
        if (adjust)
            adjust(services);
        auto watcher = std::make_unique<ScreenshotWatcher>(services);
        QObject::connect(watcher.get(), &ScreenshotWatcher::screenshotFound,
                         [this](const ClipboardItem& item) { found.append(item); });
        QObject::connect(watcher.get(), &ScreenshotWatcher::scanFinished, [this] { ++scans; });
        QObject::connect(watcher.get(), &ScreenshotWatcher::retryFinished, [this] { ++retries; });
        return watcher;
    }

    // Waits for `count` more retries of files that did not load.
    bool waitForRetries(int count)
    {
        const int target = retries + count;
        return waitUntil([&] { return retries >= target; });
    }

    // Waits for `count` more scans to run to their end.
    bool waitForScans(int count)
    {
        const int target = scans + count;
        return waitUntil([&] { return scans >= target; });
    }

    QStringList foundNames() const
    {
        QStringList names;
        for (const ClipboardItem& item : found)
            names.append(item.fileName().value_or(QString()));
        return names;
    }

    QTemporaryDir dir;
    QString shots = dir.path() + QStringLiteral("/shots");
    QString marker = dir.path() + QStringLiteral("/support/.screenshot_marker");
    bool paused = false;
    int pauseChecks = 0;
    int scans = 0;
    int retries = 0;
    QList<ClipboardItem> found;
};

// --- Real files --------------------------------------------------------

class ScreenshotWatcherTest : public WatcherFixture {
protected:
    ScreenshotWatcherTest() : watcher(makeWatcher(std::make_shared<DirectoryNewFileScanner>(), Clock::system(), 30)) {}

    // Saved whole under a name no scan looks for, then renamed, as careful
    // tools do, so a scan never meets a half-written test file.
    QString save(const QString& relative, const QByteArray& bytes)
    {
        const QString path = shots + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString part = path + QStringLiteral(".part");
        QFile f(part);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_TRUE(QFile::rename(part, path));
        return path;
    }

    QString saveImage(const QString& relative, const QSize& size = QSize(64, 32))
    {
        const QString format = QFileInfo(relative).suffix().toLower();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture(size).save(&buffer, format == QLatin1String("jpg") ? "jpeg" : format.toLatin1()));
        return save(relative, bytes);
    }

    // Started, with one scan done: files saved from here on are newer
    // than the marker, even on a file system with coarse times.
    void startAndSettle()
    {
        watcher->start();
        ASSERT_TRUE(waitForScans(1));
    }

    std::unique_ptr<ScreenshotWatcher> watcher;
};

TEST_F(ScreenshotWatcherTest, ANewPictureBecomesOneScreenshotItem)
{
    startAndSettle();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString path = saveImage(QStringLiteral("Screenshot 2025-03-01.png"), QSize(300, 200));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const ClipboardItem& item = found.first();
    EXPECT_TRUE(item.isImage);
    EXPECT_FALSE(item.isFile);
    EXPECT_EQ(item.content, QString());
    EXPECT_EQ(item.sourceApp, QStringLiteral("Screenshot"));
    EXPECT_EQ(item.imageSize(), QSizeF(300, 200));
    EXPECT_EQ(item.fileURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(item.fileName(), QStringLiteral("Screenshot 2025-03-01.png"));
    EXPECT_FALSE(item.category);
    EXPECT_GE(item.timestamp, before);
    EXPECT_LE(item.timestamp, after);
    // The item keeps the picture after the file is gone.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(item.image.toImage().size(), QSize(300, 200));

    ASSERT_TRUE(waitForScans(5));
    EXPECT_EQ(found.size(), 1);
}

TEST_F(ScreenshotWatcherTest, OnlyNewPicturesWithAListedEndingDirectlyInTheFolderAreTaken)
{
    saveImage(QStringLiteral("before-start.png"));
    startAndSettle();
    const QSize size(40, 20);
    // Any picture with a listed ending counts, screenshot or not.
    for (const char* taken : {"holiday.jpg", "b.jpeg", "c.tiff", "d.png"})
        saveImage(QLatin1String(taken), size);
    for (const char* ignored : {"e.PNG", "f.webp", "sub/g.png"})
        saveImage(QLatin1String(ignored), size);
    save(QStringLiteral("h.heic"), QByteArray("ftypheic"));
    save(QStringLiteral("not-a-picture.png"), QByteArray("hello, not a picture"));

    ASSERT_TRUE(waitUntil([&] { return found.size() >= 4; }));
    ASSERT_TRUE(waitForScans(5));
    QStringList names = foundNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.jpeg"), QStringLiteral("c.tiff"), QStringLiteral("d.png"),
                                  QStringLiteral("holiday.jpg")}));
}

TEST_F(ScreenshotWatcherTest, APictureThisProgramSavedIntoTheFolderIsNotTakenAgain)
{
    startAndSettle();
    // Told the way the saver names it, which need not match the scan's
    // spelling of the folder character for character.
    const QString own = saveImage(QStringLiteral("Quorvane 3.45.12 PM.png"));
    watcher->ignoreOwnFile(QString(own).replace(QStringLiteral("/shots/"), QStringLiteral("/shots//")));
    saveImage(QStringLiteral("Screenshot from the tool.png"));

    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(5));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("Screenshot from the tool.png")});
}

TEST_F(ScreenshotWatcherTest, NothingIsTakenDuringAPauseAndWhatWasSavedIsFoundAfterIt)
{
    startAndSettle();
    paused = true;
    // A scan that began before the pause may still be finishing.
    ASSERT_TRUE(waitUntil([&] { return !watcher->isScanning(); }));
    const int scansBefore = scans;
    saveImage(QStringLiteral("during-pause.png"));
    const int checks = pauseChecks;
    ASSERT_TRUE(waitUntil([&] { return pauseChecks >= checks + 5; }));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(scans, scansBefore);

    paused = false;
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("during-pause.png")});
}

TEST_F(ScreenshotWatcherTest, DeletingTheMarkerStopsTheScansUntilTheNextStart)
{
    startAndSettle();
    ASSERT_TRUE(QFile::remove(marker));
    saveImage(QStringLiteral("while-stopped.png"));
    ASSERT_TRUE(waitForScans(5));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));

    // A new start begins from now: the file saved before it stays out.
    startAndSettle();
    EXPECT_TRUE(QFileInfo::exists(marker));
    saveImage(QStringLiteral("after-restart.png"));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("after-restart.png")});
}

// --- Change events ------------------------------------------------------

// The folder reports its changes: it is looked at then, and otherwise only
// by a re-check an hour away.
class ScreenshotFolderWatchTest : public ScreenshotWatcherTest {
protected:
    explicit ScreenshotFolderWatchTest(qint64 settleMs = 30)
    {
        watcher = makeWatcher(std::make_shared<DirectoryNewFileScanner>(), Clock::system(), settleMs,
                              [this](ScreenshotWatcher::Services& s) {
                                  s.folderWatch = folderWatch;
                                  s.recheckMs = 3600 * 1000;
                                  s.changeDelayMs = 10;
                                  s.folder = [this] {
                                      QMutexLocker lock(&folderLock);
                                      return ScreenshotFolderLocator::Choice{folder, awaited};
                                  };
                              });
    }

    void setFolder(const QString& path, const QStringList& awaitedFolders = {})
    {
        QMutexLocker lock(&folderLock);
        folder = path;
        awaited = awaitedFolders;
    }

    // Long enough for several looks, had the watcher kept looking on a
    // timer.
    static void idle() { QTest::qWait(300); }

    std::shared_ptr<FakeFolderWatch> folderWatch = std::make_shared<FakeFolderWatch>();
    QMutex folderLock;
    QString folder = shots;
    QStringList awaited;
};

TEST_F(ScreenshotFolderWatchTest, APictureIsTakenWhenTheFolderReportsAChangeNotOnATimer)
{
    startAndSettle();
    EXPECT_EQ(folderWatch->watched, shots);
    const int scansBefore = scans;
    saveImage(QStringLiteral("quiet.png"));
    idle();
    EXPECT_EQ(scans, scansBefore);
    EXPECT_TRUE(found.isEmpty());

    folderWatch->reportChange();
    folderWatch->reportChange(); // a burst is looked at once
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("quiet.png")});
    idle();
    EXPECT_EQ(scans, scansBefore + 1);
}

TEST_F(ScreenshotFolderWatchTest, WithoutChangeEventsTheFolderIsLookedAtEveryInterval)
{
    folderWatch->watchable = false;
    startAndSettle();
    saveImage(QStringLiteral("polled.png"));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("polled.png")});
}

TEST_F(ScreenshotFolderWatchTest, TheWatchFollowsTheFolderTheScansAreTold)
{
    startAndSettle();
    const QString other = dir.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    setFolder(other);
    folderWatch->reportChange();
    ASSERT_TRUE(waitUntil([&] { return folderWatch->watched == other; }));

    shots = other; // where saveImage() saves
    saveImage(QStringLiteral("moved.png"));
    folderWatch->reportChange();
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("moved.png")});
}

TEST_F(ScreenshotFolderWatchTest, TheComingOfAFolderThatWouldBeChosenIsWatchedFor)
{
    const QString later = dir.path() + QStringLiteral("/Pictures/Screenshots");
    setFolder(shots, {later});
    startAndSettle();
    EXPECT_EQ(folderWatch->watched, shots);
    EXPECT_EQ(folderWatch->awaited, QStringList{later});

    // Once there, it is the folder, and nothing more is awaited.
    setFolder(later);
    folderWatch->reportChange();
    ASSERT_TRUE(waitUntil([&] { return folderWatch->watched == later; }));
    EXPECT_TRUE(folderWatch->awaited.isEmpty());
}

TEST_F(ScreenshotFolderWatchTest, AChangeDuringAPauseIsLookedAtOnceItEnds)
{
    startAndSettle();
    paused = true;
    saveImage(QStringLiteral("during-pause.png"));
    const int checks = pauseChecks;
    folderWatch->reportChange();
    ASSERT_TRUE(waitUntil([&] { return pauseChecks >= checks + 3; }));
    EXPECT_TRUE(found.isEmpty());

    paused = false;
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("during-pause.png")});
}

// A tool that is still writing when the folder reports the new file: the
// file is taken once it has settled, without a further change.
class ScreenshotSettleWatchTest : public ScreenshotFolderWatchTest {
protected:
    ScreenshotSettleWatchTest() : ScreenshotFolderWatchTest(400) {}
};

TEST_F(ScreenshotSettleWatchTest, AFileTooYoungAtTheChangeIsTakenOnceItSettled)
{
    startAndSettle();
    const int scansBefore = scans;
    saveImage(QStringLiteral("young.png"));
    folderWatch->reportChange();
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("young.png")});
    EXPECT_GE(scans, scansBefore + 2);
}

TEST(ScreenshotFolderArrivalTest, AScreenshotFolderMadeAfterTheStartIsLookedAtFromItsComing)
{
    // No pictures folder at the start: the desktop is looked at.
    QTemporaryDir dir;
    FakeUserFolders folders;
    folders.paths.insert(UserFolders::Folder::pictures, dir.filePath(QStringLiteral("Pictures")));
    folders.paths.insert(UserFolders::Folder::desktop, dir.filePath(QStringLiteral("Desktop")));
    ScreenshotWatcher::Services services =
        ScreenshotWatcher::systemServices(dir.filePath(QStringLiteral("support")), [] { return false; }, folders);
    services.settleMs = 30;
    ScreenshotWatcher watcher(services);
    QStringList found;
    int scans = 0;
    QObject::connect(&watcher, &ScreenshotWatcher::screenshotFound,
                     [&](const ClipboardItem& item) { found.append(item.fileName().value_or(QString())); });
    QObject::connect(&watcher, &ScreenshotWatcher::scanFinished, [&] { ++scans; });
    watcher.start();
    ASSERT_TRUE(waitUntil([&] { return scans >= 1; }));

    // The screenshot tool makes its folder; it is taken up at once, not at
    // the re-check minutes later.
    const QString screenshots = dir.filePath(QStringLiteral("Pictures/Screenshots"));
    ASSERT_TRUE(QDir().mkpath(screenshots));
    ASSERT_TRUE(waitUntil([&] { return scans >= 2; }, 60000));
    const QString part = screenshots + QStringLiteral("/shot.png.part");
    ASSERT_TRUE(picture(QSize(40, 20)).save(part, "PNG"));
    ASSERT_TRUE(QFile::rename(part, screenshots + QStringLiteral("/shot.png")));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }, 60000));
    EXPECT_EQ(found, QStringList{QStringLiteral("shot.png")});
}

TEST(ScreenshotItemTest, ThumbnailSizeAndPreviewFollowTheImageModel)
{
    struct Case {
        QSize size;
        QSize thumbnail;
        const char* preview;
    };
    const Case cases[] = {
        {{1200, 600}, {120, 60}, "Image \u2014 1200 \u00D7 600"},
        {{80, 40}, {80, 40}, "Image \u2014 80 \u00D7 40"}, // never enlarged
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        ASSERT_TRUE(picture(c.size).save(path));
        const auto item = makeScreenshotItem(path, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(item) << c.size.width();
        EXPECT_EQ(item->imageSize(), QSizeF(c.size));
        EXPECT_EQ(item->thumbnail().size(), c.thumbnail);
        EXPECT_EQ(item->preview, QString::fromUtf8(c.preview));
    }
}

TEST(ScreenshotItemTest, ALongFileNameIsShortenedWithTheScanDate)
{
    QTemporaryDir dir;
    const QString name = QString(70, QLatin1Char('s')) + QStringLiteral(".png");
    ASSERT_TRUE(picture(QSize(10, 10)).save(dir.filePath(name)));
    const QDateTime scanTime(QDate(2024, 7, 9), QTime(12, 0));
    const auto item = makeScreenshotItem(dir.filePath(name), scanTime);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->fileName());
    EXPECT_TRUE(item->fileName()->startsWith(QStringLiteral("image_2024-07-09_"))) << item->fileName()->toStdString();
    EXPECT_TRUE(item->fileName()->endsWith(QStringLiteral(".png")));
    EXPECT_EQ(item->fileURL(), QUrl::fromLocalFile(dir.filePath(name)));
}

// --- Timing rules, with an in-memory scanner ---------------------------

class ScreenshotTimingTest : public WatcherFixture {
protected:
    static constexpr qint64 settleMs = 1000;

    ScreenshotTimingTest()
        : clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC)),
          scanner(std::make_shared<FakeNewFileScanner>(clock)),
          watcher(makeWatcher(scanner, clock, settleMs))
    {
    }

    // A real picture (the item is loaded from it) listed with time `modified`.
    QString saveAt(const QString& name, const QDateTime& modified)
    {
        const QString path = shots + QLatin1Char('/') + name;
        EXPECT_TRUE(picture(QSize(20, 10)).save(path));
        scanner->saveFile(path, modified);
        return path;
    }

    QDateTime start() const { return QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC); }

    ManualClock clock;
    std::shared_ptr<FakeNewFileScanner> scanner;
    std::unique_ptr<ScreenshotWatcher> watcher;
};

TEST_F(ScreenshotTimingTest, ItemsComeInListingOrderStampedWithTheScanTime)
{
    watcher->start();
    clock.advance(10'000);
    for (const char* name : {"c.png", "a.png", "b.png"})
        saveAt(QLatin1String(name), start().addSecs(2));
    ASSERT_TRUE(waitUntil([&] { return found.size() == 3; }));
    EXPECT_EQ(foundNames(), (QStringList{QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(found.first().timestamp, clock.now());
}

TEST_F(ScreenshotTimingTest, AFileStillBeingWrittenWaitsUntilItHasSettled)
{
    watcher->start();
    clock.advance(10'000);
    saveAt(QStringLiteral("growing.png"), clock.now());
    ASSERT_TRUE(waitForScans(3));
    EXPECT_TRUE(found.isEmpty());

    // Written to again: younger still.
    clock.advance(900);
    scanner->saveFile(shots + QStringLiteral("/growing.png"), clock.now().addMSecs(-100));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_TRUE(found.isEmpty());

    clock.advance(settleMs);
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(found.size(), 1);
}

TEST_F(ScreenshotTimingTest, AFileSavedWhileAScanRunsIsFoundByALaterScan)
{
    watcher->start();
    clock.advance(10'000);
    const QDateTime scanStart = clock.now();
    scanner->afterNextListing([this, scanStart] { saveAt(QStringLiteral("late.png"), scanStart); });
    ASSERT_TRUE(waitForScans(1));
    EXPECT_TRUE(found.isEmpty());

    clock.advance(settleMs + 1);
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("late.png")});
}

TEST_F(ScreenshotTimingTest, ScansNeverOverlapSoAFileIsNotTakenTwice)
{
    watcher->start();
    clock.advance(10'000);
    saveAt(QStringLiteral("once.png"), start().addSecs(1));
    scanner->holdListings();
    ASSERT_TRUE(waitUntil([&] { return scanner->listingCount() == 1; }));
    // Many ticks pass while the first scan is held.
    ASSERT_TRUE(test::waitPastTimers(100));
    EXPECT_EQ(scanner->listingCount(), 1);
    EXPECT_TRUE(watcher->isScanning());

    scanner->releaseListings();
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(found.size(), 1);
}

TEST_F(ScreenshotTimingTest, ARestartDuringAScanKeepsTheNewMarker)
{
    watcher->start();
    clock.advance(10'000);
    scanner->holdListings();
    ASSERT_TRUE(waitUntil([&] { return scanner->listingCount() == 1; }));
    clock.advance(10'000);
    const QDateTime restart = clock.now();
    watcher->start();
    // Saved while the held scan still runs, one just before the restart and
    // one after it; the scan ends a while later.
    saveAt(QStringLiteral("before-restart.png"), restart.addMSecs(-1));
    saveAt(QStringLiteral("while-the-scan-ran.png"), restart.addMSecs(1));
    clock.advance(3000);
    scanner->releaseListings();
    // The held scan would have set the marker back to its own, earlier,
    // time, so that the file saved before the restart were taken; a marker
    // dated at the scan's end would pass by the one saved while it ran.
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("while-the-scan-ran.png")});
}

TEST_F(ScreenshotTimingTest, AWatcherDestroyedDuringAScanIsLeftAlone)
{
    watcher->start();
    clock.advance(10'000);
    saveAt(QStringLiteral("orphan.png"), start().addSecs(1));
    scanner->holdListings();
    ASSERT_TRUE(waitUntil([&] { return scanner->listingCount() == 1; }));
    watcher.reset();
    scanner->releaseListings();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(found.isEmpty());
}

// A tool that writes its picture slowly: the file has settled by its time,
// yet it is not whole.
class SlowlyWrittenScreenshotTest : public ScreenshotTimingTest {
protected:
    SlowlyWrittenScreenshotTest()
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
    }

    // The first `bytes` of the picture are in the file so far.
    void writeUpTo(qsizetype bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(png.left(bytes));
    }

    // (Re)started, with the cut-off file found unreadable by a scan.
    void startWithFileCutOff(const QString& name)
    {
        path = shots + QLatin1Char('/') + name;
        const QDateTime started = clock.now();
        watcher->start();
        clock.advance(10'000);
        written = png.size() / 5;
        writeUpTo(written);
        scanner->saveFile(path, started.addSecs(1));
        ASSERT_TRUE(waitForScans(2));
        ASSERT_TRUE(found.isEmpty());
    }

    static int givenUp() { return int(test::loggedText().count(QStringLiteral("SCREENSHOT_UNREADABLE"))); }

    QByteArray png;
    QString path;
    qsizetype written = 0;
};

TEST_F(SlowlyWrittenScreenshotTest, ItIsTriedAgainWhileItGrowsAndTakenOnceWhole)
{
    startWithFileCutOff(QStringLiteral("slow.png"));
    writeUpTo(png.size() / 2);
    clock.advance(ScreenshotWatcher::retryDelaysMs().at(0));
    ASSERT_TRUE(waitForRetries(1));
    EXPECT_TRUE(found.isEmpty());

    writeUpTo(png.size());
    clock.advance(ScreenshotWatcher::retryDelaysMs().at(1));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("slow.png")});
    EXPECT_EQ(found.first().imageSize(), QSizeF(200, 200));

    clock.advance(5000);
    ASSERT_TRUE(waitForScans(3));
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(givenUp(), 0);
}

// A tool that writes a picture in two parts with a pause between them: the
// pause is no reason to give the file up, and the picture is taken once
// whole, without another file coming to the folder.
TEST_F(SlowlyWrittenScreenshotTest, APauseBetweenTwoWritesIsWaitedOut)
{
    startWithFileCutOff(QStringLiteral("paused.png"));
    const QList<qint64>& delays = ScreenshotWatcher::retryDelaysMs();
    qint64 paused = 0;
    for (int i = 0; i < 3; ++i) { // the size stands still meanwhile
        clock.advance(delays.at(i));
        paused += delays.at(i);
        ASSERT_TRUE(waitForRetries(1));
    }
    ASSERT_LT(paused, ScreenshotWatcher::Services().quietMs);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(givenUp(), 0);

    writeUpTo(png.size());
    clock.advance(delays.last());
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(foundNames(), QStringList{QStringLiteral("paused.png")});
    EXPECT_EQ(givenUp(), 0);
}

// Given up, and said so in the log, once the file stood still for the
// quiet interval (whole, not a picture), or, growing all along, once the
// time allowed since its first try ran out; never before.
TEST_F(SlowlyWrittenScreenshotTest, ItIsGivenUpOnceQuietOrOutOfTime)
{
    const QList<qint64>& delays = ScreenshotWatcher::retryDelaysMs();
    const ScreenshotWatcher::Services defaults;
    const struct {
        const char* name;
        bool growing;  // before each retry
        qint64 bound;  // the waiting that gives it up
    } cases[] = {{"stopped.png", false, defaults.quietMs}, {"grew-all-along.png", true, defaults.giveUpMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        found.clear();
        const int givenUpBefore = givenUp();
        startWithFileCutOff(QLatin1String(c.name));
        qint64 waited = 0;
        int retried = 0;
        while (givenUp() == givenUpBefore) {
            ASSERT_LT(waited, c.bound) << "still tried after its bound";
            if (c.growing)
                writeUpTo(written += 100);
            const qint64 delay = delays.at(std::min<qsizetype>(retried, delays.size() - 1));
            clock.advance(delay);
            waited += delay;
            ASSERT_TRUE(waitForRetries(1));
            ++retried;
        }
        EXPECT_GE(waited, c.bound) << "given up early";
        EXPECT_TRUE(test::loggedText().contains(QStringLiteral("attempts=%1").arg(retried + 1)));

        // Finished after all: no longer looked at.
        writeUpTo(png.size());
        for (const qint64 delay : delays)
            clock.advance(delay);
        ASSERT_TRUE(waitForScans(3));
        EXPECT_TRUE(found.isEmpty());
    }
}

} // namespace

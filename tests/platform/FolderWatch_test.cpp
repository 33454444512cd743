// The file system's change events for one folder, on real folders.
#include "TestEnvironment.h"
#include "platform/FolderWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Opening for write creates the file, so the folder gains an entry; the byte is flushed when file
// closes on return, before the caller waits for a signal.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

TEST(FileSystemFolderWatchTest, ReportsFilesAddedRenamedAndRemoved)
{
    QTemporaryDir dir;
    FileSystemFolderWatch watch;
    // wait() runs an event loop for up to 30 seconds and returns as soon as a signal arrives. It
    // counts only signals that come during the call, so the watch has to report through the event
    // loop.
    QSignalSpy changed(&watch, &FolderWatch::changed);
    ASSERT_TRUE(watch.watch(dir.path()));

    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("shot.png.part"))));
    ASSERT_TRUE(changed.wait(30000));
    changed.clear();
    // The folder holds one file before and after the rename, so a watch that went by the number of
    // files would miss this.
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("shot.png.part")), dir.filePath(QStringLiteral("shot.png"))));
    ASSERT_TRUE(changed.wait(30000));
    changed.clear();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("shot.png"))));
    ASSERT_TRUE(changed.wait(30000));
}

TEST(FileSystemFolderWatchTest, AFolderNotThereYetIsWatchedFromItsComing)
{
    QTemporaryDir dir;
    // Two levels are missing here: of this path only the temporary folder exists when the watch
    // starts.
    const QString folder = dir.filePath(QStringLiteral("Pictures/Screenshots"));
    FileSystemFolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    // A folder that does not exist is no failure: watch() still answers true.
    ASSERT_TRUE(watch.watch(folder));

    // Beside it, and on the way to it, nothing of ours changes.
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Pictures"))));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(changed.wait(30000)) << "the folder came";
    // The test has run no event loop since watch(), so the events of notes.txt and Pictures are
    // handled in the same wait as the folder's own. A count of one shows they raised no signal of
    // their own.
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    ASSERT_TRUE(touch(folder + QStringLiteral("/shot.png")));
    ASSERT_TRUE(changed.wait(30000)) << "and is watched itself now";

    changed.clear();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(changed.wait(30000)) << "the folder went";
    // Pictures is still there, so only the last level comes back. The watch has to outlive the
    // loss of its folder without a second call to watch().
    changed.clear();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(changed.wait(30000)) << "and came back";
}

TEST(FileSystemFolderWatchTest, TheComingOfAnAwaitedFolderIsReported)
{
    QTemporaryDir dir;
    const QString desktop = dir.filePath(QStringLiteral("Desktop"));
    const QString pictures = dir.filePath(QStringLiteral("Pictures"));
    const QString screenshots = pictures + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir().mkpath(desktop));
    FileSystemFolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    // Neither awaited folder exists yet, and the inner one is listed before its parent.
    ASSERT_TRUE(watch.watch(desktop, {screenshots, pictures}));

    // Beside the awaited folders nothing of ours changes.
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(changed.wait(30000)) << "one awaited folder came";
    // Handles whatever is already queued, so that a second signal would be in the count checked
    // next.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    // Pictures did not exist when watch() was called, so this is seen only if the watch moved on
    // into Pictures once it came.
    ASSERT_TRUE(QDir().mkpath(screenshots));
    ASSERT_TRUE(changed.wait(30000)) << "and the one awaited inside it";

    changed.clear();
    ASSERT_TRUE(touch(desktop + QStringLiteral("/shot.png")));
    ASSERT_TRUE(changed.wait(30000)) << "the folder itself is still watched";
}

TEST(FileSystemFolderWatchTest, AnAwaitedFolderThereAlreadyCountsAsCome)
{
    QTemporaryDir dir;
    const QString desktop = dir.filePath(QStringLiteral("Desktop"));
    const QString screenshots = dir.filePath(QStringLiteral("Screenshots"));
    ASSERT_TRUE(QDir().mkpath(screenshots)); // made since whoever asked looked
    FileSystemFolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    // Nothing on disk changes after this call, and desktop is never made, so the signal can only
    // stand for the awaited folder found in place. One emitted inside watch() itself would be over
    // before wait() began.
    ASSERT_TRUE(watch.watch(desktop, {screenshots}));
    ASSERT_TRUE(changed.wait(30000));
}

TEST(FileSystemFolderWatchTest, WatchesOnlyTheFolderLastAskedFor)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    FileSystemFolderWatch watch;
    QSignalSpy changed(&watch, &FolderWatch::changed);
    ASSERT_TRUE(watch.watch(first));
    ASSERT_TRUE(watch.watch(second));

    // The first folder is written to before the second, so a watch left on it would have the
    // earlier event to report.
    ASSERT_TRUE(touch(first + QStringLiteral("/old.png")));
    ASSERT_TRUE(touch(second + QStringLiteral("/new.png")));
    ASSERT_TRUE(changed.wait(30000));
    // Both writes are in; only the second folder's was reported.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    // A null path is accepted too and does not count as a failure.
    EXPECT_TRUE(watch.watch(QString()));
}

} // namespace

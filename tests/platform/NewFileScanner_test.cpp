/*
 * Checks the listing of new files in a folder and the marker file whose modification time
 * remembers a moment. The fixture lays out files with chosen modification times around a fixed
 * point, `since`, and compares the names that filesModifiedAfter() gives back. The marker tests
 * create, redate and delete a marker and read its time back after each step. Times are compared to
 * the millisecond, so the temporary folder must lie on a file system that stores them that finely.
 */
#include "platform/NewFileScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

using namespace quorvane;

namespace {

// Gives each test a fresh folder, a scanner and a reference time. The folder exists before the
// test body runs; the subfolders a test needs are made by write().
class NewFileScannerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // A file with the given content, modified at `modified`.
    void write(const QString& relative, const QDateTime& modified, const QByteArray& content = "x")
    {
        const QString path = folder + QLatin1Char('/') + relative;
        // Makes the parent first, so a relative name such as sub/j.png can be written without
        // further preparation.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.flush(); // a later flush would date the file again
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QStringList listedNames(const QDateTime& since) const
    {
        QStringList names;
        for (const ListedFile& file : scanner.filesModifiedAfter(folder, suffixes, since))
            names.append(QFileInfo(file.path).fileName());
        // Sorted so that the comparison does not depend on the order in which the folder is read.
        names.sort();
        return names;
    }

    // Must stay above `folder`: members are initialised in the order of declaration, and folder's
    // initialiser calls dir.path().
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/shots");
    const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                               QStringLiteral(".tiff")};
    DirectoryNewFileScanner scanner;
    // A minute in the past, so times set a few seconds after it are still earlier than now, and a
    // marker dated now is clearly later than it.
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(-60);
};

TEST_F(NewFileScannerTest, ListsOnlyNewRegularFilesWithAListedEndingDirectlyInTheFolder)
{
    const QDateTime later = since.addSecs(5);
    // Endings match by exact case and need their dot: e.PNG and the bare name png are left out,
    // and h.tif does not pass for .tiff. The file in sub has a good ending but does not lie
    // directly in the folder.
    for (const char* name : {"a.png", "b.jpg", "c.jpeg", "d.tiff", ".hidden.png",                // taken
                             "e.PNG", "f.Jpg", "g.heic", "h.tif", "i.png.txt", "png", "sub/j.png"}) // not
        write(QLatin1String(name), later);
    write(QStringLiteral("old.png"), since.addSecs(-1));
    write(QStringLiteral("same-time.png"), since);               // not strictly newer
    write(QStringLiteral("one-ms-later.png"), since.addMSecs(1)); // sub-second precision
    // A folder with a fitting name, to show that the ending alone is not enough.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.png")));
    // find -type f lists neither links to files nor dangling links.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a.png"), folder + QStringLiteral("/link.png")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/dangling.png")));

    EXPECT_EQ(listedNames(since), (QStringList{QStringLiteral(".hidden.png"), QStringLiteral("a.png"),
                                               QStringLiteral("b.jpg"), QStringLiteral("c.jpeg"),
                                               QStringLiteral("d.tiff"), QStringLiteral("one-ms-later.png")}));
}

TEST_F(NewFileScannerTest, ReportsEachFilesPathAndTime)
{
    // 1234 ms is no whole number of seconds, so a time cut to seconds would fail the equality
    // below.
    const QDateTime modified = since.addMSecs(1234);
    write(QStringLiteral("a.png"), modified);
    const QList<ListedFile> files = scanner.filesModifiedAfter(folder, suffixes, since);
    // Stops here on a wrong count, because first() on an empty list is undefined.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().path, folder + QStringLiteral("/a.png"));
    EXPECT_EQ(files.first().modified, modified);
}

TEST_F(NewFileScannerTest, AMissingFolderListsNothing)
{
    EXPECT_TRUE(scanner.filesModifiedAfter(dir.path() + QStringLiteral("/none"), suffixes, since).isEmpty());
}

TEST_F(NewFileScannerTest, ResetMarkerCreatesItsFolderAndReplacesAnOldMarker)
{
    const QString marker = dir.path() + QStringLiteral("/support/Quorvane/.marker");
    EXPECT_FALSE(scanner.markerTime(marker));

    // A second of slack, since a file's time stamp can lag slightly behind the clock that was read
    // just before.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(scanner.resetMarker(marker));
    ASSERT_TRUE(scanner.markerTime(marker));
    // The folders it made are the user's alone.
    for (const char* made : {"/support", "/support/Quorvane"})
        EXPECT_EQ(QFileInfo(dir.path() + QString::fromLatin1(made)).permissions() & 0x0077, 0) << made;
    EXPECT_GE(*scanner.markerTime(marker), before);

    // An old marker with content is replaced by an empty one dated now.
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
        f.flush();
        // `since` lies well before `before`, so the last check passes only if resetMarker() gives
        // the file a new date and not merely new content.
        ASSERT_TRUE(f.setFileTime(since, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(scanner.resetMarker(marker));
    EXPECT_EQ(QFileInfo(marker).size(), 0);
    EXPECT_GE(*scanner.markerTime(marker), before);
}

TEST_F(NewFileScannerTest, SetMarkerTimeKeepsMillisecondsAndNeverRecreatesADeletedMarker)
{
    const QString marker = dir.path() + QStringLiteral("/.marker");
    ASSERT_TRUE(scanner.resetMarker(marker));
    const QDateTime time = since.addMSecs(789);
    ASSERT_TRUE(scanner.setMarkerTime(marker, time));
    EXPECT_EQ(scanner.markerTime(marker), time);

    // The marker's absence has to survive: setMarkerTime() reports failure and must not bring the
    // file back, unlike resetMarker(), which creates it.
    ASSERT_TRUE(QFile::remove(marker));
    EXPECT_FALSE(scanner.setMarkerTime(marker, time));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

} // namespace

// Files placed in a batch and synced once: each is whole under its name or
// absent, private, never put over a file already there, and a copy where a
// link cannot reach.
#include "FullDisk.h"
#include "platform/BatchedFileWriter.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

struct stat statOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

TEST(BatchedFileWriter, PlacesFilesWholeAndPrivateAndNeverOverAnother)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.png");
    writeFile(source, "picture bytes");
    ::chmod(QFile::encodeName(source).constData(), 0600);
    writeFile(dir.filePath("taken.png"), "already here");

    BatchedFileWriter batch;
    EXPECT_TRUE(batch.copy(source, dir.filePath("linked.png")));
    EXPECT_TRUE(batch.write("written bytes", dir.filePath("written.png")));
    QString error;
    EXPECT_FALSE(batch.copy(source, dir.filePath("taken.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(batch.write("other bytes", dir.filePath("taken.png")));
    EXPECT_FALSE(batch.write("bytes", dir.filePath("no such folder/file.png")));
    EXPECT_EQ(batch.placedCount(), 2);
    EXPECT_TRUE(batch.sync(&error)) << error.toStdString();

    EXPECT_EQ(readFile(dir.filePath("linked.png")), "picture bytes");
    EXPECT_EQ(statOf(dir.filePath("linked.png")).st_ino, statOf(source).st_ino) << "one file system: shared, not copied";
    EXPECT_EQ(readFile(dir.filePath("written.png")), "written bytes");
    EXPECT_EQ(statOf(dir.filePath("written.png")).st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(dir.filePath("taken.png")), "already here");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"linked.png", "source.png", "taken.png", "written.png"}))
        << "no working file is left behind";
}

// Where a link cannot reach, the bytes are copied; a copy that does not fit
// leaves no file under the name, nor any working file.
TEST(BatchedFileWriter, CopiesAcrossFileSystemsWholeOrNotAtAll)
{
    test::SmallTmpfs disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    QTemporaryDir dir;
    const QString small = dir.filePath("small.png");
    const QString large = dir.filePath("large.png");
    writeFile(small, QByteArray(1000, 's'));
    writeFile(large, QByteArray(200000, 'l'));
    disk.fillLeaving(64);

    BatchedFileWriter batch;
    EXPECT_TRUE(batch.copy(small, disk.path() + "/small.png"));
    EXPECT_NE(statOf(disk.path() + "/small.png").st_ino, statOf(small).st_ino);
    EXPECT_EQ(readFile(disk.path() + "/small.png"), QByteArray(1000, 's'));
    QString error;
    EXPECT_FALSE(batch.copy(large, disk.path() + "/large.png", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(batch.sync());
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"ballast", "small.png"}));
}

} // namespace

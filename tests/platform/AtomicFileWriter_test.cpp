#include "FullDisk.h"
#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device with room for `room` bytes: a write that does not fit stores
// what fits and reports the short count, as write(2) does on a full disk.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray stored;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 fits = std::min(len, m_room - stored.size());
        if (fits <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        stored.append(data, fits);
        return fits;
    }

private:
    qint64 m_room;
};

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

TEST(AtomicFileWriterTest, WriteAllFailsWhenTheDeviceTakesLessThanEverything)
{
    const struct {
        qint64 room;
        qint64 size;
        bool fits;
    } cases[] = {
        {4096, 100000, false},   // the first chunk is cut short
        {1 << 20, 3 << 20, false}, // a later chunk finds no room at all
        {1 << 20, 1 << 20, true},
        {10, 0, true},
    };
    for (const auto& c : cases) {
        FillingDevice device(c.room);
        QString error;
        EXPECT_EQ(AtomicFileWriter::writeAll(device, pattern(c.size), &error), c.fits) << c.room << " " << c.size;
        if (!c.fits)
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(device.stored, pattern(c.size));
    }
}

TEST(AtomicFileWriterTest, NewFileIsWrittenWholeAndPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(AtomicFileWriter::write(path, pattern(3 << 20)));
    EXPECT_EQ(readFile(path), pattern(3 << 20));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file others could read becomes private when it is replaced.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(AtomicFileWriter::write(path, "[]"));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(AtomicFileWriter::write(path, "x", nullptr, AtomicFileWriter::sharedReadable));
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

// The disk fills while the file is written: the write fails, says so, and
// the file that was there stays as it was, with no half-written copy left.
TEST(AtomicFileWriterTest, FullDiskKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(AtomicFileWriter::write(path, "previous"));

    QString error;
    bool written = true;
    {
        test::FileSizeLimit limit(4096);
        written = AtomicFileWriter::write(path, pattern(10000), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArrayLiteral("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("history.json")});
}

TEST(AtomicFileWriterTest, NearlyFullTmpfsKeepsThePreviousFile)
{
    test::SmallTmpfs disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const QString path = disk.path() + QStringLiteral("/history.json");
    ASSERT_TRUE(AtomicFileWriter::write(path, "previous"));
    disk.fillLeaving(16);

    QString error;
    EXPECT_FALSE(AtomicFileWriter::write(path, pattern(200000), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArrayLiteral("previous"));

    // What still fits is written.
    EXPECT_TRUE(AtomicFileWriter::write(path, pattern(2000)));
    EXPECT_EQ(readFile(path), pattern(2000));
}

TEST(AtomicFileWriterTest, MissingFolderIsReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(AtomicFileWriter::write(dir.filePath(QStringLiteral("no/such/folder/file")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A kill at the commit leaves the temporary twin, a whole copy of the
// file, beside it: Qt links the written file under "<name>.XXXXXX" before
// renaming it into place. The sweep takes exactly those twins and nothing
// else.
TEST(AtomicFileWriterTest, LeftoverTwinsOfAKilledWriteAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(AtomicFileWriter::write(target, "current"));

    // A name from Qt's own generator for such twins.
    QTemporaryFile twin(target);
    twin.setAutoRemove(false);
    ASSERT_TRUE(twin.open());
    const QString generated = QFileInfo(twin.fileName()).fileName();
    twin.close();

    const QStringList twins{generated, QStringLiteral("history.json.AbCdEf")};
    const QStringList kept{QStringLiteral("history.json"),
                           QStringLiteral("history.json.unreadable-20250301-093000"),
                           QStringLiteral("history.json.AbCdE"),
                           QStringLiteral("history.json.AbCdEfG"),
                           QStringLiteral("history.json.AbC1Ef"),
                           QStringLiteral("settings.json.AbCdEf"),
                           QStringLiteral("xhistory.json.AbCdEf"),
                           QStringLiteral("history.json.Folder"),
                           QStringLiteral("history.json.LinkTo")};
    for (const QString& name : twins + kept) {
        if (name == QStringLiteral("history.json.Folder"))
            QDir().mkpath(dir.filePath(name));
        else if (name == QStringLiteral("history.json.LinkTo"))
            QFile::link(target, dir.filePath(name));
        else if (!QFileInfo::exists(dir.filePath(name)))
            QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(AtomicFileWriter::removeLeftovers(target), 2) << generated.toStdString();
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readFile(target), "current");
}

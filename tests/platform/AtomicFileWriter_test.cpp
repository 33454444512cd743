#include "FullDisk.h"
#include "platform/AtomicFileWriter.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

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
// file, beside it under the writer's own hidden name. The sweep takes
// exactly those and nothing else: every copy the user keeps beside the
// file, whatever its name, stays, and so do the twins an older version
// left under names a user could have chosen too.
TEST(AtomicFileWriterTest, TheSweepRemovesOnlyTheWritersOwnTemporaries)
{
    const struct {
        const char* target;
        const char* name;
        bool removed;
    } cases[] = {
        {"history.json", ".history.json.quorvane-save-AbC9eF", true},
        {"settings.json", ".settings.json.quorvane-save-000000", true},
        {"boards.json", ".boards.json.quorvane-save-zzzzzz", true},
        // The user's own copies.
        {"settings.json", "settings.json.backup", false},
        {"history.json", "history.json.backup", false},
        {"boards.json", "boards.json.backup", false},
        {"history.json", "history.json.before", false},
        {"history.json", "history.json.OldOne", false},
        {"history.json", "history.json.AbCdEf", false},
        {"history.json", "history.json.unreadable-20250301-093000", false},
        // Near misses of the writer's form.
        {"history.json", ".history.json.quorvane-save-AbCdE", false},
        {"history.json", ".history.json.quorvane-save-AbCdEfG", false},
        {"history.json", ".history.json.quorvane-save-AbC-Ef", false},
        {"history.json", "history.json.quorvane-save-AbCdEf", false},
        {"history.json", ".settings.json.quorvane-save-AbCdEf", false},
        {"history.json", ".xhistory.json.quorvane-save-AbCdEf", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QString::fromLatin1(c.target));
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(AtomicFileWriter::write(target, "current"));
        ASSERT_TRUE(AtomicFileWriter::write(dir.filePath(name), "a copy"));
        const QStringList removed = AtomicFileWriter::removeLeftovers(target);
        EXPECT_EQ(removed, c.removed ? QStringList{name} : QStringList{}) << c.name;
        EXPECT_EQ(QFileInfo::exists(dir.filePath(name)), !c.removed) << c.name;
        EXPECT_EQ(readFile(target), "current") << c.name;
    }
}

TEST(AtomicFileWriterTest, TheSweepLeavesLinksAndFoldersOfTheWritersForm)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(AtomicFileWriter::write(target, "current"));
    const QString prefix = dir.filePath(AtomicFileWriter::temporaryTwinPrefix(QStringLiteral("history.json")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("Folder")));
    ASSERT_TRUE(QFile::link(target, prefix + QStringLiteral("LinkTo")));
    EXPECT_TRUE(AtomicFileWriter::removeLeftovers(target).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
    EXPECT_EQ(readFile(target), "current");
}

// Writes leave nothing beside the file, and their name is the one the
// sweep knows: a write whose temporary file is named from the start (a
// file system without nameless files) uses it too.
TEST(AtomicFileWriterTest, AWriteLeavesOnlyItsFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("settings.json"));
    QStringList seenWhileWriting;
    ASSERT_TRUE(AtomicFileWriter::writeStreamed(target, [&](QIODevice& out, QString* error) {
        seenWhileWriting = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        return AtomicFileWriter::writeAll(out, "{}", error);
    }));
    for (const QString& name : seenWhileWriting)
        EXPECT_TRUE(AtomicFileWriter::isTemporaryTwinName(name, QStringLiteral("settings.json"))) << name.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
}

// A settings file kept elsewhere and linked in stays linked: the file the
// link names is replaced.
TEST(AtomicFileWriterTest, ALinkAtTheTargetIsFollowed)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("dotfiles")));
    const QString real = dir.filePath(QStringLiteral("dotfiles/settings.json"));
    const QString link = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(AtomicFileWriter::write(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(AtomicFileWriter::write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
}

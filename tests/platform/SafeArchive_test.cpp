// The zip module every archive of ours goes through: entries are read only
// by exact name, as plain files, within a cap, and an archive being written
// replaces its destination only once it is complete.
#include "TestEnvironment.h"
#include "platform/SafeArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Gives each test an empty temporary folder and lets it name files relative to that folder. The
// archives, their sources and the unpacked copies lie side by side in it, so files() shows
// whatever a writer left behind.
class SafeArchiveTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // A file that cannot be opened reads as empty bytes, so comparing two results proves
        // something only when one of them is known to have content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Hidden files are included because the writer's temporary file starts with a dot; without
    // that flag a leftover would go unseen.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
};

TEST_F(SafeArchiveTest, WrittenEntriesReadBackByNameWithinTheirCap)
{
    write("source.bin", QByteArray(100'000, 'q'));
    SafeArchiveWriter writer(path("out.zip"));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.addData("data.json", "{}"));
    ASSERT_TRUE(writer.addDirectory("folder/"));
    ASSERT_TRUE(writer.addFile("folder/source.bin", path("source.bin")));
    // The reader below opens the destination path, which holds the archive only after commit() has
    // succeeded.
    ASSERT_EQ(writer.commit(), SafeArchiveWriter::CommitStatus::ok);

    auto reader = SafeArchiveReader::open(path("out.zip"));
    ASSERT_TRUE(reader);
    // The folder counts as an entry of its own, beside the two files.
    EXPECT_EQ(reader->entries().size(), 3);
    QByteArray data;
    // The cap is inclusive: the entry holds two bytes, so 2 is enough and 1 gives tooLarge. The
    // refusals that follow each have their own status, and a name that differs only in case is
    // missing.
    EXPECT_EQ(reader->read("data.json", 2, &data), SafeArchiveReader::Status::ok);
    EXPECT_EQ(data, "{}");
    EXPECT_EQ(reader->read("data.json", 1, &data), SafeArchiveReader::Status::tooLarge);
    EXPECT_EQ(reader->read("folder/", 100, &data), SafeArchiveReader::Status::notRegularFile);
    EXPECT_EQ(reader->read("Data.json", 100, &data), SafeArchiveReader::Status::missing);

    qint64 written = 0;
    // Exactly at the cap again, with 100,000 bytes; one byte less is refused further down.
    EXPECT_EQ(reader->copyToFile("folder/source.bin", path("copy.bin"), 100'000, &written), SafeArchiveReader::Status::ok);
    EXPECT_EQ(written, 100'000);
    EXPECT_EQ(read("copy.bin"), read("source.bin"));
    // Too large for the cap: no file is left behind.
    EXPECT_EQ(reader->copyToFile("folder/source.bin", path("capped.bin"), 99'999), SafeArchiveReader::Status::tooLarge);
    EXPECT_FALSE(QFile::exists(path("capped.bin")));
}

// An archive is its owner's alone from its first byte, in the temporary
// file as in place, unless the caller opens it to others; a file stored
// as it is unpacks to exactly its stored bytes.
TEST_F(SafeArchiveTest, AnArchiveIsTheOwnersAloneUnlessOpenedAndStoredFilesStayAsTheyAre)
{
    // One mebibyte of zeros, which deflate shrinks to about a thousandth, so stored and compressed
    // entries are easy to tell apart by size.
    write("zeros.img", QByteArray(1 << 20, '\0'));
    // Unlike a mask of owner, group and others alone, 0x7777 keeps Qt's user bits, which repeat
    // the owner's for one's own files. That is why the expected modes name ReadUser and WriteUser
    // too.
    const auto modeOf = [](const QString& file) { return QFileInfo(file).permissions() & 0x7777; };
    struct Case {
        const char* name;
        std::optional<QFileDevice::Permissions> asked; // none: as the writer does unasked
        QFileDevice::Permissions expected;
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Case cases[] = {
        {"private.zip", std::nullopt, owner | QFileDevice::ReadUser | QFileDevice::WriteUser},
        {"shared.zip", SafeArchiveWriter::ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther,
         owner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther},
    };
    for (const Case& c : cases) {
        // Both branches build the writer in place, so no writer is copied or moved. Without asked
        // permissions the constructor's own default is what gets tested.
        SafeArchiveWriter writer = c.asked ? SafeArchiveWriter(path(c.name), *c.asked) : SafeArchiveWriter(path(c.name));
        ASSERT_TRUE(writer.open());
        // Looked at before the first entry is added, since narrowing the mode only at commit would
        // leave the content readable to others in the meantime.
        EXPECT_EQ(modeOf(writer.temporaryPath()), c.expected) << c.name;
        ASSERT_TRUE(writer.addFile("stored.img", path("zeros.img"), nullptr, SafeArchiveWriter::Compression::none));
        ASSERT_TRUE(writer.addFile("deflated.img", path("zeros.img")));
        ASSERT_EQ(writer.commit(), SafeArchiveWriter::CommitStatus::ok);
        EXPECT_EQ(modeOf(path(c.name)), c.expected) << c.name;
    }
    auto reader = SafeArchiveReader::open(path("private.zip"));
    ASSERT_TRUE(reader);
    SafeArchiveReader::Entry stored, deflated;
    ASSERT_EQ(reader->find("stored.img", &stored), SafeArchiveReader::Status::ok);
    ASSERT_EQ(reader->find("deflated.img", &deflated), SafeArchiveReader::Status::ok);
    // Equal to the source's size to the byte, so nothing was compressed. The deflated twin must
    // stay under 16,384 bytes.
    EXPECT_EQ(stored.compressedSize, 1 << 20);
    EXPECT_LT(deflated.compressedSize, 1 << 14);
}

TEST_F(SafeArchiveTest, ACopyNeverOpensAnExistingFileOrLink)
{
    SafeArchiveWriter writer(path("out.zip"));
    ASSERT_TRUE(writer.open());
    writer.addData("a.txt", "new");
    ASSERT_EQ(writer.commit(), SafeArchiveWriter::CommitStatus::ok);
    auto reader = SafeArchiveReader::open(path("out.zip"));
    write("existing.txt", "old");
    // The link leads to the existing file, so a copy that wrote through it would change
    // existing.txt, and the one check at the end covers both attempts.
    ASSERT_TRUE(QFile::link(path("existing.txt"), path("link.txt")));
    FileError error;
    EXPECT_EQ(reader->copyToFile("a.txt", path("existing.txt"), 10, nullptr, &error), SafeArchiveReader::Status::failed);
    EXPECT_EQ(reader->copyToFile("a.txt", path("link.txt"), 10, nullptr, &error), SafeArchiveReader::Status::failed);
    // The refusal comes from the operating system and not from the zip layer, whose errors carry
    // the domain "zip".
    EXPECT_EQ(error.domain, "posix");
    EXPECT_EQ(read("existing.txt"), "old");
}

TEST_F(SafeArchiveTest, AnArchiveThatFailsToCompleteLeavesTheDestinationAsItWas)
{
    write("dest.zip", "previous archive");
    write("vanishing.bin", "soon gone");
    {
        SafeArchiveWriter writer(path("dest.zip"));
        ASSERT_TRUE(writer.open());
        // Adding succeeds while the source is still there. The file is removed before commit(),
        // which then fails: a source file has to stay in place until the archive is committed.
        ASSERT_TRUE(writer.addFile("v.bin", path("vanishing.bin")));
        QFile::remove(path("vanishing.bin"));
        FileError error;
        EXPECT_EQ(writer.commit(&error), SafeArchiveWriter::CommitStatus::writeFailed);
        EXPECT_EQ(error.domain, "zip");
    }
    EXPECT_EQ(read("dest.zip"), "previous archive");
    // The writer's block has ended by now, so its destructor has run and any clean-up it does is
    // finished.
    EXPECT_EQ(files(), QStringList{"dest.zip"}); // no temporary file stays
}

TEST_F(SafeArchiveTest, AnAbandonedArchiveLeavesNoTemporaryFile)
{
    {
        SafeArchiveWriter writer(path("never.zip"));
        ASSERT_TRUE(writer.open());
        // Leaving the block without commit() abandons the archive; the temporary file must go with
        // the writer.
        writer.addData("a", "b");
        EXPECT_EQ(files().size(), 1); // its temporary file, next to the destination
        EXPECT_TRUE(files().first().startsWith(".never.zip."));
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SafeArchiveTest, NamesThatWouldLeaveTheArchiveAreNotWritten)
{
    SafeArchiveWriter writer(path("out.zip"));
    ASSERT_TRUE(writer.open());
    // An absolute path, a step upwards at the start or in the middle, a backslash, which some
    // systems take for a separator, and an empty name. Each is refused when added, so the caller
    // learns of it before commit().
    for (const QString& name : {QString("/abs"), QString("../up"), QString("a/../b"), QString("a\\b"), QString("")})
        EXPECT_FALSE(writer.addData(name, "x")) << name.toStdString();
    // A folder entry is told from a file by its trailing slash, so a name without one is refused
    // and not completed silently.
    EXPECT_FALSE(writer.addDirectory("no-slash"));
}

TEST_F(SafeArchiveTest, SomethingThatIsNoZipDoesNotOpen)
{
    write("text.zip", "hello");
    FileError error;
    EXPECT_FALSE(SafeArchiveReader::open(path("text.zip"), &error));
    EXPECT_EQ(error.domain, "zip");
    EXPECT_FALSE(error.message.isEmpty());
    // The error argument may be left out; the empty result alone tells of the failure.
    EXPECT_FALSE(SafeArchiveReader::open(path("missing.zip")));
}

} // namespace

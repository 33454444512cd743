/*
 * Checks that folders and copied trees end up open to their owner alone. PrivateFolder::ensure()
 * is tried on paths that are new, already there or blocked by a file, and PrivateFolder::narrow()
 * on a single file and on a tree with a link in it. The tests set permissions through Qt and
 * compare them before and after with mode(). Both functions may only take rights away from what
 * exists: owner bits that were missing stay missing.
 */
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Owner, group and others (Qt's "user" bits repeat the owner's).
QFileDevice::Permissions mode(const QString& path) { return QFileInfo(path).permissions() & 0x7077; }

// Read, write and enter for the owner, 0700 in octal. It can be compared with mode() directly
// because that mask drops Qt's user bits, which would otherwise be set as well.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

TEST(PrivateFolderTest, NewFoldersAreTheOwnersAloneFromTheStart)
{
    QTemporaryDir root;
    // Three levels are missing under the root, and each must come out private, not just the last:
    // an open parent would let others see the names inside it.
    const QString path = root.filePath(QStringLiteral("data/Quorvane/ClipboardHistory"));
    ASSERT_TRUE(PrivateFolder::ensure(path));
    EXPECT_EQ(mode(path), ownerOnly);
    EXPECT_EQ(mode(root.filePath(QStringLiteral("data/Quorvane"))), ownerOnly);
    EXPECT_EQ(mode(root.filePath(QStringLiteral("data"))), ownerOnly);
    EXPECT_TRUE(PrivateFolder::ensure(path)) << "again: nothing to do";
}

TEST(PrivateFolderTest, ExistingFolderLosesWhatOthersMayDoAndKeepsTheOwnersBits)
{
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("open"));
    QDir().mkpath(open);
    // 0755, the usual mode of a folder made without special care.
    QFile::setPermissions(open, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    const QString parent = root.path();
    // Remembered before the call, as the check is that ensure() changes the folder it was given
    // and not the one above it.
    const QFileDevice::Permissions parentBefore = mode(parent);
    ASSERT_TRUE(PrivateFolder::ensure(open));
    EXPECT_EQ(mode(open), ownerOnly);
    EXPECT_EQ(mode(parent), parentBefore) << "parents that existed are left alone";

    const QString readOnly = root.filePath(QStringLiteral("readonly"));
    QDir().mkpath(readOnly);
    // 0500: the owner may not write. ensure() must accept this and not widen it to 0700.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(PrivateFolder::ensure(readOnly));
    EXPECT_EQ(mode(readOnly), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

TEST(PrivateFolderTest, AFileInTheWayIsNoFolder)
{
    QTemporaryDir root;
    QFile file(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Two ways to be blocked: the path itself is a file, or a file stands where a parent folder
    // would have to be.
    EXPECT_FALSE(PrivateFolder::ensure(file.fileName()));
    EXPECT_FALSE(PrivateFolder::ensure(file.fileName() + QStringLiteral("/below")));
}

// A copy keeps its source's mode: a file of 0644 or 0755 and a folder of
// 0755 copied into our folders are narrowed to the owner, all the way
// down, while a link is neither changed nor followed.
TEST(PrivateFolderTest, NarrowingTakesOthersOffACopiedTreeAndLeavesLinksAlone)
{
    QTemporaryDir root;
    // 0644, without execute bits, so narrowing has to give 0600 and not ownerOnly.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther;
    const QFileDevice::Permissions openFolder =
        ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(outside).open(QIODevice::WriteOnly);
    QFile::setPermissions(outside, open);

    const QString copied = root.filePath(QStringLiteral("copied"));
    QDir().mkpath(copied + QStringLiteral("/inner"));
    // One item of the copied tree with its mode before narrowing and the mode expected afterwards.
    // Only group and other bits may differ: 0755 becomes 0700, 0644 becomes 0600 and 0404 becomes
    // 0400.
    struct Entry {
        QString path;
        QFileDevice::Permissions before;
        QFileDevice::Permissions after;
    };
    const QList<Entry> entries{
        {copied, openFolder, ownerOnly},
        {copied + QStringLiteral("/inner"), openFolder, ownerOnly},
        {copied + QStringLiteral("/inner/photo.png"), open, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {copied + QStringLiteral("/script.sh"), openFolder, ownerOnly},
        {copied + QStringLiteral("/read-only.txt"), QFileDevice::ReadOwner | QFileDevice::ReadOther,
         QFileDevice::ReadOwner},
    };
    for (const Entry& e : entries) {
        // The folders were made by mkpath above, so whatever is not a folder yet is created as an
        // empty file. It must exist before its mode is set, and read-only.txt could not be opened
        // for writing afterwards.
        if (!QFileInfo(e.path).isDir())
            QFile(e.path).open(QIODevice::WriteOnly);
        ASSERT_TRUE(QFile::setPermissions(e.path, e.before)) << e.path.toStdString();
    }
    // Were the link followed, the file outside would drop from 0644 to 0600, which the last check
    // would show.
    ASSERT_TRUE(QFile::link(outside, copied + QStringLiteral("/link")));

    const QString single = root.filePath(QStringLiteral("single.pdf"));
    QFile(single).open(QIODevice::WriteOnly);
    QFile::setPermissions(single, open);
    // Called on a plain file here and on a folder below: the same call has to serve both.
    PrivateFolder::narrow(single);
    EXPECT_EQ(mode(single), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    PrivateFolder::narrow(copied);
    for (const Entry& e : entries)
        EXPECT_EQ(mode(e.path), e.after) << e.path.toStdString();
    EXPECT_EQ(mode(outside), open) << "what a link points at is not ours";
}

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

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

TEST(PrivateFolderTest, NewFoldersAreTheOwnersAloneFromTheStart)
{
    QTemporaryDir root;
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
    QFile::setPermissions(open, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    const QString parent = root.path();
    const QFileDevice::Permissions parentBefore = mode(parent);
    ASSERT_TRUE(PrivateFolder::ensure(open));
    EXPECT_EQ(mode(open), ownerOnly);
    EXPECT_EQ(mode(parent), parentBefore) << "parents that existed are left alone";

    const QString readOnly = root.filePath(QStringLiteral("readonly"));
    QDir().mkpath(readOnly);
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
    EXPECT_FALSE(PrivateFolder::ensure(file.fileName()));
    EXPECT_FALSE(PrivateFolder::ensure(file.fileName() + QStringLiteral("/below")));
}

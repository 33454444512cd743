#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

// The folders that hold the history, the log and the settings are the
// user's alone, also when an earlier version made them open to others.
TEST(AppPathsTest, EnsureExistsMakesAndNarrowsPrivateFolders)
{
    QTemporaryDir root;
    const AppPaths paths(root.filePath(QStringLiteral("data/Quorvane")), root.filePath(QStringLiteral("config/Quorvane")),
                         root.filePath(QStringLiteral("runtime/quorvane")));
    QDir().mkpath(paths.configDir());
    QFile::setPermissions(paths.configDir(), QFileDevice::Permissions(0x7755));

    ASSERT_TRUE(paths.ensureExists());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : {paths.supportDir(), paths.configDir(), paths.tempDir()})
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x7077, ownerOnly) << folder.toStdString();
}

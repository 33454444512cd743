#include "platform/LoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(LoginItemTest, RegistersAnAutostartEntryThatQuotesTheProgram)
{
    QTemporaryDir dir;
    LoginItem item(dir.path() + QStringLiteral("/autostart"));
    EXPECT_FALSE(item.isRegistered());
    ASSERT_TRUE(item.registerProgram(QStringLiteral("/opt/my apps/quorvane$1")));
    EXPECT_TRUE(item.isRegistered());

    QFile f(item.entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // A path with a space or a dollar sign must not split or expand.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my apps/quorvane\\$1\"\n")));

    EXPECT_TRUE(item.unregister());
    EXPECT_FALSE(item.isRegistered());
    EXPECT_TRUE(item.unregister());
}

TEST(LoginItemTest, EntryThatCannotBeWrittenIsReportedAndNothingHalfWrittenStays)
{
    QTemporaryDir dir;
    // A file where the folder should be: nothing can be written there.
    QFile blocker(dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item(dir.path() + QStringLiteral("/autostart"));
    QString error;
    EXPECT_FALSE(item.registerProgram(QStringLiteral("/usr/bin/quorvane"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.isRegistered());
}

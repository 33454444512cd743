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

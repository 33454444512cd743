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

TEST(LoginItemTest, AnEntrySwitchedOffByTheDesktopDoesNotCount)
{
    QTemporaryDir dir;
    LoginItem item(dir.path());
    const struct {
        const char* body;
        bool registered;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quorvane\n", true},
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=quorvane\n[Desktop Action Other]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.body);
        f.close();
        EXPECT_EQ(item.isRegistered(), c.registered) << c.body;
    }
    // Registering again writes an entry that counts.
    ASSERT_TRUE(item.registerProgram(QStringLiteral("/usr/bin/quorvane")));
    EXPECT_TRUE(item.isRegistered());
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
    EXPECT_TRUE(item.unregister(&error)) << "nothing to remove is no failure";
}

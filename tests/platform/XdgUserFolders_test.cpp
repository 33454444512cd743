// The user's folders as user-dirs.dirs names them, read with the session's
// HOME and XDG_CONFIG_HOME pointed at a temporary folder.
#include "platform/desktop/XdgUserFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class XdgUserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(config()));
        // Both variables belong to the whole process, not to the fixture, so TearDown has to put
        // them back or later tests would read a temporary folder that is gone.
        qputenv("HOME", home().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        // Null stands for a variable that was not set when the fixture was built; it is removed
        // again instead of being left behind with a value.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }

    // "@HOME@" stands for the home folder's absolute path; null: no file.
    void writeUserDirs(const char* text)
    {
        // The old file goes first, for a null text too, so that a case never reads the lines of
        // the one before it.
        QFile::remove(config() + QStringLiteral("/user-dirs.dirs"));
        if (!text)
            return;
        QFile f(config() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString::fromUtf8(text).replace(QStringLiteral("@HOME@"), home()).toUtf8());
    }

    // Member initializers run while the fixture is constructed, before SetUp overwrites the
    // variables, so these hold the values of the real session.
    QByteArray oldHome = qgetenv("HOME");
    QByteArray oldConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? qgetenv("XDG_CONFIG_HOME") : QByteArray();
    QTemporaryDir dir;
};

TEST_F(XdgUserFoldersTest, ReadsTheUserDirsFileWithItsUsualPlacesAsFallBack)
{
    using F = UserFolders::Folder;
    struct Case {
        const char* name;
        const char* userDirs;
        F folder;
        const char* expected; // relative to the home folder; "" is the home folder itself
    };
    const Case cases[] = {
        {"no file: the usual places", nullptr, F::pictures, "Pictures"},
        {"no file: desktop", nullptr, F::desktop, "Desktop"},
        {"no file: downloads", nullptr, F::downloads, "Downloads"},
        {"quoted, relative to $HOME", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", F::pictures, "Bilder"},
        {"absolute, after a comment", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"@HOME@/Photos\"\n",
         F::pictures, "Photos"},
        {"the last line wins", "XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"$HOME/Second\"\n", F::desktop,
         "Second"},
        {"each key its own folder",
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads/../Ablage\"\n", F::downloads,
         "Ablage"},
        {"set to the home folder", "XDG_PICTURES_DIR=\"$HOME/\"\n", F::pictures, ""},
        {"a relative path is not valid", "XDG_PICTURES_DIR=\"Bilder\"\n", F::pictures, "Pictures"},
        {"another key leaves it at its usual place", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", F::pictures, "Pictures"},
    };
    // One object serves the whole table while the file is rewritten between the calls, so path()
    // has to answer from the file as it is now; an answer kept from an earlier case would fail.
    const XdgUserFolders folders;
    for (const Case& c : cases) {
        writeUserDirs(c.userDirs);
        // cleanPath drops a trailing slash and resolves dots on the expected side. The folders
        // under test must return the same normal form: "$HOME/Downloads/../Ablage" has to come
        // back as Ablage directly below the home folder.
        EXPECT_EQ(folders.path(c.folder), QDir::cleanPath(home() + QLatin1Char('/') + QLatin1String(c.expected)))
            << c.name;
    }
}

} // namespace

#include "platform/ScreenshotFolderLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// "@HOME@" in a case stands for the temporary home folder's absolute path.
struct Case {
    const char* name;
    const char* spectaclerc;  // null: no such file
    const char* userDirs;     // null: no user-dirs.dirs
    QStringList folders;      // made under the home folder
    const char* expected;     // relative to the home folder
};

class ScreenshotFolderLocatorTest : public ::testing::Test {
protected:
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }

    void writeConfig(const QString& name, const char* text)
    {
        QDir().mkpath(config());
        QFile f(config() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString::fromUtf8(text).replace(QStringLiteral("@HOME@"), home()).toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(ScreenshotFolderLocatorTest, DecidesTheFolderFromWhatTheToolsAndTheDesktopLeft)
{
    const Case cases[] = {
        {"nothing set: the desktop, even when missing", nullptr, nullptr, {}, "Desktop"},
        {"pictures folder", nullptr, nullptr, {"Pictures"}, "Pictures"},
        {"screenshots inside pictures", nullptr, nullptr, {"Pictures/Screenshots"}, "Pictures/Screenshots"},
        {"pictures from user-dirs, relative to $HOME", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         {"Bilder/Screenshots", "Pictures/Screenshots"}, "Bilder/Screenshots"},
        {"pictures from user-dirs, absolute", nullptr,
         "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"@HOME@/Photos\"\n", {"Photos"}, "Photos"},
        {"the last line of user-dirs wins", nullptr,
         "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"\n", {"First", "Second"}, "Second"},
        {"pictures set to home means unused; desktop from user-dirs", nullptr,
         "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", {"Schreibtisch"},
         "Schreibtisch"},
        {"KDE tool's save location first", "[ImageSave]\nimageSaveLocation=file://@HOME@/My%20Shots/\n", nullptr,
         {"My Shots", "Pictures/Screenshots"}, "My Shots"},
        {"older KDE tool's key", "[Save]\ndefaultSaveLocation=file://@HOME@/Old\n", nullptr, {"Old", "Pictures"},
         "Old"},
        {"newer key wins over older one",
         "[Save]\ndefaultSaveLocation=file://@HOME@/Old\n[ImageSave]\nimageSaveLocation=file://@HOME@/New\n",
         nullptr, {"Old", "New"}, "New"},
        {"tilde expanded", "[ImageSave]\nimageSaveLocation=~/Tilde\n", nullptr, {"Tilde"}, "Tilde"},
        {"configured folder missing: next rule", "[ImageSave]\nimageSaveLocation=file://@HOME@/Gone\n", nullptr,
         {"Pictures/Screenshots"}, "Pictures/Screenshots"},
        {"key in another group ignored", "[General]\nimageSaveLocation=file://@HOME@/Wrong\n", nullptr,
         {"Wrong", "Pictures"}, "Pictures"},
        {"remote location ignored", "[ImageSave]\nimageSaveLocation=smb://server/share\n", nullptr, {"Pictures"},
         "Pictures"},
    };
    for (const Case& c : cases) {
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home()));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        if (c.spectaclerc)
            writeConfig(QStringLiteral("spectaclerc"), c.spectaclerc);
        if (c.userDirs)
            writeConfig(QStringLiteral("user-dirs.dirs"), c.userDirs);

        const ScreenshotFolderLocator locator(home(), config());
        EXPECT_EQ(locator.folder(), home() + QLatin1Char('/') + QLatin1String(c.expected)) << c.name;
    }
}

TEST_F(ScreenshotFolderLocatorTest, AChangedSettingCountsAtTheNextCall)
{
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Pictures/Screenshots")));
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Elsewhere")));
    const ScreenshotFolderLocator locator(home(), config());
    EXPECT_EQ(locator.folder(), home() + QStringLiteral("/Pictures/Screenshots"));

    writeConfig(QStringLiteral("spectaclerc"), "[ImageSave]\nimageSaveLocation=file://@HOME@/Elsewhere\n");
    EXPECT_EQ(locator.folder(), home() + QStringLiteral("/Elsewhere"));
}

} // namespace

/*
 * Checks which folder is picked for screenshots, and which better-ranked folders are reported as
 * still missing, given a spectaclerc file, the user's pictures and desktop folders, and what
 * exists on disk. Two tests run tables of cases: each case rebuilds a temporary tree, fills a
 * FakeUserFolders and compares the locator's answer with absolute paths under the temporary home.
 * Folders and config must be in place before the locator is asked. The last test keeps one locator
 * and changes the config between two calls.
 */
#include "platform/ScreenshotFolderLocator.h"
#include "platform/fake/FakeUserFolders.h"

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
    const char* pictures;     // as the user's folders name it, relative to home; null: none
    const char* desktop;      // likewise
    QStringList folders;      // made under the home folder
    const char* expected;     // relative to the home folder
};

class ScreenshotFolderLocatorTest : public ::testing::Test {
protected:
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    // Null gives a null string, meaning the folder is not named at all. An empty text gives the
    // home folder itself, because cleanPath drops the trailing slash of "<home>/".
    QString inHome(const char* relative) const
    {
        return relative ? QDir::cleanPath(home() + QLatin1Char('/') + QLatin1String(relative)) : QString();
    }

    // Returns void because ASSERT_TRUE can only be used in a void function.
    void writeConfig(const QString& name, const char* text)
    {
        QDir().mkpath(config());
        QFile f(config() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text is sure to be on disk once f closes at return, before the locator reads it.
        f.write(QString::fromUtf8(text).replace(QStringLiteral("@HOME@"), home()).toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(ScreenshotFolderLocatorTest, DecidesTheFolderFromWhatTheToolsAndTheDesktopLeft)
{
    const Case cases[] = {
        {"nothing set: the desktop, even when missing", nullptr, "Pictures", "Desktop", {}, "Desktop"},
        {"pictures folder", nullptr, "Pictures", "Desktop", {"Pictures"}, "Pictures"},
        {"screenshots inside pictures", nullptr, "Pictures", "Desktop", {"Pictures/Screenshots"},
         "Pictures/Screenshots"},
        {"the pictures folder the user named", nullptr, "Bilder", "Desktop",
         {"Bilder/Screenshots", "Pictures/Screenshots"}, "Bilder/Screenshots"},
        {"pictures set to home means unused", nullptr, "", "Schreibtisch", {"Schreibtisch"}, "Schreibtisch"},
        {"no pictures folder named", nullptr, nullptr, "Desktop", {"Pictures"}, "Desktop"},
        {"KDE tool's save location first", "[ImageSave]\nimageSaveLocation=file://@HOME@/My%20Shots/\n", "Pictures",
         "Desktop", {"My Shots", "Pictures/Screenshots"}, "My Shots"},
        {"older KDE tool's key", "[Save]\ndefaultSaveLocation=file://@HOME@/Old\n", "Pictures", "Desktop",
         {"Old", "Pictures"}, "Old"},
        {"newer key wins over older one",
         "[Save]\ndefaultSaveLocation=file://@HOME@/Old\n[ImageSave]\nimageSaveLocation=file://@HOME@/New\n",
         "Pictures", "Desktop", {"Old", "New"}, "New"},
        {"tilde expanded", "[ImageSave]\nimageSaveLocation=~/Tilde\n", "Pictures", "Desktop", {"Tilde"}, "Tilde"},
        {"configured folder missing: next rule", "[ImageSave]\nimageSaveLocation=file://@HOME@/Gone\n", "Pictures",
         "Desktop", {"Pictures/Screenshots"}, "Pictures/Screenshots"},
        {"key in another group ignored", "[General]\nimageSaveLocation=file://@HOME@/Wrong\n", "Pictures",
         "Desktop", {"Wrong", "Pictures"}, "Pictures"},
        {"remote location ignored", "[ImageSave]\nimageSaveLocation=smb://server/share\n", "Pictures", "Desktop",
         {"Pictures"}, "Pictures"},
    };
    for (const Case& c : cases) {
        // This removes the temporary folder itself, config included, so a case without spectaclerc
        // does not see the one before it. mkpath then makes the parent again along with home.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home()));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        if (c.spectaclerc)
            writeConfig(QStringLiteral("spectaclerc"), c.spectaclerc);
        FakeUserFolders userFolders;
        userFolders.paths.insert(UserFolders::Folder::pictures, inHome(c.pictures));
        userFolders.paths.insert(UserFolders::Folder::desktop, inHome(c.desktop));

        const ScreenshotFolderLocator locator(userFolders, home(), config());
        EXPECT_EQ(locator.folder(), home() + QLatin1Char('/') + QLatin1String(c.expected)) << c.name;
    }
}

TEST_F(ScreenshotFolderLocatorTest, TheFoldersThatWouldBeChosenOverItAreAwaited)
{
    struct AwaitCase {
        const char* name;
        const char* spectaclerc;
        const char* pictures;
        QStringList folders;  // made under the home folder
        const char* expected; // relative to the home folder
        QStringList awaited;  // likewise, most wanted first
    };
    // A folder is awaited when it is missing and ranks above the chosen one. With only Pictures
    // there, Pictures/Screenshots is awaited; with the tool's Shots there, nothing is, though
    // Pictures/Screenshots is missing too. When pictures is home, home itself is not listed, only
    // Screenshots in it.
    const AwaitCase cases[] = {
        {"no pictures folder yet", nullptr, "Pictures", {}, "Desktop", {"Pictures/Screenshots", "Pictures"}},
        {"pictures without screenshots", nullptr, "Pictures", {"Pictures"}, "Pictures", {"Pictures/Screenshots"}},
        {"screenshots there", nullptr, "Pictures", {"Pictures/Screenshots"}, "Pictures/Screenshots", {}},
        {"the tool's folder missing", "[ImageSave]\nimageSaveLocation=~/Shots\n", "Pictures",
         {"Pictures/Screenshots"}, "Pictures/Screenshots", {"Shots"}},
        {"the tool's folder there", "[ImageSave]\nimageSaveLocation=~/Shots\n", "Pictures", {"Shots"}, "Shots", {}},
        {"pictures set to home", nullptr, "", {}, "Desktop", {"Screenshots"}},
    };
    for (const AwaitCase& c : cases) {
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home()));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        if (c.spectaclerc)
            writeConfig(QStringLiteral("spectaclerc"), c.spectaclerc);
        FakeUserFolders userFolders;
        userFolders.paths.insert(UserFolders::Folder::pictures, inHome(c.pictures));
        // No case creates this folder, so the desktop is expected as the answer even while it is
        // missing.
        userFolders.paths.insert(UserFolders::Folder::desktop, inHome("Desktop"));
        QStringList awaited;
        for (const QString& folder : c.awaited)
            awaited.append(home() + QLatin1Char('/') + folder);

        const ScreenshotFolderLocator::Choice choice = ScreenshotFolderLocator(userFolders, home(), config()).choose();
        EXPECT_EQ(choice.folder, home() + QLatin1Char('/') + QLatin1String(c.expected)) << c.name;
        // List equality also compares the order, so this checks the ranking as well as the names.
        EXPECT_EQ(choice.awaited, awaited) << c.name;
    }
}

TEST_F(ScreenshotFolderLocatorTest, AChangedSettingCountsAtTheNextCall)
{
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Pictures/Screenshots")));
    // Made before the first call, so that the config written later is the only change between the
    // two answers.
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Elsewhere")));
    FakeUserFolders userFolders;
    userFolders.paths.insert(UserFolders::Folder::pictures, home() + QStringLiteral("/Pictures"));
    const ScreenshotFolderLocator locator(userFolders, home(), config());
    EXPECT_EQ(locator.folder(), home() + QStringLiteral("/Pictures/Screenshots"));

    writeConfig(QStringLiteral("spectaclerc"), "[ImageSave]\nimageSaveLocation=file://@HOME@/Elsewhere\n");
    EXPECT_EQ(locator.folder(), home() + QStringLiteral("/Elsewhere"));
}

} // namespace

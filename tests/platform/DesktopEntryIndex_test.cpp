// Finding an application's .desktop file from its window class.
#include "TestEnvironment.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

// Checks how a window class or another name leads to a .desktop entry, using two temporary
// folders, the user's listed before the system's. A test writes its files, builds an index over
// both folders and then asks it; one test adds a file after the first question to see the index
// notice it. The last test works without the folders and checks how the search path is built from
// the environment. The default locale and the XDG variables belong to the whole process, so they
// are reset after use.
class DesktopEntryIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_root.path()).mkpath(QStringLiteral("user/applications"));
        QDir(m_root.path()).mkpath(QStringLiteral("system/applications/kde"));
    }
    // Runs even when an ASSERT ends a test early, so a German locale cannot reach the tests that
    // follow.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString userDir() const { return m_root.filePath(QStringLiteral("user/applications")); }
    QString systemDir() const { return m_root.filePath(QStringLiteral("system/applications")); }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function:
    // the calling test goes on.
    static void write(const QString& path, const QByteArray& body)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    // The keys follow directly after the group's header and type, so each needs its own line end.
    // Files with another type or without the group go through write() instead.
    void app(const QString& dir, const QString& fileName, const QByteArray& keys)
    {
        write(dir + QLatin1Char('/') + fileName, "[Desktop Entry]\nType=Application\n" + keys);
    }
    // Gives a new index on each call, with the user's folder first so that its files win over the
    // system's.
    DesktopEntryIndex index() const { return DesktopEntryIndex({userDir(), systemDir()}); }

    QTemporaryDir m_root;
};

QString nameFor(DesktopEntryIndex& index, const char* windowClass)
{
    const auto entry = index.entryForWindowClass(QString::fromUtf8(windowClass));
    return entry ? entry->name : QStringLiteral("<none>");
}

} // namespace

TEST_F(DesktopEntryIndexTest, MatchesByStartupWMClassThenByLowerCasedFileName)
{
    app(systemDir(), QStringLiteral("org.example.Editor.desktop"), "Name=Editor\nStartupWMClass=Xedit\nIcon=accessories-text-editor\n");
    app(systemDir(), QStringLiteral("xedit.desktop"), "Name=Plain xedit\n");
    app(systemDir(), QStringLiteral("gimp.desktop"), "Name=GNU Image Manipulation Program\n");
    app(systemDir() + QStringLiteral("/kde"), QStringLiteral("konsole.desktop"), "Name=Konsole\n");
    auto idx = index();
    // Lower-cased, "Xedit" would also fit xedit.desktop, so getting "Editor" shows that
    // StartupWMClass is tried before the file name.
    EXPECT_EQ(nameFor(idx, "Xedit"), QStringLiteral("Editor"));
    EXPECT_EQ(nameFor(idx, "Gimp"), QStringLiteral("GNU Image Manipulation Program"));
    // Found although the file lies in the kde folder below the applications folder.
    EXPECT_EQ(nameFor(idx, "konsole"), QStringLiteral("Konsole"));
    EXPECT_EQ(nameFor(idx, "xedit"), QStringLiteral("Plain xedit")); // StartupWMClass is compared exactly
    EXPECT_EQ(nameFor(idx, "Unknown"), QStringLiteral("<none>"));
    EXPECT_EQ(nameFor(idx, ""), QStringLiteral("<none>"));
    const auto editor = idx.entryForWindowClass(QStringLiteral("Xedit"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->icon, QStringLiteral("accessories-text-editor"));
    // The id is the file name without its .desktop ending, with its case kept.
    EXPECT_EQ(editor->id, QStringLiteral("org.example.Editor"));
}

TEST_F(DesktopEntryIndexTest, UserFilesHideSystemFilesOfTheSameName)
{
    app(systemDir(), QStringLiteral("term.desktop"), "Name=System Terminal\n");
    app(userDir(), QStringLiteral("term.desktop"), "Name=My Terminal\n");
    app(systemDir(), QStringLiteral("removed.desktop"), "Name=Removed\n");
    app(userDir(), QStringLiteral("removed.desktop"), "Name=Removed\nHidden=true\n");
    auto idx = index();
    EXPECT_EQ(nameFor(idx, "Term"), QStringLiteral("My Terminal"));
    // The user's file with Hidden=true takes the entry away altogether; the system's file of the
    // same name does not come back in its place.
    EXPECT_EQ(nameFor(idx, "Removed"), QStringLiteral("<none>"));
}

TEST_F(DesktopEntryIndexTest, ReadsOnlyTheMainGroupWithEscapesAndLocalizedName)
{
    // The \s in the file is the format's escape for a space. The action group at the end has its
    // own Name and Icon, which would replace the right ones if the groups were not kept apart.
    write(systemDir() + QStringLiteral("/viewer.desktop"),
          "# comment\n[Desktop Entry]\nType=Application\nName=Image\\sViewer\nName[de]=Bildbetrachter\n"
          "Name[de_AT]=Bildanzeige\nIcon=/opt/viewer/icon.png\n"
          "[Desktop Action new]\nName=New Window\nIcon=other\n");
    write(systemDir() + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=A link\n");
    write(systemDir() + QStringLiteral("/broken.desktop"), "no group at all\nName=Broken\n");
    auto idx = index();
    EXPECT_EQ(nameFor(idx, "Viewer"), QStringLiteral("Image Viewer"));
    EXPECT_EQ(idx.entryForWindowClass(QStringLiteral("viewer"))->icon, QStringLiteral("/opt/viewer/icon.png"));
    // The file is well formed, but its type is Link and not Application.
    EXPECT_EQ(nameFor(idx, "link"), QStringLiteral("<none>"));
    EXPECT_EQ(nameFor(idx, "broken"), QStringLiteral("<none>"));

    // The language is the one in effect when the folders are scanned.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // A new index is needed, since idx has already read the names in the earlier locale.
    auto german = index();
    // There is no Name[de_DE], so the name for the language alone is used; for de_AT below, the
    // exact match wins over Name[de].
    EXPECT_EQ(nameFor(german, "viewer"), QStringLiteral("Bildbetrachter"));
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    auto austrian = index();
    EXPECT_EQ(nameFor(austrian, "viewer"), QStringLiteral("Bildanzeige"));
}

TEST_F(DesktopEntryIndexTest, SeesApplicationsInstalledLater)
{
    auto idx = index();
    // Asking once makes sure that the index has looked at the folders before the new file exists.
    EXPECT_EQ(nameFor(idx, "newapp"), QStringLiteral("<none>"));
    // The folder's time tells the index to look again; written within the
    // same clock tick as the scan it would not change, so the file is
    // written again until the folder's time has moved on.
    const QDateTime scanned = QFileInfo(userDir()).lastModified();
    const QString added = userDir() + QStringLiteral("/newapp.desktop");
    ASSERT_TRUE(waitUntil([&] {
        // Writing over an existing file would leave the folder's time alone; removing and creating
        // it changes the folder itself.
        QFile::remove(added);
        app(userDir(), QStringLiteral("newapp.desktop"), "Name=New App\n");
        return QFileInfo(userDir()).lastModified() != scanned;
    }));
    EXPECT_EQ(nameFor(idx, "newapp"), QStringLiteral("New App"));
}

TEST_F(DesktopEntryIndexTest, EntriesAreFoundByAnyOfTheirNamesWithoutRegardToCase)
{
    app(systemDir(), QStringLiteral("org.xfce.mousepad.desktop"), "Name=Mousepad\n");
    app(systemDir(), QStringLiteral("org.xfce.mousepad-settings.desktop"), "Name=Mousepad Settings\nNoDisplay=true\n");
    app(systemDir(), QStringLiteral("org.keepassxc.KeePassXC.desktop"), "Name=KeePassXC\nStartupWMClass=keepassxc\n");
    app(systemDir(), QStringLiteral("vault.desktop"), "Name=Vault\nStartupWMClass=VaultWindow\n");
    app(userDir(), QStringLiteral("vault.desktop"), "Name=Vault\nHidden=true\n");
    auto idx = index();
    const auto ids = [&](const QStringList& names) {
        QStringList found;
        for (const DesktopEntry& entry : idx.entriesNamedBy(names))
            found.append(entry.id);
        // Sorted so that the comparisons do not depend on the order of the results. Repeats are
        // kept, so an entry returned twice would fail.
        found.sort();
        return found;
    };
    const QStringList mousepad{QStringLiteral("org.xfce.mousepad")};
    const QStringList keepassxc{QStringLiteral("org.keepassxc.KeePassXC")};
    EXPECT_EQ(ids({QStringLiteral("org.xfce.mousepad")}), mousepad) << "by file name";
    // The last piece must match whole: "Mousepad" finds org.xfce.mousepad but not
    // org.xfce.mousepad-settings.
    EXPECT_EQ(ids({QStringLiteral("Mousepad")}), mousepad) << "by the file name's last piece";
    EXPECT_EQ(ids({QStringLiteral("mousepad-settings")}), QStringList{QStringLiteral("org.xfce.mousepad-settings")})
        << "entries not shown in menus count too";
    EXPECT_EQ(ids({QStringLiteral("KEEPASSXC")}), keepassxc) << "by StartupWMClass or last piece, one entry once";
    // The empty name adds nothing to the result.
    EXPECT_EQ(ids({QStringLiteral("Mousepad"), QStringLiteral("keepassxc"), QString()}),
              (QStringList{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("org.xfce.mousepad")}));
    // Pieces before the last do not count, nor does the mere beginning of a piece.
    EXPECT_TRUE(ids({QStringLiteral("xfce"), QStringLiteral("org"), QStringLiteral("mouse")}).isEmpty());
    EXPECT_TRUE(ids({QStringLiteral("VaultWindow")}).isEmpty()) << "a user's hidden file hides the system's";
}

TEST(DesktopEntryIndexDirs, FollowTheXdgSearchPath)
{
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/h/data");
    qputenv("XDG_DATA_DIRS", "/a:/b/:/a");
    // From "/a:/b/:/a" come /a and /b once each: the trailing slash is dropped and so is the
    // repeat. The user's folder stays in front.
    EXPECT_EQ(DesktopEntryIndex::sessionApplicationDirs(),
              (QStringList{QStringLiteral("/h/data/applications"), QStringLiteral("/a/applications"),
                           QStringLiteral("/b/applications")}));
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntryIndex::sessionApplicationDirs(),
              (QStringList{QStringLiteral("/h/data/applications"), QStringLiteral("/usr/local/share/applications"),
                           QStringLiteral("/usr/share/applications")}));
    qputenv("XDG_DATA_HOME", home);
    // qgetenv gives a null array for a variable that was not set, which is not the same as one set
    // to nothing, so the variable is removed again.
    if (dirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", dirs);
}

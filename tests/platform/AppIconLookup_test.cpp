// The small application icon of a history row, found by display name
// through the desktop entries and kept for the whole run.
#include "platform/AppIconLookup.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Gives each test a temporary tree with a user and a system folder for desktop entries, a folder
// of loose pictures and a small icon theme. Tests write pictures and entries first and then ask a
// lookup built on m_index, judging the result by the colour of its middle pixel.
class AppIconLookupTest : public ::testing::Test {
protected:
    // Runs after the members are built, so m_index is given its two folders before they exist.
    void SetUp() override
    {
        QDir(m_root.path()).mkpath(QStringLiteral("user/applications"));
        QDir(m_root.path()).mkpath(QStringLiteral("system/applications"));
        QDir(m_root.path()).mkpath(QStringLiteral("pixmaps"));
        // An icon theme of our own, as the desktop session would name one.
        QDir(m_root.path()).mkpath(QStringLiteral("icons/test/48x48/apps"));
        // Qt recognises a theme by its index.theme; the folder listed there must match the one
        // made above, or named icons placed in it are not found.
        QFile index(m_root.filePath(QStringLiteral("icons/test/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Test\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        // The theme path and name hold for the whole process, so every test points them at its own
        // temporary folder before it looks anything up.
        QIcon::setThemeSearchPaths({m_root.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("test"));
    }

    QString userDir() const { return m_root.filePath(QStringLiteral("user/applications")); }
    QString systemDir() const { return m_root.filePath(QStringLiteral("system/applications")); }

    // A 48 x 48 picture of one colour.
    QString picture(const QString& name, QColor color, const QString& dir = QStringLiteral("pixmaps")) const
    {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(color);
        // QImage picks the file format from the suffix, so the name has to carry one such as
        // ".png".
        const QString path = m_root.filePath(dir + QLatin1Char('/') + name);
        image.save(path);
        return path;
    }

    // Writes the fixed head of a desktop entry and appends `keys` as they are, so these must bring
    // their own line ends.
    static void app(const QString& dir, const QString& fileName, const QByteArray& keys)
    {
        QFile file(dir + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + keys);
    }

    // A missing icon gives 0, fully transparent, which cannot equal the opaque colours the tests
    // compare with. The middle is read because scaling may blend the edges.
    static QRgb centre(const std::optional<QPixmap>& icon)
    {
        if (!icon)
            return 0;
        const QImage image = icon->toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    // Must stay declared before m_index, whose initialiser takes its paths from it.
    QTemporaryDir m_root;
    DesktopEntryIndex m_index{{userDir(), systemDir()}};
};

} // namespace

TEST_F(AppIconLookupTest, FindsTheIconOfTheEntryWithThatNameAt16Points)
{
    // Three ways to name an icon: an absolute path, a theme name, and a theme name with a file
    // suffix. The dots in "org.example.Viewer" must not be taken for a suffix.
    const QString absolute = picture(QStringLiteral("editor.png"), Qt::red);
    picture(QStringLiteral("org.example.Viewer.png"), Qt::blue, QStringLiteral("icons/test/48x48/apps"));
    app(systemDir(), QStringLiteral("editor.desktop"), "Name=Editor\nIcon=" + absolute.toUtf8() + "\n");
    app(systemDir(), QStringLiteral("viewer.desktop"), "Name=Image Viewer\nIcon=org.example.Viewer\n");
    app(systemDir(), QStringLiteral("legacy.desktop"), "Name=Legacy\nIcon=org.example.Viewer.png\n");
    AppIconLookup lookup(m_index);

    const auto editor = lookup.appIcon(QStringLiteral("Editor"));
    ASSERT_TRUE(editor);
    // Size in device independent pixels, so the check holds at any screen scale, although the
    // source picture is 48 by 48.
    EXPECT_EQ(editor->deviceIndependentSize().toSize(), QSize(16, 16));
    EXPECT_EQ(centre(editor), QColor(Qt::red).rgb());

    const auto viewer = lookup.appIcon(QStringLiteral("Image Viewer"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(centre(viewer), QColor(Qt::blue).rgb());
    EXPECT_TRUE(lookup.appIcon(QStringLiteral("Legacy")));
}

TEST_F(AppIconLookupTest, NamesAreComparedExactlyAndTheUsersOwnEntryWins)
{
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    const QString green = picture(QStringLiteral("green.png"), Qt::green);
    // The system file sorts before the user's by name, so a green result shows that the folder
    // decides and not the order of file names.
    app(systemDir(), QStringLiteral("a-system.desktop"), "Name=Editor\nIcon=" + red.toUtf8() + "\n");
    app(userDir(), QStringLiteral("b-user.desktop"), "Name=Editor\nIcon=" + green.toUtf8() + "\n");
    AppIconLookup lookup(m_index);

    EXPECT_EQ(centre(lookup.appIcon(QStringLiteral("Editor"))), QColor(Qt::green).rgb());
    // Neither case nor a trailing space is forgiven, and an empty name finds nothing.
    EXPECT_FALSE(lookup.appIcon(QStringLiteral("editor")));
    EXPECT_FALSE(lookup.appIcon(QStringLiteral("Editor ")));
    EXPECT_FALSE(lookup.appIcon(QString()));
}

TEST_F(AppIconLookupTest, EntriesWithoutAUsableIconGiveNone)
{
    // Four different misses: no Icon key, a path to no file, a name the theme lacks, and no entry
    // at all.
    app(systemDir(), QStringLiteral("none.desktop"), "Name=No Icon\n");
    app(systemDir(), QStringLiteral("gone.desktop"), "Name=Gone\nIcon=/nowhere/gone.png\n");
    app(systemDir(), QStringLiteral("unknown.desktop"), "Name=Unknown\nIcon=no-such-icon-anywhere\n");
    AppIconLookup lookup(m_index);
    for (const char* name : {"No Icon", "Gone", "Unknown", "Not Installed"})
        EXPECT_FALSE(lookup.appIcon(QString::fromLatin1(name))) << name;
}

TEST_F(AppIconLookupTest, EveryAnswerIsKeptForTheRunMissesIncluded)
{
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    const QString green = picture(QStringLiteral("green.png"), Qt::green);
    app(systemDir(), QStringLiteral("editor.desktop"), "Name=Editor\nIcon=" + red.toUtf8() + "\n");
    AppIconLookup lookup(m_index);
    // These two calls fix the answers of `lookup`, one hit and one miss; what follows on disk must
    // not change them.
    ASSERT_TRUE(lookup.appIcon(QStringLiteral("Editor")));
    EXPECT_FALSE(lookup.appIcon(QStringLiteral("Later")));

    // Installed after the miss, icon removed after the hit: neither shows
    // until the next run.
    app(userDir(), QStringLiteral("later.desktop"), "Name=Later\nIcon=" + green.toUtf8() + "\n");
    // Both the picture and the entry go, so a red result afterwards can only come from what the
    // lookup kept.
    QFile::remove(red);
    QFile::remove(systemDir() + QStringLiteral("/editor.desktop"));
    EXPECT_FALSE(lookup.appIcon(QStringLiteral("Later")));
    EXPECT_EQ(centre(lookup.appIcon(QStringLiteral("Editor"))), QColor(Qt::red).rgb());

    // A lookup of its own sees the new state.
    AppIconLookup fresh(m_index);
    // Uses the same m_index as before, which shows that the kept answers belong to the lookup and
    // not to the index.
    EXPECT_EQ(centre(fresh.appIcon(QStringLiteral("Later"))), QColor(Qt::green).rgb());
    EXPECT_FALSE(fresh.appIcon(QStringLiteral("Editor")));
}

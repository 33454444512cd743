// Whether the desktop has its animations turned off, read from KDE's and
// GTK's own settings files, the user's folder before the system's, and from
// GNOME's setting where it can be read.
#include "platform/DesktopAnimations.h"
#include "platform/GnomeAnimationsSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct File {
    const char* folder; // "user" or "system"
    const char* path;
    const char* text;
};

struct Case {
    const char* name;
    QList<File> files;
    bool off;
};

class DesktopAnimationsCases : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopAnimationsCases, ReadsTheDesktopsSetting)
{
    QTemporaryDir root;
    const QString user = root.filePath(QStringLiteral("user"));
    const QString system = root.filePath(QStringLiteral("system"));
    for (const File& file : GetParam().files) {
        const QString path = QDir(QLatin1String(file.folder) == QLatin1String("user") ? user : system)
                                 .filePath(QString::fromLatin1(file.path));
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.text);
    }
    const auto noGnome = [] { return std::optional<bool>(); };
    EXPECT_EQ(DesktopAnimations({user, system}, noGnome).areTurnedOff(), GetParam().off) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DesktopAnimationsCases,
    ::testing::Values(
        Case{"nothing set", {}, false},
        Case{"KDE instant", {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=0\n"}}, true},
        Case{"KDE slower", {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=2\n"}}, false},
        Case{"KDE other keys only", {{"user", "kdeglobals", "[General]\nColorScheme=Breeze\n"}}, false},
        Case{"GTK 3 off", {{"user", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n"}}, true},
        Case{"GTK 4 off as 0", {{"user", "gtk-4.0/settings.ini", "[Settings]\ngtk-enable-animations=0\n"}}, true},
        Case{"GTK on", {{"user", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=true\n"}}, false},
        Case{"the system's setting when the user has none",
             {{"system", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n"}}, true},
        Case{"the user's setting over the system's",
             {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=1\n"},
              {"system", "kdeglobals", "[KDE]\nAnimationDurationFactor=0\n"}},
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(DesktopAnimations, GnomesSettingTurnsAnimationsOffOnlyWhenItSaysFalse)
{
    QTemporaryDir empty;
    const QStringList dirs{empty.path()};
    EXPECT_TRUE(DesktopAnimations(dirs, [] { return std::optional<bool>(false); }).areTurnedOff());
    EXPECT_FALSE(DesktopAnimations(dirs, [] { return std::optional<bool>(true); }).areTurnedOff());
    EXPECT_FALSE(DesktopAnimations(dirs, [] { return std::optional<bool>(); }).areTurnedOff());

    // GNOME's on does not undo another desktop's off.
    QDir(empty.path()).mkpath(QStringLiteral("gtk-3.0"));
    QFile gtk(empty.filePath(QStringLiteral("gtk-3.0/settings.ini")));
    ASSERT_TRUE(gtk.open(QIODevice::WriteOnly));
    gtk.write("[Settings]\ngtk-enable-animations=false\n");
    gtk.close();
    EXPECT_TRUE(DesktopAnimations(dirs, [] { return std::optional<bool>(true); }).areTurnedOff());
}

TEST(GnomeAnimationsSetting, ReadsOnlyWhatGsettingsPrintsForABoolean)
{
    EXPECT_EQ(GnomeAnimationsSetting::parse("true\n"), true);
    EXPECT_EQ(GnomeAnimationsSetting::parse("false\n"), false);
    EXPECT_EQ(GnomeAnimationsSetting::parse("No such schema \u201corg.gnome.desktop.interface\u201d\n"), std::nullopt);
    EXPECT_EQ(GnomeAnimationsSetting::parse(""), std::nullopt);
    // A desktop without the program reads as "not known", never as off.
    EXPECT_EQ(GnomeAnimationsSetting::read(QStringLiteral("quorvane-no-such-gsettings")), std::nullopt);
}

} // namespace

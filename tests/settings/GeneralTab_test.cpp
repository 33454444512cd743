// The General tab: launch at login is the autostart file, shown as it is
// on disk after every change and put back with the reason when a change
// fails; the appearance applies at once; the input-control row is polled
// only while the tab is shown.
#include "SettingsFixture.h"
#include "ui/Theme.h"

#include <QFileInfo>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class GeneralTabTest : public SettingsFixture {
protected:
    void TearDown() override { Theme::apply(Appearance::system); }
    GeneralTab& tab() { return *showWindow(SettingsTab::general).generalTab(); }
    QString autostartFile() const { return dir.filePath(QStringLiteral("autostart/quorvane.desktop")); }
};

TEST_F(GeneralTabTest, LaunchAtLoginWritesAndRemovesTheAutostartFile)
{
    GeneralTab& t = tab();
    EXPECT_FALSE(t.launchAtLoginRow()->isOn());
    click(t.launchAtLoginRow()->toggle());
    EXPECT_TRUE(QFileInfo::exists(autostartFile()));
    EXPECT_TRUE(t.launchAtLoginRow()->isOn());
    EXPECT_FALSE(t.launchAtLoginError()->isVisible());

    click(t.launchAtLoginRow()->toggle());
    EXPECT_FALSE(QFileInfo::exists(autostartFile()));
    EXPECT_FALSE(t.launchAtLoginRow()->isOn());
}

TEST_F(GeneralTabTest, TheSwitchShowsTheFileAsTheDesktopLeftIt)
{
    QDir().mkpath(QFileInfo(autostartFile()).path());
    QFile f(autostartFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=quorvane\nHidden=true\n");
    f.close();
    GeneralTab& t = tab();
    EXPECT_FALSE(t.launchAtLoginRow()->isOn()) << "switched off in the desktop's own settings";

    // Changed behind the window's back: shown anew when the tab shows again.
    ASSERT_TRUE(loginItem.registerProgram(QStringLiteral("/usr/bin/quorvane")));
    window->selectTab(SettingsTab::about);
    window->selectTab(SettingsTab::general);
    EXPECT_TRUE(t.launchAtLoginRow()->isOn());
}

TEST_F(GeneralTabTest, AFailedChangePutsTheSwitchBackAndSaysWhy)
{
    // The autostart folder's place is taken by a file: nothing can be
    // written there.
    QFile blocker(dir.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GeneralTab& t = tab();
    click(t.launchAtLoginRow()->toggle());
    EXPECT_FALSE(t.launchAtLoginRow()->isOn());
    ASSERT_TRUE(t.launchAtLoginError()->isVisible());
    EXPECT_TRUE(t.launchAtLoginError()->text().startsWith(QStringLiteral("Couldn't turn on launch at login: ")));
    EXPECT_GT(t.launchAtLoginError()->text().size(), QStringLiteral("Couldn't turn on launch at login: ").size());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("ERROR | context=Launch at login error=")));

    // Once it works again the reason goes away.
    QFile::remove(blocker.fileName());
    click(t.launchAtLoginRow()->toggle());
    EXPECT_TRUE(t.launchAtLoginRow()->isOn());
    EXPECT_FALSE(t.launchAtLoginError()->isVisible());
}

TEST_F(GeneralTabTest, TheAppearanceIsSavedAndAppliedAtOnce)
{
    GeneralTab& t = tab();
    EXPECT_EQ(t.appearancePicker()->currentIndex(), 0);
    click(t.appearancePicker()->segment(2));
    EXPECT_EQ(stored(QStringLiteral("appearanceMode")), QVariant(QStringLiteral("dark")));
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    EXPECT_TRUE(Theme::isDark());
    click(t.appearancePicker()->segment(1));
    EXPECT_EQ(stored(QStringLiteral("appearanceMode")), QVariant(QStringLiteral("light")));
    EXPECT_FALSE(Theme::isDark());
    click(t.appearancePicker()->segment(0));
    EXPECT_EQ(Theme::appearance(), Appearance::system);
}

TEST_F(GeneralTabTest, InputControlIsPolledOnlyWhileTheTabIsShown)
{
    GeneralTab& t = tab();
    EXPECT_TRUE(t.showsInputControlGranted());
    EXPECT_TRUE(t.isPollingInputControl());

    session.granted = false;
    EXPECT_TRUE(waitUntil([&] { return !t.showsInputControlGranted(); }));
    EXPECT_EQ(t.inputControlDescription()->text(), session.explanation());

    window->selectTab(SettingsTab::privacy);
    EXPECT_FALSE(t.isPollingInputControl());
    window->selectTab(SettingsTab::general);
    EXPECT_TRUE(t.isPollingInputControl());
    window->hide();
    EXPECT_FALSE(t.isPollingInputControl()) << "no poll while the window is closed";
}

} // namespace

// Every tab of the settings window rendered offscreen, in light and in
// dark, with a little content of the user's own. Each picture is checked
// for its appearance; with QUORVANE_SHOT_DIR set, the pictures are also
// written there as PNG files for a person to look at.
#include "SettingsFixture.h"
#include "settings/SettingsSidebar.h"
#include "ui/Theme.h"

#include <QDir>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Fills the store with two excluded applications, a session length and two snippets, then walks
// one window through its tabs under the light and the dark theme. Each stop yields two pictures,
// the window as shown and the full page behind it, and two pixels of the first are compared with
// the theme. The services must be complete before the window is first shown, because they decide
// which tabs it has. The theme outlives a single test, so it is put back afterwards.
class SettingsScreenshots : public SettingsFixture {
protected:
    void SetUp() override
    {
        install(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"),
                QStringLiteral("StartupWMClass=keepassxc\n"));
        install(QStringLiteral("gimp"), QStringLiteral("GNU Image Manipulation Program"));
        StoreSettings settings = store->settings();
        // Only gimp is installed above under its own id; Banking-Tool matches no installed entry,
        // so the list shows both kinds of exclusion.
        settings.customExcludedBundleIDs = {QStringLiteral("gimp"), QStringLiteral("Banking-Tool")};
        settings.sessionDuration = 45 * 60;
        store->setSettings(settings);
        store->addSnippet(QStringLiteral("Reply: received"),
                          QStringLiteral("Thanks, received \u2014 I will get back to you by Friday."), std::nullopt);
        store->addSnippet(QStringLiteral("Address"), QStringLiteral("Hauptstra\u00DFe 12, 10115 Berlin"), std::nullopt);
        // Giving sample content is what adds the boards tab to the pictures.
        services.sampleFileContent = [] { return QStringLiteral("# Quorvane Sample Board\n"); };
        services.loadSampleBoard = [] {};
        services.showQuickGuide = [] {};
    }

    void TearDown() override { Theme::apply(Appearance::system); }

    // Does nothing when the variable is unset or empty, so an ordinary run writes no files.
    void save(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

TEST_F(SettingsScreenshots, EveryTabInLightAndDark)
{
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        // The second round gets the same window back, so dark is checked as a change made to a
        // window already built in light.
        SettingsWindow& w = showWindow();
        for (SettingsTab tab : w.tabs()) {
            SCOPED_TRACE(rawValue(tab).toStdString());
            w.selectTab(tab);
            if (tab == SettingsTab::privacy)
                w.privacyTab()->presetList()->setExpanded(true);
            QCoreApplication::processEvents();
            const QImage image = w.grab().toImage();
            save(image, QStringLiteral("settings-%1-%2").arg(rawValue(tab), rawValue(mode)));
            // The whole page, also what lies below the window's edge.
            QWidget* content = w.page(tab);
            QImage whole(content->size() * content->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(content->devicePixelRatio());
            // Only the children are rendered below, so the page's background has to be painted
            // here first.
            whole.fill(Theme::windowBackground());
            content->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
            save(whole, QStringLiteral("settings-%1-%2-page").arg(rawValue(tab), rawValue(mode)));

            const QPoint inSidebar(5, image.height() - 5);
            EXPECT_EQ(image.pixelColor(inSidebar * int(image.devicePixelRatio())), Theme::glassSidebarFill());
            const QColor page = image.pixelColor(QPoint(image.width() - 3, image.height() - 3) * int(image.devicePixelRatio()));
            // Lightness runs from 0 to 255. Comparing two booleans checks both ways: dark needs a
            // value below 128, light needs 128 or more.
            EXPECT_EQ(page.lightness() < 128, mode == Appearance::dark) << "the page follows the appearance";
        }
    }
}

} // namespace

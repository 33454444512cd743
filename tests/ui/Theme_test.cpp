// The appearance decides every appearance-dependent token and the palette of
// every window; fixed colours stay.
#include "ui/Theme.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The appearance is shared by the whole process, so each test hands it back to the system mode.
// TearDown runs even after a failed ASSERT, which keeps one test's dark mode from leaking into the
// next.
class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { Theme::apply(Appearance::system); }
};

// Holds the getter itself rather than a colour, so the token is read anew after every
// Theme::apply. A colour stored here would be frozen at whatever appearance was in use when the
// table was built.
struct DynamicToken {
    const char* name;
    QColor (*get)();
    QColor dark;
    QColor light;
};

// Works on its own copy, so the colour passed in keeps its alpha.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// The table is built on the first call, not during static initialisation, and then kept. Tokens
// with the same colour in both columns, such as metadataText, still belong here: they are checked
// in both modes like the others.
const std::vector<DynamicToken>& dynamicTokens()
{
    static const std::vector<DynamicToken> tokens = {
        {"windowBackground", Theme::windowBackground, QColor("#1E1E1E"), QColor("#FFFFFF")},
        {"surfaceElevated", Theme::surfaceElevated, QColor("#2A2A2A"), QColor("#E9E9EB")},
        {"glassActionContainer", Theme::glassActionContainer, QColor("#2A2A2A"), QColor("#E9E9EB")},
        {"codeBlockBackground", Theme::codeBlockBackground, QColor("#1E1E1E"), QColor("#E9E9EB")},
        {"glassCardFill", Theme::glassCardFill, QColor("#2A2A2A"), QColor("#FFFFFF")},
        {"glassSidebarFill", Theme::glassSidebarFill, QColor("#252525"), QColor("#F5F5F7")},
        {"glassInputFill", Theme::glassInputFill, QColor("#333333"), QColor("#E9E9EB")},
        {"glassBadgeFill", Theme::glassBadgeFill, QColor("#333333"), QColor("#E9E9EB")},
        {"glassSeparator", Theme::glassSeparator, QColor("#3B3B3D"), QColor("#D1D1D3")},
        {"cardBorder", Theme::cardBorder, QColor("#3B3B3D"), QColor("#D1D1D3")},
        {"glassRowHover", Theme::glassRowHover, QColor("#3B3B3D"), QColor("#E9E9EB")},
        {"glassRowSelected", Theme::glassRowSelected, QColor("#3B3B3D"), QColor("#DDDDE0")},
        {"subtleText", Theme::subtleText, QColor("#B2B2B2"), QColor("#6E6E73")},
        {"primaryText", Theme::primaryText, QColor("#FFFFFF"), QColor("#1A1A1A")},
        {"metadataText", Theme::metadataText, QColor("#8E8E93"), QColor("#8E8E93")},
        {"disabled", Theme::disabled, QColor("#8E8E93"), QColor("#8E8E93")},
        {"inlineCodeText", Theme::inlineCodeText, QColor("#0E7AFE"), QColor("#0E7AFE")},
        {"inlineCodeBackground", Theme::inlineCodeBackground, withAlpha(QColor("#0E7AFE"), 0.15),
         withAlpha(QColor("#0E7AFE"), 0.10)},
        {"codeBaseText", Theme::codeBaseText, QColor::fromRgbF(0.88, 0.88, 0.88), QColor::fromRgbF(0.17, 0.17, 0.17)},
        {"codeCommentText", Theme::codeCommentText, QColor::fromRgbF(0.38, 0.38, 0.38),
         QColor::fromRgbF(0.62, 0.62, 0.62)},
        {"codeAccent", Theme::codeAccent, QColor("#0E7AFE"), QColor("#0A5FCC")},
        {"mergedBadgeBackground", Theme::mergedBadgeBackground, QColor("#3B3020"), QColor("#FFF5EB")},
    };
    return tokens;
}

TEST_F(ThemeTest, AppearanceDependentTokensAnswerForTheAppearanceInUse)
{
    for (const DynamicToken& token : dynamicTokens()) {
        SCOPED_TRACE(token.name);
        Theme::apply(Appearance::dark);
        // Comparing rgba() checks 8 bits per channel, alpha included. QColor's own comparison also
        // looks at the finer stored components, which can differ between a colour made from
        // fractions and one made from hex. An alpha of 0.15, for example, is compared as 38 of
        // 255.
        EXPECT_EQ(token.get().rgba(), token.dark.rgba());
        Theme::apply(Appearance::light);
        EXPECT_EQ(token.get().rgba(), token.light.rgba());
    }
}

TEST_F(ThemeTest, FixedColoursStayInEveryAppearance)
{
    const std::vector<std::pair<QColor (*)(), QColor>> fixed = {
        {Theme::accent, QColor("#0E7AFE")},  {Theme::danger, QColor("#EB5757")},
        {Theme::success, QColor("#4CB782")}, {Theme::warning, QColor("#F2C94C")},
        {Theme::orange, QColor("#F2994A")},  {Theme::mergedAccent, QColor("#F2994A")},
    };
    // Each mode is applied once and the whole list read under it, so a fixed colour that began to
    // depend on the appearance would fail in at least one pass.
    for (Appearance mode : {Appearance::dark, Appearance::light}) {
        Theme::apply(mode);
        for (const auto& [get, expected] : fixed)
            EXPECT_EQ(get(), expected) << rawValue(mode).toStdString() << " " << expected.name().toStdString();
    }
}

TEST_F(ThemeTest, ApplyingAnAppearanceRecoloursOpenWindows)
{
    // Shown before the appearance changes and given no palette of its own, so its colours can only
    // come from the application's palette reaching a window that is already open.
    QWidget open;
    open.show();

    Theme::apply(Appearance::dark);
    QCoreApplication::processEvents(); // widgets take the new palette on a posted event
    EXPECT_TRUE(Theme::isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#1E1E1E"));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), Theme::accent());
    EXPECT_EQ(open.palette().color(QPalette::Window), QColor("#1E1E1E"));
    EXPECT_EQ(open.palette().color(QPalette::Text), QColor(Qt::white));

    Theme::apply(Appearance::light);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Theme::isDark());
    EXPECT_EQ(open.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(open.palette().color(QPalette::Text), QColor("#1A1A1A"));
    // Disabled text has its own colour group. Setting the text colour for all groups alone would
    // leave it as dark as enabled text.
    EXPECT_EQ(open.palette().color(QPalette::Disabled, QPalette::Text), QColor("#8E8E93"));
}

TEST_F(ThemeTest, SystemAppearanceHandsTheWindowsBackToTheDesktopPalette)
{
    Theme::apply(Appearance::system);
    // The desktop's colour is recorded rather than written down, since it depends on where the
    // test runs. The later comparison then shows that going through dark left nothing behind.
    const QColor desktopWindow = QApplication::palette().color(QPalette::Window);

    Theme::apply(Appearance::dark);
    Theme::apply(Appearance::system);
    EXPECT_EQ(Theme::appearance(), Appearance::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
    EXPECT_EQ(Theme::isDark(), Theme::paletteIsDark(QApplication::palette()));
}

TEST_F(ThemeTest, SystemAppearanceFollowsTheDesktopPaletteWhileRunning)
{
    Theme::apply(Appearance::system);
    // The rest needs a light start: were the desktop already dark, the palette set below would
    // change nothing and no signal would come.
    ASSERT_FALSE(Theme::isDark()) << "the headless desktop palette is light";
    QSignalSpy changed(&Theme::shared(), &Theme::appearanceChanged);

    // The desktop turns dark: its palette reaches the application.
    QPalette desktopDark;
    desktopDark.setColor(QPalette::Window, QColor(40, 40, 40));
    desktopDark.setColor(QPalette::WindowText, Qt::white);
    // Setting the application palette plays the desktop's part here. Theme is not told directly
    // and has to notice the change by itself.
    QApplication::setPalette(desktopDark);
    EXPECT_TRUE(Theme::isDark());
    ASSERT_EQ(changed.count(), 1);
    // The signal's argument is the new state, true for dark.
    EXPECT_TRUE(changed.at(0).at(0).toBool());

    // With a fixed appearance the desktop no longer decides.
    Theme::apply(Appearance::light);
    // The same dark palette arrives again, but now the fixed light mode has to win over it.
    QApplication::setPalette(desktopDark);
    EXPECT_FALSE(Theme::isDark());
}

TEST_F(ThemeTest, SignalsOnlyWhenTheEffectiveAppearanceChanges)
{
    Theme::apply(Appearance::light);
    // The spy starts after the light mode is in place, so that first change is not counted.
    QSignalSpy changed(&Theme::shared(), &Theme::appearanceChanged);

    Theme::apply(Appearance::dark);
    Theme::apply(Appearance::dark);
    // The second dark call repeats the state in use and must stay silent, so two calls give one
    // signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());

    Theme::apply(Appearance::system); // light headless desktop
    // System mode resolves to the light desktop here, so the effective appearance goes from dark
    // to light and a second signal carries false.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.at(1).at(0).toBool());

    Theme::apply(Appearance::light); // same appearance, other mode
    EXPECT_EQ(changed.count(), 2);
}

// Checks each text style against its design size in logical pixels, while the fonts themselves are
// sized in points. The size is a qreal because one of them, 11.5, is not whole.
TEST(ThemeTypography, SizesAndWeightsInTheApplicationFont)
{
    struct Case {
        const char* name;
        QFont font;
        qreal designSize;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"header", Theme::Typography::header(), 14, QFont::DemiBold},
        {"body", Theme::Typography::body(), 13, QFont::Normal},
        {"caption", Theme::Typography::caption(), 11, QFont::Normal},
        {"metadata", Theme::Typography::metadata(), 10, QFont::Normal},
        {"badge", Theme::Typography::badge(), 11, QFont::DemiBold},
        {"settingsLabel", Theme::Typography::settingsLabel(), 12, QFont::Normal},
        {"settingsDescription", Theme::Typography::settingsDescription(), 11.5, QFont::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.family(), QApplication::font().family());
        // Design sizes are logical pixels at the screen's DPI.
        const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        // A point is 1/72 inch, so points times DPI over 72 gives pixels: at 96 DPI a 13-pixel
        // style is 9.75 points, and 9.75 * 96 / 72 is 13 again. The tolerance absorbs rounding in
        // the stored point size.
        EXPECT_NEAR(c.font.pointSizeF() * dpi / 72.0, c.designSize, 0.01);
        EXPECT_EQ(c.font.weight(), c.weight);
    }
}

TEST(ThemeTypography, MonospacedTextIsSizedInTheSameUnitAsTheRest)
{
    const QFont code = Theme::monospace(12);
    // QFontInfo describes the font that was actually matched, not the one requested, so a fallback
    // to a proportional font shows up here.
    EXPECT_TRUE(QFontInfo(code).fixedPitch());
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    EXPECT_NEAR(code.pointSizeF() * dpi / 72.0, 12, 0.01);
    // What the screen draws: 12 of code no taller than 13 of body text.
    EXPECT_LT(QFontInfo(code).pixelSize(), QFontInfo(Theme::Typography::body()).pixelSize());
    EXPECT_EQ(QFontInfo(Theme::monospace(10)).pixelSize(), 10);
}

} // namespace

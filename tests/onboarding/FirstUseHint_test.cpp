// The first-use hint: where it goes (under the tray icon, above it when the
// icon sits low, the corner without one, always on screen), when it goes
// away by itself on the injected clock, and that only its close button
// stops it for good.
#include "onboarding/FirstUseHintCard.h"
#include "onboarding/FirstUseHintWindow.h"
#include "onboarding/HintPlacement.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "ui/FloatingCardWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QSize kHint(300, 50);

struct PlacementCase {
    const char* name;
    std::optional<QRect> anchor;
    QRect available;
    QPoint expected;
};

class HintPlacementCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HintPlacementCases, StaysOnScreenNextToTheIcon)
{
    const PlacementCase& c = GetParam();
    const QPoint at = HintPlacement::topLeft(c.anchor, kScreen, c.available, kHint);
    EXPECT_EQ(at, c.expected) << c.name;
    EXPECT_TRUE(c.available.contains(QRect(at, kHint))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    All, HintPlacementCases,
    ::testing::Values(
        // Centred under an icon in the middle of a top panel, 6 px below it.
        PlacementCase{"under", QRect(900, 0, 24, 24), QRect(0, 28, 1920, 1052), QPoint(911 - 150, 24 + 6)},
        // An icon at the right edge: pulled back inside the screen.
        PlacementCase{"right edge", QRect(1896, 0, 24, 24), QRect(0, 28, 1920, 1052), QPoint(1920 - 300, 30)},
        // A bottom panel: above the icon, not off the screen's foot.
        PlacementCase{"bottom panel", QRect(1000, 1056, 24, 24), QRect(0, 0, 1920, 1052),
                      QPoint(1011 - 150, 1056 - 6 - 50)},
        // No icon known: the top-right corner of the free area.
        PlacementCase{"no icon", std::nullopt, QRect(0, 28, 1920, 1052), QPoint(1920 - 16 - 300, 28 + 8)},
        // An invalid geometry counts as none.
        PlacementCase{"empty icon", QRect(), QRect(0, 0, 1920, 1080), QPoint(1920 - 16 - 300, 8)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return "case" + std::to_string(info.index); });

class FirstUseHintTest : public ::testing::Test {
protected:
    std::unique_ptr<FirstUseHintWindow> make()
    {
        FirstUseHintWindow::Services s;
        s.defaults = &defaults;
        s.compositor = &compositor;
        s.clock = &clock;
        return std::make_unique<FirstUseHintWindow>(s);
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    FakeCompositorProbe compositor{false};
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)};
};

TEST_F(FirstUseHintTest, GoesAwayEightSecondsAfterTheLastShowingWithoutMarkingItSeen)
{
    auto hint = make();
    hint->show(QRect(900, 0, 24, 24));
    ASSERT_TRUE(hint->isShown());
    clock.advance(5000);
    hint->show(QRect(900, 0, 24, 24)); // a second tap starts the 8 s again
    clock.advance(7900);
    hint->checkDeadline();
    EXPECT_TRUE(hint->isShown()) << "the first showing's time does not count";
    clock.advance(100);
    hint->checkDeadline();
    EXPECT_FALSE(hint->isShown());
    EXPECT_FALSE(hint->dismissAt().has_value());
    EXPECT_FALSE(defaults.contains(QStringLiteral("hasSeenHoldCmdVHint")));
}

TEST_F(FirstUseHintTest, TheCloseButtonMarksItSeenAndHidesIt)
{
    auto hint = make();
    hint->show(std::nullopt);
    ASSERT_TRUE(hint->isShown());
    hint->card()->closeButton()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);
    EXPECT_FALSE(hint->isShown());
}

TEST_F(FirstUseHintTest, DismissIsHarmlessWhenHiddenAndLeavesNoDeadline)
{
    auto hint = make();
    hint->dismiss();
    EXPECT_FALSE(hint->isShown());
    hint->show(std::nullopt);
    hint->dismiss();
    hint->dismiss();
    EXPECT_FALSE(hint->isShown());
    EXPECT_FALSE(hint->dismissAt().has_value());
}

TEST_F(FirstUseHintTest, TheCardSitsUnderTheIconInsideTheScreen)
{
    auto hint = make();
    hint->show(QRect(1896, 0, 24, 24));
    const auto card = [&] { return hint->window()->cardGeometry().translated(hint->window()->pos()); };
    // It slides the last few pixels into place.
    QTRY_COMPARE_WITH_TIMEOUT(card().top(), 24 + HintPlacement::gap, 30000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(card())) << card().x() << "," << card().y();
}

} // namespace

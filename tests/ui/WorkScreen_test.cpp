// Which screen the user works on, as rectangle arithmetic: the screen that
// holds most of a window, and a frame centred wholly on an area.
#include "ui/WorkScreen.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Both tests pass in plain rectangles that share one desktop coordinate space instead of asking
// for real screens: holding answers with an index into the list, or -1, and centred with a frame
// of unchanged size.
TEST(WorkScreenHolding, TheScreenHoldingMostOfTheWindow)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
    EXPECT_EQ(WorkScreen::holding(screens, QRect(10, 10, 100, 100)), 0);
    EXPECT_EQ(WorkScreen::holding(screens, QRect(3000, 900, 100, 100)), 1) << "below the first screen's bottom";
    // 120 of its 400 columns lie left of x = 1920 and 280 right of it; 100 further left, the split
    // is 220 to 180.
    EXPECT_EQ(WorkScreen::holding(screens, QRect(1800, 0, 400, 300)), 1) << "more of it on the second";
    EXPECT_EQ(WorkScreen::holding(screens, QRect(1700, 0, 400, 300)), 0);
    EXPECT_EQ(WorkScreen::holding(screens, QRect(0, 1200, 100, 100)), -1) << "on no screen";
    EXPECT_EQ(WorkScreen::holding(screens, QRect()), -1);
}

TEST(WorkScreenCentred, AFrameLiesWhollyOnTheArea)
{
    const QRect right(1920, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect frame;
        QRect expected;
    };
    // Centring gives x = 1920 + (1920 - 600) / 2 = 2580 and y = (1080 - 620) / 2 = 230; a height
    // of 1400 would give y = -160, so the top is held at 0.
    const Case cases[] = {
        {"remembered on the other screen", QRect(100, 100, 600, 620), QRect(2580, 230, 600, 620)},
        {"as large as the area", QRect(0, 0, 1920, 1080), right},
        {"taller than the area: its top stays on it", QRect(0, 0, 600, 1400), QRect(2580, 0, 600, 1400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkScreen::centred(c.frame, right), c.expected) << c.what;
}

} // namespace

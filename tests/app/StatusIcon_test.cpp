// The tray icon's warning badge and tooltip.
#include "app/StatusIcon.h"
#include "ui/Theme.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Renders the tray icon with and without its warning, finds the badge by its colour, and checks
// the tooltip texts. A pixel counts as badge when it is nearly opaque and its red, green and blue
// each lie less than 12 from the theme's orange, which leaves out the fainter pixels of smoothed
// edges.
bool isBadgeOrange(const QColor& c)
{
    const QColor o = Theme::orange();
    return c.alpha() > 200 && std::abs(c.red() - o.red()) < 12 && std::abs(c.green() - o.green()) < 12
           && std::abs(c.blue() - o.blue()) < 12;
}

// Both bounds are included, because QRect's bottom() and right() name the last row and column
// inside it. The area must lie within the image.
int orangePixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += isBadgeOrange(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

TEST(StatusIcon, WarningTriangleSitsTopLeftAtEveryTraySize)
{
    const QIcon plain = StatusIcon::icon(false);
    const QIcon blocked = StatusIcon::icon(true);
    ASSERT_FALSE(plain.isNull());
    for (const int size : {16, 22, 24, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage badged = blocked.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage bare = plain.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(badged.size(), QSize(size, size));
        // A triangle fills at most half of its square, so the check below asks for more than a
        // quarter.
        const int badge = qRound(size * StatusIcon::badgeShare);
        // Orange in the corner, and only there: the rest is the icon as it was.
        EXPECT_GT(orangePixels(badged, QRect(0, 0, badge, badge)), badge * badge / 4);
        // This strip and the one below it overlap, and together cover everything outside the
        // corner square.
        EXPECT_EQ(orangePixels(badged, QRect(badge, 0, size - badge, size)), 0);
        EXPECT_EQ(orangePixels(badged, QRect(0, badge, size, size - badge)), 0);
        EXPECT_EQ(badged.pixelColor(size - 1, size - 1), bare.pixelColor(size - 1, size - 1));
        EXPECT_EQ(orangePixels(bare, bare.rect()), 0);
    }
}

TEST(StatusIcon, ToolTipTellsWhatToDo)
{
    // Quitting the app is advised only when its name is known.
    EXPECT_EQ(StatusIcon::toolTip(false, std::nullopt), QStringLiteral("Quorvane"));
    EXPECT_EQ(StatusIcon::toolTip(true, std::nullopt),
              QStringLiteral("Keyboard input is blocked by another app \u2014 lock and unlock your screen to clear it"));
    EXPECT_EQ(StatusIcon::toolTip(true, QStringLiteral("Vault")),
              QStringLiteral("Keyboard input is blocked by Vault \u2014 quit it, or lock and unlock your screen"));
}

} // namespace

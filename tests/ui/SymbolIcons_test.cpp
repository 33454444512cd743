// Symbols come from our resources by name, in the colour asked for.
#include "ui/SymbolIcons.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Covers the whole path from name to pixels: the name is known, an icon exists, and the pixmap has
// the right size, ratio and colour. The asserts on the name and on the null pixmap come first,
// because the pixel loop says nothing about an empty image.
TEST(SymbolIcons, KnownSymbolIsDrawnInTheOneColourAsked)
{
    ASSERT_TRUE(SymbolIcons::contains(QStringLiteral("checkmark")));
    EXPECT_FALSE(SymbolIcons::icon(QStringLiteral("checkmark")).isNull());

    const QColor tint(76, 183, 130);
    const QPixmap pixmap = SymbolIcons::pixmap(QStringLiteral("checkmark"), QSize(16, 16), tint, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    // The size passed in is logical: 16 by 16 at a ratio of 2.0 makes 32 by 32 device pixels.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);

    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only fully opaque pixels are compared with the tint. Antialiased edges have partial
            // alpha, and their colour may be rounded on the way through a premultiplied format.
            if (qAlpha(p) == 255) {
                ++opaque;
                ASSERT_EQ(QColor(p), tint) << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 20) << "the stroke is drawn";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "on a transparent ground";
}

TEST(SymbolIcons, TheSignOnAFilledDiscStaysAHoleInAnyColour)
{
    // Points in 16-pixel units: one on the sign, one on the filled part.
    struct Case {
        const char* name;
        QPoint sign;
        QPoint filled;
    };
    const Case cases[] = {
        {"plus.circle.fill", {8, 5}, {4, 4}},
        {"minus.circle.fill", {6, 8}, {8, 4}},
        {"externaldrive.fill", {11, 12}, {5, 12}},
    };
    for (const Case& c : cases) {
        for (const QColor& tint : {QColor(142, 142, 147), QColor(Qt::white), QColor(14, 122, 254)}) {
            SCOPED_TRACE(std::string(c.name) + " in " + tint.name().toStdString());
            const QImage image = SymbolIcons::pixmap(QString::fromLatin1(c.name), QSize(64, 64), tint)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            // The 64-pixel image has 4 pixels per unit, and adding 2 lands in the middle of that
            // unit: the plus sign's {8, 5} is read at (34, 22), away from the blended edges.
            EXPECT_EQ(qAlpha(image.pixel(c.sign * 4 + QPoint(2, 2))), 0) << "the sign is painted over";
            const QRgb filled = image.pixel(c.filled * 4 + QPoint(2, 2));
            EXPECT_EQ(qAlpha(filled), 255);
            EXPECT_EQ(QColor(filled), tint);
        }
    }
}

TEST(SymbolIcons, UnknownOrMalformedNamesGiveNothing)
{
    // Near misses matter as much as unknown names: an empty name, directory parts, a resource
    // prefix, a capital letter and a doubled dot before a suffix must all fail in path, icon and
    // pixmap alike.
    const char* names[] = {"no.such.symbol", "", "../icons/checkmark", "checkmark/", ":/icons/checkmark",
                           "Checkmark", "checkmark..svg"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString n = QString::fromUtf8(name);
        EXPECT_TRUE(SymbolIcons::path(n).isEmpty());
        EXPECT_TRUE(SymbolIcons::icon(n).isNull());
        EXPECT_TRUE(SymbolIcons::pixmap(n, QSize(16, 16), Qt::black).isNull());
    }
}

} // namespace

/*
 * Checks how a point in a view is turned into the colour of a picture's pixel. The sampler is made
 * from an image, fits it into the view above a strip at the bottom, and answers only for points on
 * the picture. The tests cover several byte layouts, translucent pixels, dense bitmaps, the edges
 * of the fitted rectangle, and pictures or views with no room for an answer.
 */
#include "picker/actions/ColorSampler.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Left half #1A2B3C, right half #FFAA00, drawn in the given byte layout.
QImage twoColours(QImage::Format format, QSize size = {100, 50})
{
    // The drawing is done in RGB32 and converted afterwards, because QPainter cannot paint on an
    // indexed image.
    QImage rgb(size, QImage::Format_RGB32);
    rgb.fill(QColor(0xFF, 0xAA, 0x00));
    QPainter(&rgb).fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(0x1A, 0x2B, 0x3C));
    return rgb.convertToFormat(format);
}

const QSizeF kView(600, 500);

} // namespace

TEST(ColorSampler, EveryByteLayoutGivesTheColourThePictureShows)
{
    const QList<std::pair<const char*, QImage::Format>> formats = {
        {"RGB32", QImage::Format_RGB32},
        {"ARGB32", QImage::Format_ARGB32},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
        {"RGBA8888", QImage::Format_RGBA8888},
        {"RGB888", QImage::Format_RGB888},
        {"indexed", QImage::Format_Indexed8},
    };
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        const QImage image = twoColours(format);
        // Makes sure that the conversion gave the layout under test and not a substitute.
        ASSERT_EQ(image.format(), format);
        const auto sampler = ColorSampler::make(image);
        ASSERT_TRUE(sampler);
        const QRectF rect = sampler->imageRect(kView);
        const auto left = sampler->colorAt(rect.center() - QPointF(rect.width() / 4, 0), kView);
        const auto right = sampler->colorAt(rect.center() + QPointF(rect.width() / 4, 0), kView);
        ASSERT_TRUE(left && right);
        EXPECT_EQ(ColorSampler::toHex(*left), QStringLiteral("#1A2B3C"));
        EXPECT_EQ(ColorSampler::toHex(*right), QStringLiteral("#FFAA00"));
    }
}

TEST(ColorSampler, TranslucentPixelsGiveTheirOwnColourOpaque)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // Alpha 0x40 is 64 of 255. Red 26 is stored premultiplied as about 7, and dividing the alpha
    // out again gives about 28, hence the tolerance of 2. Without that division the result would
    // be 7.
    image.fill(QColor(0x1A, 0x2B, 0x3C, 0x40));
    const auto sampler = ColorSampler::make(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    ASSERT_TRUE(sampler);
    const auto colour = sampler->colorAt(sampler->imageRect(kView).center(), kView);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->alpha(), 255);
    // Premultiplying rounds a little; the colour must not come out darkened.
    EXPECT_NEAR(colour->red(), 0x1A, 2);
    EXPECT_NEAR(colour->green(), 0x2B, 2);
    EXPECT_NEAR(colour->blue(), 0x3C, 2);
}

TEST(ColorSampler, PictureIsFittedAboveTheStripAndOnlyItsPixelsAnswer)
{
    const auto sampler = ColorSampler::make(twoColours(QImage::Format_RGB32));
    ASSERT_TRUE(sampler);
    // 100 x 50 in a 600 x 500 view: enlarged to the full width, centred in
    // the 456 points above the strip.
    EXPECT_EQ(sampler->imageRect(kView), QRectF(0, 78, 600, 300));
    EXPECT_FALSE(sampler->colorAt(QPointF(300, 40), kView)) << "the band above the picture";
    // The picture ends at 78 + 300 = 378, so 390 lies between it and the strip, which starts at
    // 456.
    EXPECT_FALSE(sampler->colorAt(QPointF(300, 390), kView)) << "the band below it";
    EXPECT_FALSE(sampler->colorAt(QPointF(300, 480), kView)) << "the strip";
    EXPECT_TRUE(sampler->colorAt(QPointF(0, 78), kView)) << "the first pixel";
    // The left and top edges belong to the picture but the right one does not: x = 600 would be
    // column 100, and the last column is 99.
    EXPECT_FALSE(sampler->colorAt(QPointF(600, 200), kView)) << "just past the right edge";
}

TEST(ColorSampler, DenserBitmapIsSampledInItsOwnPixels)
{
    // 4 x 2 points drawn with two pixels per point: the pointer over the
    // third point column lies over pixel columns 4 and 5.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 4; ++y)
        image.setPixel(4, y, qRgb(0xFF, 0xFF, 0xFF));
    image.setDevicePixelRatio(2.0);
    const auto sampler = ColorSampler::make(image);
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->pointSize(), QSizeF(4, 2));
    const QRectF rect = sampler->imageRect(kView);
    const qreal pointWidth = rect.width() / 4;
    // 2.2 points are 4.4 pixels, which is the white column 4; 2.7 points are 5.4 pixels, which is
    // the black column 5. Sampling by whole points could not tell them apart.
    EXPECT_EQ(ColorSampler::toHex(*sampler->colorAt({rect.left() + 2.2 * pointWidth, rect.center().y()}, kView)),
              QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ColorSampler::toHex(*sampler->colorAt({rect.left() + 2.7 * pointWidth, rect.center().y()}, kView)),
              QStringLiteral("#000000"));
}

TEST(ColorSampler, PictureWithoutPixelsIsRefused)
{
    EXPECT_FALSE(ColorSampler::make(QImage()));
    EXPECT_FALSE(ColorSampler::make(QImage(0, 10, QImage::Format_RGB32)));
    EXPECT_FALSE(ColorSampler::make(QImage(10, 0, QImage::Format_ARGB32)));
    const auto sampler = ColorSampler::make(twoColours(QImage::Format_RGB32));
    // The view is 30 high and the strip alone needs 44, so no area is left for the picture.
    EXPECT_FALSE(sampler->colorAt({10, 10}, QSizeF(600, 30))) << "a view with no room above the strip";
}

// The pill's fill and hairline stay inside the content's frame; the border
// lies over the content; the separator is half a pixel.
#include "ui/GlassPill.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// At twice the density a half-pixel line covers exactly one device row.
constexpr qreal dpr = 2.0;

// The size is in logical units and the image holds twice as many pixels each way:
// canvas(QSize(100, 44)) is 200 by 88. A painter on it works in logical units, while pixel() reads
// device pixels, so the tests multiply by dpr before they look.
QImage canvas(QSize logical)
{
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds uninitialised memory. Once it is cleared, an alpha of 0 proves that
    // nothing was painted there.
    image.fill(Qt::transparent);
    return image;
}

::testing::AssertionResult near(QRgb actual, const QColor& expected)
{
    // Each colour channel may be off by 2, which leaves room for rounding in the blending. Alpha
    // must be exactly 255, so a translucent pixel fails whatever its colour.
    const int tolerance = 2;
    if (qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
        && qAbs(qBlue(actual) - expected.blue()) <= tolerance && qAlpha(actual) == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QColor::fromRgba(actual).name(QColor::HexArgb).toStdString()
                                         << " is not " << expected.name().toStdString();
}

class GlassTest : public ::testing::TestWithParam<Appearance> {
protected:
    // The appearance is shared by the whole program, so each test sets its own and TearDown puts
    // the system's back for the next.
    void SetUp() override { Theme::apply(GetParam()); }
    void TearDown() override { Theme::apply(Appearance::system); }
};

TEST_P(GlassTest, PillFillsTheCapsuleAndDrawsItsBorderInsideTheEdge)
{
    // In device pixels the frame covers columns 20 to 179 and rows 20 to 67.
    const QRectF frame(10, 10, 80, 24);
    QImage image = canvas(QSize(100, 44));
    {
        // The inner scope ends the painter before any pixel is read.
        QPainter painter(&image);
        GlassPill::paintBackground(painter, frame);
        GlassPill::paintBorder(painter, frame);
    }
    const QColor fill = Theme::glassBadgeFill();
    const QColor stroke = Theme::glassSeparator();
    const int midX = 50 * dpr;
    const int top = 10 * dpr;
    // The last row inside the frame: (10 + 24) * 2 - 1 = 67, so row 68 must stay empty.
    const int bottom = (10 + 24) * dpr - 1;
    const int left = 10 * dpr;

    EXPECT_EQ(qAlpha(image.pixel(midX, top - 1)), 0) << "nothing above the frame";
    EXPECT_EQ(qAlpha(image.pixel(midX, bottom + 1)), 0) << "nothing below the frame";
    EXPECT_EQ(qAlpha(image.pixel(left - 1, 22 * dpr)), 0) << "nothing left of the frame";
    EXPECT_EQ(qAlpha(image.pixel(left, top)), 0) << "the corner is rounded off";

    EXPECT_TRUE(near(image.pixel(midX, top), stroke)) << "hairline on the top edge";
    EXPECT_TRUE(near(image.pixel(midX, bottom), stroke)) << "hairline on the bottom edge";
    EXPECT_TRUE(near(image.pixel(midX, top + 1), fill)) << "one device pixel thin";
    EXPECT_TRUE(near(image.pixel(midX, 22 * dpr), fill)) << "fill inside";
    // A capsule: its round end reaches the frame's edge at mid height.
    EXPECT_GT(qAlpha(image.pixel(left, 22 * dpr)), 200);
}

TEST_P(GlassTest, SeparatorIsAHalfPixelRuleAcrossTheWidth)
{
    QImage image = canvas(QSize(40, 4));
    {
        QPainter painter(&image);
        GlassSeparator::paint(painter, 0, 1, 40);
    }
    // Logical y 1 is device row 2, and half a pixel fills that row alone. The columns are the
    // first, a middle one and the last of 80.
    for (int x : {0, 40, 79}) {
        EXPECT_EQ(qAlpha(image.pixel(x, 1)), 0);
        EXPECT_TRUE(near(image.pixel(x, 2), Theme::glassSeparator()));
        EXPECT_EQ(qAlpha(image.pixel(x, 3)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, GlassTest, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return rawValue(info.param).toStdString(); });

TEST(GlassPillWidget, TakesItsContentsSizeAndDrawsTheBorderOverIt)
{
    Theme::apply(Appearance::light);
    auto* content = new QLabel(QStringLiteral("Code"));
    content->setContentsMargins(8, 3, 8, 3);
    content->setAutoFillBackground(true);
    QPalette red = content->palette();
    // Pure red has no green, so green found at the edge can only come from the border.
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    const QSize contentSize = content->sizeHint();

    GlassPill pill(content);
    EXPECT_EQ(pill.sizeHint(), contentSize) << "the pill adds no margins";
    pill.resize(pill.sizeHint());
    pill.show();

    const QImage image = pill.grab().toImage();
    const int midX = image.width() / 2;
    const QRgb centre = image.pixel(midX, image.height() / 2 + 1);
    EXPECT_EQ(qGreen(centre), 0) << "the content shows inside";
    // The opaque content reaches the edge; the half-pixel border lies over it.
    const QRgb edge = image.pixel(midX, 0);
    EXPECT_GT(qGreen(edge), 60) << QColor::fromRgba(edge).name().toStdString();
    EXPECT_GT(qRed(edge), qGreen(edge)) << "blended with the content beneath";
    // A plain TEST has no fixture to restore the appearance.
    Theme::apply(Appearance::system);
}

} // namespace

// Laying out a styled preview: line limit, the cut with its ellipsis, and
// the rounded shapes behind code.
#include "ui/Theme.h"
#include "picker/rows/InlinePreview.h"
#include "ui/RowStyle.h"
#include "picker/rows/StyledTextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Drawn a little in from the corner of a white ground: the shapes may
// reach past the text.
const QPointF kOrigin(6, 4);

// The image is 12 by 8 pixels larger than asked, which leaves kOrigin's 6 and 4 on each side, so a
// shape that reaches past the text is still caught. It must be filled first, as a new QImage holds
// undefined pixels.
QImage render(const StyledTextLayout& layout, QSize size)
{
    QImage image(size + QSize(12, 8), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paint(painter, kOrigin);
    return image;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

// Measures with the code font the rows use, so expected widths follow whatever font the machine
// provides instead of fixed numbers.
qreal codeAdvance(const QString& code)
{
    return QFontMetricsF(RowStyle::font(FontRole::code)).horizontalAdvance(code);
}

TEST(StyledTextLayout, ShortTextShowsWholeWithoutCut)
{
    StyledTextLayout layout(InlinePreview::build("one line"), 2, 2);
    layout.layout(400);
    EXPECT_EQ(layout.shownLineCount(), 1);
    EXPECT_FALSE(layout.isTruncated());
    EXPECT_EQ(layout.shownText(), "one line");
}

TEST(StyledTextLayout, CutsTheLastAllowedLineWithAnEllipsis)
{
    // 27 characters repeated 20 times make 540, far more than two lines of 300 can hold.
    const QString words = QStringLiteral("lorem ipsum dolor sit amet ").repeated(20);
    StyledTextLayout layout(InlinePreview::build(words), 2, 2);
    layout.layout(300);
    EXPECT_EQ(layout.shownLineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
    EXPECT_TRUE(layout.shownText().endsWith(ellipsis));
    // The ellipsis must fit inside the width too, not be added past it.
    EXPECT_LE(layout.usedWidth(), 300);
}

TEST(StyledTextLayout, LineBreaksBreakLinesAndMoreLinesThanTheLimitAreCut)
{
    // A "\r\n" has to count as one break: taken as two, it would put an empty line after "a" and
    // push "b" out. The limit of two lines drops "c", and the ellipsis follows "b" although that
    // line has plenty of room.
    for (const QString& breakText : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        StyledTextLayout layout(InlinePreview::build(QStringList{"a", "b", "c"}.join(breakText)), 2, 2);
        layout.layout(400);
        EXPECT_EQ(layout.shownText(), "a\nb" + ellipsis) << breakText.size();
    }
}

TEST(StyledTextLayout, CodeShapesGrowAroundTheirGlyphsAndStopBeforeTheEllipsis)
{
    StyledTextLayout layout(InlinePreview::build("Run `make` now"), 1, 2);
    layout.layout(400);
    const QList<QRectF> shapes = layout.backgroundRects();
    // Stops the test here if the count is wrong, because the next lines index the list.
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_GT(shapes[0].left(), 0);
    EXPECT_GT(shapes[0].width(), 2 * StyledTextLayout::growX);

    // A code span longer than the line: its shape ends where the cut is.
    StyledTextLayout cut(InlinePreview::build("x `" + QString(300, 'c') + "`"), 1, 2);
    // The 300 letters have no space to wrap at, so the cut falls inside the code span.
    cut.layout(200);
    ASSERT_TRUE(cut.isTruncated());
    const QList<QRectF> cutShapes = cut.backgroundRects();
    ASSERT_EQ(cutShapes.size(), 1);
    // A shape may pass its glyphs by growX, hence the allowance beyond the width of 200.
    EXPECT_LE(cutShapes[0].right(), 200 + StyledTextLayout::growX);
}

TEST(StyledTextLayout, ACodePillIsItsGlyphsAndASmallMarginNeverAWholeCharacterMore)
{
    StyledTextLayout layout(InlinePreview::build("call `render()` here"), 1, 2);
    layout.layout(400);
    const QList<QRectF> shapes = layout.backgroundRects();
    ASSERT_EQ(shapes.size(), 1);
    // The two parts differ: padX is room reserved in the line, while growX is only drawn outwards.
    // The pill's width therefore includes both on each side, but the line's used width below
    // counts padX alone.
    const qreal margin = StyledTextLayout::padX + StyledTextLayout::growX;
    EXPECT_NEAR(shapes[0].width(), codeAdvance("render()") + 2 * margin, 1.0);
    // Catches a pill that swallows the space after the code, which the tolerance above might not
    // show with a very narrow font.
    EXPECT_LT(shapes[0].width(), codeAdvance("render() ")) << "narrower than the code and one more character";
    EXPECT_GT(shapes[0].left(), 10) << "the pill starts after the plain words";

    // The plain words keep their distance: the line is the words, the code
    // and the room on both sides of it, nothing more.
    const QFontMetricsF body(RowStyle::font(FontRole::body));
    EXPECT_NEAR(layout.usedWidth(),
                body.horizontalAdvance("call ") + codeAdvance("render()") + body.horizontalAdvance(" here")
                    + 2 * StyledTextLayout::padX,
                1.0);

    const QImage image = render(layout, QSize(400, 30));
    // Shapes are in the layout's own coordinates, so they are moved by the same origin the painter
    // used before pixels are read.
    const QRectF shape = shapes[0].translated(kOrigin);
    // Inside the pill, left of the first glyph: the tinted ground; just
    // outside it, nothing.
    const QRgb inside = image.pixel(int(shape.left()) + 2, int(shape.center().y()));
    // Two pixels in from the left edge, at half height, is still the margin before the first
    // glyph.
    EXPECT_FALSE(isWhite(inside));
    EXPECT_GT(qBlue(inside), qRed(inside) + 10) << "tinted blue, not text";
    EXPECT_TRUE(isWhite(image.pixel(int(shape.left()) - 2, int(shape.center().y()))));
}

TEST(StyledTextLayout, ALineThatOpensWithCodeKeepsItsPillInsideTheBox)
{
    for (const char* text : {"`make` first", "see `alpha beta gamma delta epsilon`"}) {
        StyledTextLayout layout(InlinePreview::build(text), 3, 2);
        // The two texts put code at a line's start in different ways: the first opens with it, and
        // the second is narrow enough at 150 to wrap within its code span. In both, the growth to
        // the left must not go below 0.
        layout.layout(text[0] == '`' ? 400 : 150);
        for (const QRectF& shape : layout.backgroundRects())
            EXPECT_GE(shape.left(), 0) << text;
    }
}

TEST(StyledTextLayout, TextWithoutCodeDrawsNoShape)
{
    StyledTextLayout layout(InlinePreview::build("nothing to mark"), 2, 2);
    layout.layout(300);
    EXPECT_TRUE(layout.backgroundRects().isEmpty());
    const QImage image = render(layout, QSize(300, 40));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Checks all 312 by 48 pixels, margins included. The allowance of 40 leaves room for
            // slight colour at glyph edges, and the ASSERT ends the test at the first bad pixel
            // instead of reporting thousands.
            const QColor c(image.pixel(x, y));
            ASSERT_FALSE(c.blue() > c.red() + 40) << "no tinted pixel at " << x << "," << y;
        }
}

TEST(StyledTextLayout, AWrappedCodeSpanGetsAShapePerLine)
{
    // The whole text is code, so each shown line must carry exactly one shape, and the shapes come
    // in order from top to bottom.
    StyledTextLayout layout(InlinePreview::build("`" + QStringLiteral("alpha beta gamma delta ").repeated(4) + "`"), 3, 2);
    layout.layout(220);
    const QList<QRectF> shapes = layout.backgroundRects();
    EXPECT_EQ(shapes.size(), layout.shownLineCount());
    EXPECT_GE(shapes.size(), 2);
    EXPECT_LT(shapes[0].top(), shapes[1].top());
}

} // namespace

// Laying out a styled preview: line limit, the cut with its ellipsis, and
// the rounded shapes behind code.
#include "ui/Theme.h"
#include "picker/rows/InlinePreview.h"
#include "picker/rows/StyledTextLayout.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QString ellipsis = QStringLiteral("\u2026");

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
    const QString words = QStringLiteral("lorem ipsum dolor sit amet ").repeated(20);
    StyledTextLayout layout(InlinePreview::build(words), 2, 2);
    layout.layout(300);
    EXPECT_EQ(layout.shownLineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
    EXPECT_TRUE(layout.shownText().endsWith(ellipsis));
    EXPECT_LE(layout.usedWidth(), 300);
}

TEST(StyledTextLayout, LineBreaksBreakLinesAndMoreLinesThanTheLimitAreCut)
{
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
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_GT(shapes[0].left(), 0);
    EXPECT_GT(shapes[0].width(), 2 * StyledTextLayout::growX);

    // A code span longer than the line: its shape ends where the cut is.
    StyledTextLayout cut(InlinePreview::build("x `" + QString(300, 'c') + "`"), 1, 2);
    cut.layout(200);
    ASSERT_TRUE(cut.isTruncated());
    const QList<QRectF> cutShapes = cut.backgroundRects();
    ASSERT_EQ(cutShapes.size(), 1);
    EXPECT_LE(cutShapes[0].right(), 200 + StyledTextLayout::growX);
}

TEST(StyledTextLayout, AWrappedCodeSpanGetsAShapePerLine)
{
    StyledTextLayout layout(InlinePreview::build("`" + QStringLiteral("alpha beta gamma delta ").repeated(4) + "`"), 3, 2);
    layout.layout(220);
    const QList<QRectF> shapes = layout.backgroundRects();
    EXPECT_EQ(shapes.size(), layout.shownLineCount());
    EXPECT_GE(shapes.size(), 2);
    EXPECT_LT(shapes[0].top(), shapes[1].top());
}

} // namespace

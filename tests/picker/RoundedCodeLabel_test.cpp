// Two-line labels whose inline-code spans sit on rounded backgrounds: the
// backtick rule, the height they ask for, truncation, wrapping, and what
// lands in the pixels.
#include "picker/InlineCodeText.h"
#include "picker/RoundedCodeLabel.h"
#include "picker/RoundedCodeText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Span = InlineCodeText::Span;

// One parser case: the UTF-8 source, the text expected once the marking backticks are gone, and
// the code spans as {start, length}. Positions count UTF-16 units of the stripped text, not of the
// source, so "run `make` now" gives {4, 4}.
struct ParseCase {
    const char* source;
    const char* text;
    QList<Span> spans;
};

class InlineCodeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InlineCodeParse, BackticksAroundOneOrMoreCharactersMarkCode)
{
    const ParseCase& c = GetParam();
    const InlineCodeText parsed = InlineCodeText::parse(QString::fromUtf8(c.source));
    // Text and spans are checked together because the spans index into the stripped text; a
    // backtick wrongly kept or dropped would shift each later start.
    EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.codeSpans, c.spans);
}

// The edge cases pin the pairing rule. Adjacent spans stay separate, so "`a``b`" gives {0, 1} and
// {1, 1}. An empty pair marks nothing: in "``x`" the first backtick stays as text and the second
// opens the span, hence {1, 1}. A span may cross a newline, which counts towards its length (3 + 1
// + 5 = 9), and the emoji has length 2 because it is a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineCodeParse,
    ::testing::Values(ParseCase{"plain words", "plain words", {}},
                      ParseCase{"run `make` now", "run make now", {{4, 4}}},
                      ParseCase{"`a` and `bc`", "a and bc", {{0, 1}, {6, 2}}},
                      ParseCase{"`a``b`", "ab", {{0, 1}, {1, 1}}},
                      ParseCase{"an empty `` pair", "an empty `` pair", {}},
                      ParseCase{"one ` alone", "one ` alone", {}},
                      ParseCase{"``x`", "`x", {{1, 1}}},
                      ParseCase{"spans `two\nlines`", "spans two\nlines", {{6, 9}}},
                      ParseCase{"emoji `\xF0\x9F\x98\x80`", "emoji \xF0\x9F\x98\x80", {{6, 2}}}));

// Fonts in pixels, so the geometry does not depend on the screen.
RoundedCodeText::Style style(int pixels = 14)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    QFont code(QStringLiteral("DejaVu Sans Mono"));
    code.setPixelSize(pixels - 1);
    // At half opacity over white, red comes out near (14 + 255) / 2 = 134 while blue stays near
    // 254. The pixel checks below rely on that gap of about 120, so a change of colour or opacity
    // means revisiting their thresholds.
    QColor background(14, 122, 254);
    background.setAlphaF(0.5);
    return {font, code, Qt::black, QColor(14, 122, 254), background};
}

// Drawn a little in from the corner: the shapes reach past the text.
const QPointF kOrigin(4, 4);

QImage render(RoundedCodeText& text, QSize size)
{
    // Eight extra pixels each way leave a margin of 4 on every side once the text is painted at
    // kOrigin.
    QImage image(size + QSize(8, 8), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Layout comes before painting, and its result stays in the caller's object, so tests can ask
    // for backgrounds or line counts after rendering.
    text.layout(size.width());
    QPainter painter(&image);
    text.paint(painter, kOrigin);
    return image;
}

bool isWhite(QRgb pixel)
{
    // The slack of 5 per channel lets faint antialiasing pass as white.
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

TEST(RoundedCodeText, AsksForLinesOfSixteenWithTwoBetweenOrForItsFontWhenTaller)
{
    // Two lines of 16 and one gap of 2 make 34; a single line has no gap.
    EXPECT_EQ(RoundedCodeText::preferredHeight(style(10), 2), 34);
    EXPECT_EQ(RoundedCodeText::preferredHeight(style(10), 1), 16);
    const int pitch = RoundedCodeText::linePitch(style(24));
    EXPECT_GT(pitch, 16);
    EXPECT_EQ(RoundedCodeText::preferredHeight(style(24), 2), 2 * pitch + 2);
}

TEST(RoundedCodeText, ACodeSpanSitsOnOneRoundedShapeSlightlyLargerThanItsGlyphs)
{
    RoundedCodeText text(InlineCodeText::parse(QStringLiteral("call `render()` here")), style(), 2);
    const QImage image = render(text, QSize(400, 40));

    const QList<QRectF> shapes = text.codeBackgrounds();
    ASSERT_EQ(shapes.size(), 1);
    // The shapes are reported relative to the text's own origin, so they must be moved by kOrigin
    // before they can address pixels in the image.
    const QRectF shape = shapes.first().translated(kOrigin);
    EXPECT_GT(shape.left(), 10) << "the span starts after the plain words";
    // 2 beyond the glyphs left and right, 1 above and below the line.
    EXPECT_NEAR(shape.width(), QFontMetricsF(style().codeFont).horizontalAdvance(QStringLiteral("render()")) + 4, 1.0);
    EXPECT_GE(shape.height(), QFontMetricsF(style().codeFont).height() + 2);

    // Inside the shape, left of the first glyph: the background colour.
    const QRgb inside = image.pixel(int(shape.left()) + 2, int(shape.center().y()));
    EXPECT_FALSE(isWhite(inside));
    EXPECT_GT(qBlue(inside), qRed(inside) + 40) << "tinted blue, not text";
    // The very corner is cut round, and outside the shape there is nothing.
    EXPECT_TRUE(isWhite(image.pixel(int(shape.left()), int(shape.top()))));
    EXPECT_TRUE(isWhite(image.pixel(int(shape.left()) - 2, int(shape.center().y()))));
    // The code glyphs are drawn over the shape, in the code colour (darker
    // than the half-transparent shape, red below its 134).
    bool codeInk = false;
    // The inset keeps the shape's antialiased edge out of the search, and one matching pixel is
    // enough. Requiring high blue also rules out the black of ordinary text.
    for (int x = int(shape.left()) + 3; x < int(shape.right()) - 3 && !codeInk; ++x)
        for (int y = int(shape.top()) + 2; y < int(shape.bottom()) - 2; ++y)
            if (QColor(image.pixel(x, y)).blue() > 200 && QColor(image.pixel(x, y)).red() < 100)
                codeInk = true;
    EXPECT_TRUE(codeInk);
}

TEST(RoundedCodeText, TextWithoutCodeDrawsNoShape)
{
    RoundedCodeText text(InlineCodeText::parse(QStringLiteral("nothing to mark")), style(), 2);
    const QImage image = render(text, QSize(300, 40));
    EXPECT_TRUE(text.codeBackgrounds().isEmpty());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            // Black text on white blends to greys, whose blue and red stay close, so a gap above
            // 40 could only come from a shape. The fatal assertion stops at the first such pixel.
            ASSERT_FALSE(c.blue() > c.red() + 40) << "no tinted pixel at " << x << "," << y;
        }
}

TEST(RoundedCodeText, ASpanBrokenAcrossTwoLinesGetsTwoShapes)
{
    RoundedCodeText text(InlineCodeText::parse(QStringLiteral("see `alpha beta gamma delta`")), style(), 2);
    // Laying out is enough here: the shapes are available without painting.
    text.layout(150);
    ASSERT_EQ(text.shownLineCount(), 2);
    const QList<QRectF> shapes = text.codeBackgrounds();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_LT(shapes.at(0).bottom(), shapes.at(1).bottom());
}

TEST(RoundedCodeText, ALongTextShowsTwoLinesTheSecondCutWithAnEllipsis)
{
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen "
                                         "fourteen fifteen sixteen seventeen eighteen nineteen twenty");
    RoundedCodeText text(InlineCodeText::plain(words), style(), 2);
    text.layout(180);
    EXPECT_TRUE(text.isTruncated());
    EXPECT_EQ(text.shownLineCount(), 2);
    const QStringList lines = text.shownText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith(QChar(0x2026)));
    // Only the last shown line is altered by the cut; the first must still be an exact prefix of
    // the source.
    EXPECT_TRUE(words.startsWith(lines.at(0)));

    // Only two lines of ink: nothing under the second line.
    const QImage image = render(text, QSize(180, 80));
    // The first row that must be blank: the top margin, the full two-line height and 2 pixels of
    // slack. With lines of 16 that is 4 + 34 + 2 = 40.
    const int below = int(kOrigin.y()) + text.preferredHeight() + 2;
    for (int y = below; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(isWhite(image.pixel(x, y))) << x << "," << y;
}

TEST(RoundedCodeText, HardLineBreaksStartNewLines)
{
    RoundedCodeText text(InlineCodeText::plain(QStringLiteral("first\nsecond\nthird")), style(), 2);
    text.layout(300);
    // The ellipsis marks the dropped third line, although "second" itself fits easily within 300.
    EXPECT_EQ(text.shownText(), QStringLiteral("first\nsecond\u2026"));
}

TEST(RoundedCodeLabel, AsksForItsLineLimitsHeightAndRewrapsWhenNarrowed)
{
    RoundedCodeLabel label(2);
    label.setContent(InlineCodeText::parse(QStringLiteral("a `code` label that wraps when narrow")), style());
    // The height comes from the line limit, not from the lines in use, so the label asks for two
    // lines even where its text fits on one.
    EXPECT_EQ(label.sizeHint().height(), RoundedCodeText::preferredHeight(style(), 2));
    EXPECT_EQ(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    label.resize(600, label.sizeHint().height());
    // Grabbing delivers the pending resize and paints the label without showing it, so the line
    // count read next belongs to the new width.
    label.grab();
    EXPECT_EQ(label.text()->shownLineCount(), 1);
    label.resize(120, label.sizeHint().height());
    label.grab();
    EXPECT_EQ(label.text()->layoutWidth(), 120);
    EXPECT_EQ(label.text()->shownLineCount(), 2);
}

} // namespace

/*
 * Draws discs of known centre and radius on a plain ground, has them segmented, and checks the
 * mask against that geometry: single pixels inside and outside the discs, and the share of the
 * area kept. Pictures with nothing to find must give a status and no mask. Two of the tests run
 * all their cases through one segmenter, so a result must not depend on the picture segmented
 * before it.
 */
#include "platform/opencv/GrabCutSegmenter.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Disc {
    QPointF centre;
    qreal radius;
    QColor colour;
};

// Discs are painted in list order, a later one over an earlier one, with edges blended into the
// ground. A transparent ground needs a format with an alpha channel; the default RGB32 has none.
QImage picture(QSize size, const QColor& ground, const QList<Disc>& discs,
               QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Disc& d : discs) {
        painter.setBrush(d.colour);
        painter.drawEllipse(d.centre, d.radius, d.radius);
    }
    return image;
}

// Reads one byte per pixel, so the mask must be 8 bits deep, and x and y must lie inside it:
// nothing is checked here.
int at(const QImage& mask, int x, int y) { return mask.constScanLine(y)[x]; }

// The share of the mask that is subject.
double share(const QImage& mask)
{
    // Each comparison adds 0 or 1, so a pixel between black and white counts as subject from 128
    // up.
    qint64 kept = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            kept += at(mask, x, y) >= 128;
    // One side is widened before the product is taken, so the pixel count is worked out in 64
    // bits. The mask must not be empty, or this divides zero by zero.
    return double(kept) / (qint64(mask.width()) * mask.height());
}

} // namespace

TEST(GrabCutSegmenter, FindsADiscOnAPlainGroundAtThePicturesSize)
{
    struct Case {
        const char* name;
        QImage image;
        QPoint inside;
        // The disc's area over the picture's: for radius 90 in 400 x 300 that is 25447 / 120000,
        // about 0.21. As pi is a double, the division is not a whole-number one.
        double expectedShare;
    };
    const double pi = 3.14159265;
    const QList<Case> cases = {
        {"red on white", picture({400, 300}, Qt::white, {{{200, 150}, 90, Qt::red}}), {200, 150},
         pi * 90 * 90 / (400 * 300)},
        {"white on dark blue", picture({300, 300}, QColor(20, 30, 90), {{{150, 150}, 100, Qt::white}}), {150, 150},
         pi * 100 * 100 / (300 * 300)},
        // Larger than the work copy: the mask comes back at full size.
        {"full HD", picture({1920, 1080}, QColor(240, 240, 235), {{{960, 540}, 300, QColor(30, 120, 40)}}),
         {960, 540}, pi * 300 * 300 / (1920 * 1080)},
        {"transparent ground", picture({300, 200}, Qt::transparent, {{{150, 100}, 70, Qt::blue}},
                                       QImage::Format_ARGB32),
         {150, 100}, pi * 70 * 70 / (300 * 200)},
    };
    GrabCutSegmenter segmenter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForegroundMask result = segmenter.segment(c.image);
        // A failed ASSERT leaves the test, so the pixel reads below never run on a missing mask or
        // one of another size.
        ASSERT_EQ(result.status, ForegroundMask::Status::found) << result.error.toStdString();
        ASSERT_EQ(result.mask.size(), c.image.size());
        EXPECT_EQ(result.mask.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(at(result.mask, c.inside.x(), c.inside.y()), 255);
        // Besides the four corners, a point a tenth of the way in is checked, (39, 29) in the 400
        // x 300 picture, so that ground away from the border must be cleared too.
        const int w = c.image.width() - 1, h = c.image.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 10, h / 10)})
            EXPECT_EQ(at(result.mask, corner.x(), corner.y()), 0) << corner.x() << "," << corner.y();
        // The tolerance is in shares of the whole picture: 0.02 of 400 x 300 is 2400 pixels, which
        // leaves room for the blended edge.
        EXPECT_NEAR(share(result.mask), c.expectedShare, 0.02);
    }
}

TEST(GrabCutSegmenter, KeepsEveryObject)
{
    // The discs end at x = 200 and begin again at x = 300, so the point checked at 250 is 50
    // pixels clear of both.
    const QImage two = picture({500, 250}, Qt::white, {{{130, 125}, 70, Qt::red}, {{370, 125}, 70, Qt::darkGreen}});
    const ForegroundMask result = GrabCutSegmenter().segment(two);
    ASSERT_EQ(result.status, ForegroundMask::Status::found);
    EXPECT_EQ(at(result.mask, 130, 125), 255);
    EXPECT_EQ(at(result.mask, 370, 125), 255);
    EXPECT_EQ(at(result.mask, 250, 125), 0) << "the ground between them";
}

TEST(GrabCutSegmenter, APictureWithoutADistinctSubjectHasNone)
{
    struct Case {
        const char* name;
        QImage image;
        ForegroundMask::Status expected;
    };
    QImage faint = picture({400, 300}, Qt::white, {});
    faint.setPixelColor(200, 150, Qt::black); // one pixel is no subject
    // In "all subject" the disc's radius of 400 reaches past the corners, 250 from the centre, so
    // the picture is one flat red. A null image is the one case that is an error and not just a
    // picture without a subject.
    const QList<Case> cases = {
        {"blank", picture({400, 300}, Qt::white, {}), ForegroundMask::Status::noForeground},
        {"all subject", picture({400, 300}, Qt::red, {{{200, 150}, 400, Qt::red}}),
         ForegroundMask::Status::noForeground},
        {"a speck", faint, ForegroundMask::Status::noForeground},
        {"too small to tell", picture({5, 5}, Qt::white, {{{2, 2}, 1, Qt::red}}), ForegroundMask::Status::noForeground},
        {"nothing", QImage(), ForegroundMask::Status::failed},
    };
    GrabCutSegmenter segmenter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForegroundMask result = segmenter.segment(c.image);
        EXPECT_EQ(result.status, c.expected);
        // Both outcomes leave the mask null, so a caller has to look at the status before using
        // it.
        EXPECT_TRUE(result.mask.isNull());
    }
}

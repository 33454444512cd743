// Pictures read at a smaller size show what they hold: one-bit pictures,
// which Qt's own scaled read turns into noise, among the rest.
#include "platform/ImageHandle.h"
#include "platform/ScaledImageRead.h"

#include "OneBitPicture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The same picture in 32-bit colour, as a control beside the one-bit cases. It is converted before
// setPixel() because on a one-bit image that call takes a colour table index and not an RGB value.
QImage plainPicture(const QSize& size)
{
    QImage image = oneBitPicture(size).convertToFormat(QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 200, 0));
    return image;
}

TEST(ScaledImageRead, EveryKindOfPictureReadsSmallAsItLooks)
{
    // The sizes keep each picture's shape to the nearest pixel. 401 by 299 at a width of 72 gives
    // a height of 53.7, hence 54; 1000 by 37 gives 2.7, hence 3. The range runs from a slight
    // reduction, 97 to 60, to a fiftieth, 6000 to 120.
    const struct {
        const char* name;
        QImage picture;
        QSize size;
    } cases[] = {
        {"two colours, one bit", oneBitPicture({401, 299}), {72, 54}},
        {"black and white, one bit", oneBitPicture({1000, 37}, qRgb(255, 255, 255), qRgb(0, 0, 0)), {72, 3}},
        {"large, one bit", oneBitPicture({6000, 4000}), {120, 80}},
        {"one bit, a little smaller", oneBitPicture({97, 1003}), {60, 620}},
        {"full colour", plainPicture({800, 600}), {72, 54}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = pngBytesOf(c.picture);
        // QBuffer works on the byte array it is pointed to and the reader on the buffer, so the
        // three must be declared in this order to be destroyed in reverse.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        const QImage read = readScaled(reader, c.size);
        EXPECT_EQ(read.size(), c.size);
        // Scaling blends neighbouring pixels, so a small share may differ; noise in place of the
        // picture would go far beyond five percent.
        EXPECT_LT(shareUnlike(read, c.picture), 0.05);
    }
}

TEST(ScaledImageRead, WithoutASizeThePictureIsReadAsItIs)
{
    const QImage picture = oneBitPicture({41, 29});
    QByteArray bytes = pngBytesOf(picture);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // A default QSize is invalid and stands for no scaling. Nothing is blended then, so the share
    // below must be exactly zero.
    const QImage read = readScaled(reader, QSize());
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_EQ(shareUnlike(read, picture), 0.0);
}

// Smooth scaling of a picture already decoded: one bit or a palette a
// pixel, as any other, at any shape asked.
TEST(ScaledImageRead, EveryKindOfDecodedPictureScalesAsItLooks)
{
    const QImage twoColours = oneBitPicture({401, 299});
    // `asked` is the box and `expected` what comes out of it, with fractions dropped. For 401 by
    // 299 in a box of 120 by 120, keeping the sides gives a height of 89.5, hence 89, and filling
    // the box gives a width of 160.9, hence 160.
    const struct {
        const char* name;
        QImage picture;
        QSize asked;
        Qt::AspectRatioMode mode;
        QSize expected;
    } cases[] = {
        {"one bit", twoColours, {120, 89}, Qt::IgnoreAspectRatio, {120, 89}},
        {"one bit, sides kept", twoColours, {120, 120}, Qt::KeepAspectRatio, {120, 89}},
        {"one bit, filling", twoColours, {120, 120}, Qt::KeepAspectRatioByExpanding, {160, 120}},
        {"one bit, least bit first", twoColours.convertToFormat(QImage::Format_MonoLSB), {72, 54}, Qt::IgnoreAspectRatio,
         {72, 54}},
        {"large, one bit", oneBitPicture({6000, 4000}), {120, 80}, Qt::IgnoreAspectRatio, {120, 80}},
        {"four colours", twoColours.convertToFormat(QImage::Format_Indexed8), {72, 54}, Qt::IgnoreAspectRatio, {72, 54}},
        {"full colour", plainPicture({800, 600}), {72, 54}, Qt::IgnoreAspectRatio, {72, 54}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage scaled = scaledSmoothly(c.picture, c.asked, c.mode);
        EXPECT_EQ(scaled.size(), c.expected);
        EXPECT_LT(shareUnlike(scaled, c.picture), 0.05);
    }
}

// The history's thumbnails of a picture, however it came: copied by
// another program, found in the screenshot folder, made by a tool, kept in
// a file.
TEST(ScaledImageRead, AOneBitPicturesHistoryThumbnailShowsIt)
{
    const QImage picture = oneBitPicture({401, 299});
    const QByteArray png = pngBytesOf(picture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mono.png"));
    // The suffix picks the PNG format. The file must stay until the loop ends, as one handle below
    // is made from its path.
    ASSERT_TRUE(picture.save(path));
    // Four ways to make a handle from one picture: from encoded bytes, by decoding them once, from
    // a decoded image and from a file. Each has to give the same thumbnail size and a likeness of
    // the picture.
    const struct {
        const char* name;
        ImageHandle handle;
    } cases[] = {
        {"read from the clipboard", ImageHandle::fromEncoded(png)},
        {"copied and decoded once", ImageHandle::decodeOnce(png)},
        {"made by a tool", ImageHandle::fromImage(picture)},
        {"kept in a file", ImageHandle::fromFile(path)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage thumb = c.handle.thumbnail(120);
        // 120 bounds the longer side: the width falls from 401 to 120, and the height from 299 to
        // 89.5, cut to 89.
        EXPECT_EQ(thumb.size(), QSize(120, 89));
        EXPECT_LT(shareUnlike(thumb, picture), 0.05);
    }
}

} // namespace

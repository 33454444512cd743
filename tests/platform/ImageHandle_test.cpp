/*
 * Checks how a picture handle is made from encoded bytes, a file or a decoded image, and what it
 * then knows without decoding again. The helpers form a chain: picture() draws, encode() turns the
 * drawing into bytes, writeFile() puts them on disk. The tests tell apart the makers that decode
 * at once from the one that reads only a header, and cut or delete the data to show which answers
 * are cached. Copies of a handle share their state, which the adoption and threading tests rely
 * on.
 */
#include "platform/ImageHandle.h"

#include "PictureBomb.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The same size gives the same pixels each time, so tests call this again for the expected image.
// The two blocks are off centre and differ in colour, so a flipped or shifted result would not
// compare equal.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height() / 3), Qt::red);
    p.fillRect(QRect(size.width() / 3, size.height() / 2, size.width() / 2, size.height() / 3), Qt::blue);
    return image;
}

// The buffer writes straight into bytes, which is complete once write() returns. A quality of -1
// leaves the choice to the format's writer.
QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The file is closed on return, so its bytes are on disk before the caller uses the path. The path
// is good only while dir lives, as the folder is deleted with it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(ImageHandleTest, EncodedBytesMustBeAWholePicture)
{
    const QByteArray png = encode(picture({300, 200}), "png");
    EXPECT_TRUE(ImageHandle::fromEncoded(QByteArray()).isNull());
    EXPECT_TRUE(ImageHandle::fromEncoded(QByteArrayLiteral("not a picture at all")).isNull());
    // The header is intact, the pixels are not.
    EXPECT_TRUE(ImageHandle::fromEncoded(png.left(png.size() / 2)).isNull());

    const ImageHandle handle = ImageHandle::fromEncoded(png);
    ASSERT_FALSE(handle.isNull());
    EXPECT_EQ(handle.size(), QSize(300, 200));
    // Bytes that are PNG already are handed on unchanged, not encoded anew.
    EXPECT_EQ(handle.pngData(), png);
    // Images of different formats do not compare equal, and the decoder picks its own, so the
    // result is brought to the format picture() uses.
    EXPECT_EQ(handle.toImage().convertToFormat(QImage::Format_ARGB32), picture({300, 200}));
}

TEST(ImageHandleTest, An8KScreenshotDecodesInFull)
{
    // 138 MB of pixels: above Qt's default decode limit.
    QImage big(8000, 4500, QImage::Format_RGB32);
    big.fill(Qt::darkMagenta);
    // At 36 million pixels this stays inside the budget of 100 million tested further down.
    const ImageHandle handle = ImageHandle::fromEncoded(encode(big, "png", 90)); // fast to write
    ASSERT_FALSE(handle.isNull());
    EXPECT_EQ(handle.toImage().size(), QSize(8000, 4500));
}

TEST(ImageHandleTest, OtherFormatsArePassedOnAsPng)
{
    const QImage source = picture({64, 48});
    const ImageHandle handle = ImageHandle::fromEncoded(encode(source, "bmp"));
    ASSERT_FALSE(handle.isNull());
    const QByteArray png = handle.pngData();
    // These are the first four bytes of the PNG signature.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32), source);
}

TEST(ImageHandleTest, ThumbnailFitsTheBoxAndIsNeverEnlarged)
{
    // The longer side is brought down to maxSide and the other follows, rounded: 2160 * 120 / 3840
    // is 67.5 and gives 68, while 10 * 120 / 1000 is 1.2 and gives 1. A picture that already fits,
    // such as 80 x 40, keeps its size.
    const struct {
        QSize size;
        int maxSide;
        QSize thumb;
    } cases[] = {
        {{1200, 600}, 120, {120, 60}},
        {{80, 40}, 120, {80, 40}},
        {{3840, 2160}, 120, {120, 68}},
        {{10, 1000}, 120, {1, 120}},
        {{400, 400}, 50, {50, 50}},
    };
    for (const auto& c : cases) {
        const ImageHandle handle = ImageHandle::fromEncoded(encode(picture(c.size), "png"));
        EXPECT_EQ(handle.thumbnail(c.maxSide).size(), c.thumb) << c.size.width() << "x" << c.size.height();
    }
}

TEST(ImageHandleTest, FileHandleReadsHeaderOnlyUntilAsked)
{
    QTemporaryDir dir;
    const QByteArray png = encode(picture({640, 480}), "png");
    const QString good = writeFile(dir, QStringLiteral("good.png"), png);
    // Only the last 200 bytes are dropped, so the header at the front, with the picture's size,
    // stays whole.
    const QString truncated = writeFile(dir, QStringLiteral("cut.png"), png.left(png.size() - 200));

    const ImageHandle handle = ImageHandle::fromFile(good);
    ASSERT_FALSE(handle.isNull());
    EXPECT_EQ(handle.size(), QSize(640, 480));
    EXPECT_EQ(handle.filePath(), good);
    EXPECT_EQ(handle.encoded(), png);

    // A good header makes a handle; only a decode tells the file is cut.
    const ImageHandle cut = ImageHandle::fromFile(truncated);
    ASSERT_FALSE(cut.isNull());
    EXPECT_TRUE(cut.thumbnail().isNull());

    // A missing file, a folder and a text file named .png all give a null handle: the contents
    // decide, not the name.
    EXPECT_TRUE(ImageHandle::fromFile(dir.filePath(QStringLiteral("absent.png"))).isNull());
    EXPECT_TRUE(ImageHandle::fromFile(dir.path()).isNull());
    EXPECT_TRUE(ImageHandle::fromFile(writeFile(dir, QStringLiteral("text.png"), "hello")).isNull());
}

TEST(ImageHandleTest, AdoptedFileReplacesTheBytesInMemory)
{
    QTemporaryDir dir;
    const QByteArray png = encode(picture({50, 40}), "png");
    const ImageHandle handle = ImageHandle::fromEncoded(png);
    const ImageHandle copy = handle; // copies share the adoption
    const QString path = writeFile(dir, QStringLiteral("adopted.png"), png);

    // The call is made on a const handle, yet the change shows through copy, since it is the
    // shared state that changes.
    handle.adoptFile(path);
    EXPECT_EQ(copy.filePath(), path);
    EXPECT_EQ(copy.encoded(), png);
    EXPECT_EQ(copy.size(), QSize(50, 40));

    // The bytes live only in the file now.
    QFile::remove(path);
    // The bytes were read through copy a moment ago, but reading them from the file keeps nothing
    // in memory.
    EXPECT_TRUE(copy.encoded().isEmpty());
    // The test asks for no thumbnail before this line, so it must have been made before the file
    // went.
    EXPECT_EQ(copy.thumbnail().size(), QSize(50, 40)); // cached before
}

TEST(ImageHandleTest, PixelDigestComparesPicturesNotEncodings)
{
    const QImage a = picture({90, 60});
    QImage b = a;
    // This is the last pixel of the 90 x 60 picture, white until now. One changed pixel must be
    // enough for another digest.
    b.setPixel(89, 59, qRgb(0, 0, 0));
    const QByteArray digestPng = ImageHandle::fromEncoded(encode(a, "png")).pixelDigest();
    EXPECT_EQ(digestPng.size(), 16);
    // The two encodings may decode to different image formats, so the digest has to be taken from
    // pixels in one common form.
    EXPECT_EQ(ImageHandle::fromEncoded(encode(a, "bmp")).pixelDigest(), digestPng);
    EXPECT_EQ(ImageHandle::fromImage(a).pixelDigest(), digestPng);
    EXPECT_NE(ImageHandle::fromImage(b).pixelDigest(), digestPng);
    // Same pixels laid out in another size are another picture.
    QImage wide(QSize(60, 90), QImage::Format_ARGB32);
    wide.fill(Qt::white);
    QImage tall(QSize(90, 60), QImage::Format_ARGB32);
    tall.fill(Qt::white);
    // Both are 5400 white pixels, so the pixel values alone are the same; the dimensions must go
    // into the digest.
    EXPECT_NE(ImageHandle::fromImage(wide).pixelDigest(), ImageHandle::fromImage(tall).pixelDigest());
}

TEST(ImageHandleTest, CachesFillSafelyFromManyThreads)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("shared.png"), encode(picture({800, 600}), "png"));
    const ImageHandle handle = ImageHandle::fromFile(path);
    QList<QFuture<QByteArray>> digests;
    QList<QFuture<QImage>> thumbs;
    // Each task holds its own copy of the handle, and all sixteen fill the same shared caches.
    for (int i = 0; i < 8; ++i) {
        digests.append(QtConcurrent::run([handle] { return handle.pixelDigest(); }));
        thumbs.append(QtConcurrent::run([handle] { return handle.thumbnail(); }));
    }
    // Adopting while tasks may still be running also sets the change of file against their reads.
    // The path is the one the handle has already, so the results must not change.
    handle.adoptFile(path);
    for (auto& f : digests)
        EXPECT_EQ(f.result(), digests.first().result());
    // result() blocks until its task is done. With the default box of 120, 800 x 600 comes down to
    // 120 x 90.
    for (auto& f : thumbs)
        EXPECT_EQ(f.result().size(), QSize(120, 90));
}

TEST(ImageHandleTest, APictureAboveThePixelBudgetIsRefusedFromItsHeader)
{
    // The limit itself is allowed: 10000 x 10000 is 100,000,000 pixels, and one more column makes
    // 100,010,000.
    EXPECT_TRUE(ImageHandle::isWithinPixelBudget({10000, 10000}));
    EXPECT_FALSE(ImageHandle::isWithinPixelBudget({10001, 10000}));
    // The product is 2^60; cut to 32 bits it would be 0 and pass as a tiny picture.
    EXPECT_FALSE(ImageHandle::isWithinPixelBudget({1 << 30, 1 << 30})); // no overflow

    // A few kilobytes that decode to a 10001 x 10000 picture.
    const QByteArray bomb = test::pngBomb(10001, 10000);
    ASSERT_LT(bomb.size(), 64 * 1024);
    QBuffer buffer;
    buffer.setData(bomb);
    buffer.open(QIODevice::ReadOnly);
    // Qt can read the size, so the header is well formed and the refusals below are not down to a
    // broken one.
    ASSERT_EQ(QImageReader(&buffer).size(), QSize(10001, 10000)); // a picture Qt would read

    // Each way in that takes encoded data has to apply the budget: bytes, a single decode and a
    // file.
    EXPECT_TRUE(ImageHandle::fromEncoded(bomb).isNull());
    EXPECT_TRUE(ImageHandle::decodeOnce(bomb).isNull());
    QTemporaryDir dir;
    EXPECT_TRUE(ImageHandle::fromFile(writeFile(dir, QStringLiteral("bomb.png"), bomb)).isNull());
}

TEST(ImageHandleTest, DecodeOnceGivesSizeThumbnailAndDigestFromOneDecode)
{
    const QImage source = picture({900, 300});
    const QByteArray png = encode(source, "png");
    const ImageHandle handle = ImageHandle::decodeOnce(png);
    ASSERT_FALSE(handle.isNull());
    EXPECT_EQ(handle.size(), QSize(900, 300));
    EXPECT_EQ(handle.thumbnail().size(), QSize(120, 40));
    EXPECT_EQ(handle.encoded(), png);
    // The digest is optional, so it must be known to be there before it is dereferenced below.
    ASSERT_TRUE(handle.knownPixelDigest());
    EXPECT_EQ(*handle.knownPixelDigest(), ImageHandle::fromImage(source).pixelDigest());
    // The same picture in another encoding, decoded once as well.
    EXPECT_EQ(ImageHandle::decodeOnce(encode(source, "bmp")).knownPixelDigest(), handle.knownPixelDigest());

    EXPECT_FALSE(ImageHandle::fromEncoded(png).knownPixelDigest()); // worked out only when asked
    // Cut, foreign and empty bytes give a null handle here just as they do with fromEncoded().
    EXPECT_TRUE(ImageHandle::decodeOnce(png.left(png.size() / 2)).isNull());
    EXPECT_TRUE(ImageHandle::decodeOnce(QByteArrayLiteral("not a picture")).isNull());
    EXPECT_TRUE(ImageHandle::decodeOnce(QByteArray()).isNull());
}

TEST(ImageHandleTest, AnInMemoryCopyOutlivesTheFileAndKnowsThePicture)
{
    QTemporaryDir dir;
    const QByteArray png = encode(picture({200, 100}), "png");
    const QString path = writeFile(dir, QStringLiteral("held.png"), png);
    const ImageHandle file = ImageHandle::fromFile(path);
    // The copy has to be made while the file still exists, as the bytes are read from it.
    const ImageHandle copy = file.inMemoryCopy();
    ASSERT_FALSE(copy.isNull());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(copy.filePath().isEmpty());
    EXPECT_EQ(copy.encoded(), png);
    EXPECT_EQ(copy.size(), QSize(200, 100));
    // Two unknown digests would also compare equal, so the next line checks that there is one.
    // Together they show that the file's own handle knows its digest by now as well.
    EXPECT_EQ(copy.knownPixelDigest(), file.knownPixelDigest());
    EXPECT_TRUE(copy.knownPixelDigest());
    EXPECT_TRUE(file.inMemoryCopy().isNull()); // its bytes are gone now
}

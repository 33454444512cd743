#pragma once

#include <QBuffer>
#include <QImage>

#include <cstdlib>

namespace quorvane::test {

// A two-colour picture stored at one bit a pixel (a 1-bit palette PNG):
// `ground` with a block of `figure` in its middle half.
inline QImage oneBitPicture(const QSize& size, QRgb ground = qRgb(220, 30, 30), QRgb figure = qRgb(30, 30, 220))
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({ground, figure});
    image.fill(0);
    for (int y = size.height() / 4; y < 3 * size.height() / 4; ++y)
        for (int x = size.width() / 4; x < 3 * size.width() / 4; ++x)
            image.setPixel(x, y, 1);
    return image;
}

inline QByteArray pngBytesOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The share of pixels of `shown` far from the same picture scaled
// smoothly from its whole: 0 when it shows the picture, near 1 for noise.
inline double shareUnlike(const QImage& shown, const QImage& whole)
{
    if (shown.isNull() || shown.width() < 1 || shown.height() < 1)
        return 1.0;
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = whole.convertToFormat(QImage::Format_RGB32)
                         .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int unlike = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            unlike += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90;
        }
    return double(unlike) / (a.width() * a.height());
}

} // namespace quorvane::test

#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace quorvane {

// The resized copies "Resize & Copy" makes, and the sizes its entries show.
class ImageResizer {
public:
    // `size` times `scale`, each side truncated toward zero (801 x 601 at
    // half is 400 x 300), never below one pixel.
    static QSize scaledSize(const QSizeF& size, qreal scale);

    // A copy of the whole picture drawn at scaledSize(), smoothly, keeping
    // its transparency and pixel density.
    static QImage resized(const QImage& image, qreal scale);

    // "1920×1080": the sides truncated, the multiplication sign with no
    // spaces around it.
    static QString dimensionsText(const QSizeF& size);
};

} // namespace quorvane

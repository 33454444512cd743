#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace quorvane {

// The colour picker's arithmetic: where the picture is drawn in its view,
// which pixel lies under a point, and that pixel's colour as #RRGGBB.
//
// Pixels are read from a 32-bit copy of the picture, so every byte layout
// (RGB32, ARGB32, premultiplied, indexed, 16-bit, grey) gives the colour
// the picture shows.
class ColorSampler {
public:
    // None for a null picture or one without width or height: there is
    // nothing to point at.
    static std::optional<ColorSampler> make(const QImage& image);

    // The strip under the picture that holds the swatch and the colour text.
    static constexpr qreal stripHeight = 44;

    // The picture's size in points (pixels over the device pixel ratio).
    QSizeF pointSize() const { return m_points; }
    QSize pixelSize() const { return m_bitmap.size(); }

    // The rectangle of a view of `viewSize` in which the picture is drawn:
    // scaled to fit the area above the strip, small pictures enlarged,
    // centred.
    QRectF imageRect(const QSizeF& viewSize) const;

    // The colour of the pixel under `point` of a view of `viewSize`, opaque;
    // none outside the picture.
    std::optional<QColor> colorAt(const QPointF& point, const QSizeF& viewSize) const;

    // "#RRGGBB" in upper-case hexadecimal.
    static QString toHex(const QColor& color);

private:
    ColorSampler() = default;

    QImage m_bitmap; // ARGB32, not premultiplied
    QSizeF m_points;
};

} // namespace quorvane

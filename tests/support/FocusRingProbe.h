#pragma once

#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace quorvane::test {

// How many pixels of `widget`, at least `inset` pixels inside its edge,
// change clearly between a picture taken while it has the keyboard and one
// taken after it lost it: a focus ring a user can see changes many, a ring
// lost in the fill or only at the rim, none.
inline int ringPixels(QWidget& widget, int inset = 2)
{
    const QImage focused = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    widget.clearFocus();
    const QImage plain = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = focused.devicePixelRatio();
    const int margin = int(inset * ratio);
    int changed = 0;
    for (int y = margin; y < focused.height() - margin; ++y)
        for (int x = margin; x < focused.width() - margin; ++x) {
            const QRgb a = focused.pixel(x, y);
            const QRgb b = plain.pixel(x, y);
            const int distance =
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            changed += distance > 120 ? 1 : 0;
        }
    return changed;
}

} // namespace quorvane::test

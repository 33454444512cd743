#pragma once

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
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

// WCAG's contrast ratio of two colours, from 1 (the same) to 21.
inline double contrastRatio(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of `widget` the keyboard's indicator paints in a colour
// at least `ratio` times as light or dark as what lies there without it
// (WCAG asks 3:1 of an indicator that is no text). The widget is taken as
// its window shows it, over what lies behind it, first with the keyboard
// on it, then with the keyboard taken away.
inline int indicatorPixels(QWidget& widget, double ratio = 3.0)
{
    QWidget* window = widget.window();
    const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
    const QImage focused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    widget.clearFocus();
    const QImage plain = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int strong = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            strong += contrastRatio(focused.pixel(x, y), plain.pixel(x, y)) >= ratio ? 1 : 0;
    return strong;
}

} // namespace quorvane::test

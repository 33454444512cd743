/*
 * Turns two flags, drag and hover, into one state and derives the colours from it. Widgets call
 * stateFor() first, then pass the result to paint() for the background and to symbolColor() for
 * the icon, so both agree. Nothing is kept between calls.
 */
#include "report/DropTargetLook.h"

#include "ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

DropTargetLook::State DropTargetLook::stateFor(bool targeted, bool hovered)
{
    // A drag wins over hover when both flags are set.
    if (targeted)
        return State::targeted;
    return hovered ? State::hovered : State::idle;
}

QColor DropTargetLook::symbolColor(State state)
{
    switch (state) {
    case State::targeted:
        return Theme::accent();
    case State::hovered:
        return Theme::primaryText();
    case State::idle:
        break;
    }
    return Theme::metadataText();
}

void DropTargetLook::paint(QPainter& painter, const QRectF& rect, State state)
{
    QColor top, bottom, edge;
    switch (state) {
    case State::targeted:
        top = Theme::withOpacity(Theme::accent(), 0.10);
        bottom = Theme::withOpacity(Theme::accent(), 0.04);
        edge = Theme::accent();
        break;
    case State::hovered:
        top = Theme::withOpacity(Theme::glassInputFill(), 0.85);
        bottom = Theme::withOpacity(Theme::glassInputFill(), 0.5);
        edge = Theme::withOpacity(Theme::subtleText(), 0.5);
        break;
    case State::idle:
        top = Theme::withOpacity(Theme::glassInputFill(), 0.55);
        bottom = Theme::withOpacity(Theme::glassInputFill(), 0.3);
        edge = Theme::glassSeparator();
        break;
    }
    // Pen, brush and render hint are put back at the end, so callers can go on painting with their
    // own settings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1-pixel edge isn't cut off: a 48-pixel rectangle is outlined from 0.5
    // to 47.5.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillPath(shape, fill);
    QPen dashes(edge, 1);
    dashes.setCapStyle(Qt::RoundCap);
    // Lengths count in pen widths; round caps make 6 on, 6 off look like 7 on, 5 off.
    dashes.setDashPattern({6, 6});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace quorvane

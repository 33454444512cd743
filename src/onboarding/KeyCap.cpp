/*
 * Paints a key in layers from back to front: shadow, lip, face, rim and name. It keeps no state,
 * so the caller asks for the width first, builds the rectangle from it and passes that to the
 * painting call with the same symbol.
 */
#include "onboarding/KeyCap.h"

#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvane {

namespace {

constexpr qreal kCorner = 7;

QFont symbolFont()
{
    return Theme::font(15, QFont::Medium);
}

QColor grey(qreal level, qreal opacity = 1)
{
    return QColor::fromRgbF(level, level, level, opacity);
}

struct Greys {
    qreal face;
    qreal rim;
    QColor glyph;
};

// The name is white on a highlighted key and slightly dimmed otherwise, so the highlight shows in
// both the face and the text.
Greys greysFor(bool highlight, bool dark)
{
    if (highlight)
        return dark ? Greys{0.15, 0.30, Qt::white} : Greys{0.22, 0.40, Qt::white};
    return dark ? Greys{0.25, 0.35, grey(0.85)} : Greys{0.35, 0.50, grey(0.95)};
}

} // namespace

qreal KeyCap::width(const QString& symbol)
{
    // The name gets 8 on each side: one 30 wide gives 46, while one 12 wide would give 28 and is
    // raised to 36.
    return std::max(side, QFontMetricsF(symbolFont()).horizontalAdvance(symbol) + 16);
}

void KeyCap::paint(QPainter& painter, const QRectF& key, const QString& symbol, bool highlight, bool dark)
{
    const Greys greys = greysFor(highlight, dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The shadow around the whole key, then the lip below the face.
    QPainterPath shadow;
    // Shadow and lip both reach 1.5 below the key's rectangle, and the shadow 0.5 to each side, so
    // the caller must leave that room.
    shadow.addRoundedRect(key.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), kCorner + 0.5, kCorner + 0.5);
    painter.fillPath(shadow, QColor(0, 0, 0, qRound(255 * 0.25 * 0.5)));
    QPainterPath base;
    base.addRoundedRect(key.translated(0, 1.5), kCorner, kCorner);
    painter.fillPath(base, QColor(0, 0, 0, qRound(255 * 0.5)));

    QPainterPath face;
    face.addRoundedRect(key, kCorner, kCorner);
    QLinearGradient faceFill(key.topLeft(), key.bottomLeft());
    faceFill.setColorAt(0, grey(greys.face));
    // The face is slightly see-through at the bottom, which lets the dark lip darken it there.
    faceFill.setColorAt(1, grey(greys.face, 0.85));
    painter.fillPath(face, faceFill);

    QLinearGradient rim(key.topLeft(), key.bottomLeft());
    rim.setColorAt(0, grey(greys.rim, 0.8));
    rim.setColorAt(1, grey(greys.rim, 0.3));
    painter.setPen(QPen(QBrush(rim), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(key.adjusted(0.25, 0.25, -0.25, -0.25), kCorner, kCorner);

    painter.setPen(greys.glyph);
    painter.setFont(symbolFont());
    painter.drawText(key, Qt::AlignCenter, symbol);
    painter.restore();
}

} // namespace quorvane

/*
 * Paints one marker inside a fixed square, chosen by the kind it was last given. setMarker stores
 * the marker and the row's active state and asks for a repaint when either differs. paintEvent
 * draws from these two values and the theme's colours, which it reads afresh at each paint.
 */
#include "picker/rows/RowMarkerView.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

QFont roundedBold(qreal points)
{
    QFont font = Theme::font(points, QFont::Bold);
    return font;
}

} // namespace

RowMarkerView::RowMarkerView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowMarkerView::setMarker(const ItemRowModel::Marker& marker, bool rowIsActive)
{
    if (marker == m_marker && rowIsActive == m_active)
        return;
    m_marker = marker;
    // Matters to the position kind alone, where it fills the circle.
    m_active = rowIsActive;
    update();
}

void RowMarkerView::paintEvent(QPaintEvent*)
{
    using Kind = ItemRowModel::Marker::Kind;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);

    switch (m_marker.kind) {
    case Kind::selectionOrder:
    case Kind::checkmark: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(box);
        // The digit or check takes the window's background colour, so it looks cut out of the
        // disc.
        const QColor onAccent = Theme::windowBackground();
        if (m_marker.kind == Kind::selectionOrder) {
            painter.setFont(roundedBold(12));
            painter.setPen(onAccent);
            painter.drawText(box, Qt::AlignCenter, QString::number(m_marker.number));
        } else {
            const int pixels = 12;
            const QPixmap check = SymbolIcons::pixmap(QStringLiteral("checkmark"), QSize(pixels, pixels), onAccent,
                                                      painter.device()->devicePixelRatioF());
            // Centre 13 less half of 12 puts the check at 7 to 19 on both axes. The source is the
            // pixmap's full pixel size, so a denser pixmap is still fitted into 12 x 12.
            painter.drawPixmap(QRectF(box.center().x() - pixels / 2.0, box.center().y() - pixels / 2.0, pixels, pixels),
                               check, QRectF(check.rect()));
        }
        break;
    }
    case Kind::position: {
        // The outline lies inside the 26 x 26 circle.
        const QRectF circle = box.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(m_active ? Theme::glassRowHover() : QColor(Qt::transparent));
        // A 1-pixel pen straddles its path, so with the half pixel of inset the stroke reaches
        // from 0 to 26 and is not clipped.
        painter.setPen(QPen(Theme::metadataText(), 1));
        painter.drawEllipse(circle);
        painter.setFont(Theme::Typography::badge());
        painter.setPen(Theme::metadataText());
        painter.drawText(box, Qt::AlignCenter, QString::number(m_marker.number));
        break;
    }
    case Kind::dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::metadataText());
        // From 10 to 16 on both axes.
        painter.drawEllipse(QRectF(box.center().x() - 3, box.center().y() - 3, 6, 6));
        break;
    }
}

} // namespace quorvane

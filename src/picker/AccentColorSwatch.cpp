/*
 * Draws a round radio button about its own centre: first the disc or the struck circle, then at
 * most one outer ring. Checking is left to the owner and the auto-exclusive group, and painting
 * just reads the state.
 */
#include "picker/AccentColorSwatch.h"

#include "picker/rows/ItemRowModel.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

namespace {

constexpr qreal kDot = 16;
constexpr qreal kRing = 21;
constexpr qreal kStroke = 1.5;
constexpr qreal kBarLength = 12;
constexpr qreal kNoColorOpacity = 0.6;
constexpr qreal kFocusStroke = 2;

} // namespace

AccentColorSwatch::AccentColorSwatch(std::optional<BoardAccentColor> color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    // The row applies a click's choice; the button only shows it.
    setCheckable(true);
    setAutoExclusive(true);
    // The row makes its chosen swatch its one Tab stop; the arrows go on
    // from there, as in any group of radio buttons.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString name = color ? displayName(*color) : QStringLiteral("No color");
    setToolTip(name);
    setAccessibleName(name);
}

bool AccentColorSwatch::hitButton(const QPoint& position) const
{
    // Squared lengths spare the root: with a side of 22 the limit is 121, so an offset of (7, 8)
    // gives 113 and hits, while (8, 8) gives 128 and misses.
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    return QPointF::dotProduct(offset, offset) <= (side / 2.0) * (side / 2.0);
}

void AccentColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());

    if (m_color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ItemRowModel::accentColorValue(*m_color));
        painter.drawEllipse(QPointF(), kDot / 2, kDot / 2);
    } else {
        const QColor mark = Theme::withOpacity(Theme::metadataText(), kNoColorOpacity);
        painter.setPen(QPen(mark, kStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(), kDot / 2, kDot / 2);
        painter.save();
        // The origin is the centre, so the bar spans -6 to 6, and the turn makes it rise from
        // lower left to upper right.
        painter.rotate(-45);
        painter.fillRect(QRectF(-kBarLength / 2, -kStroke / 2, kBarLength, kStroke), mark);
        painter.restore();
    }

    // The focus ring takes the place of the chosen ring. Half its stroke lies outside the radius:
    // (22 - 2) / 2 is 10, and the outer edge at 11 just meets the widget's.
    if (showsFocusRing(this)) {
        painter.setPen(QPen(Theme::accent(), kFocusStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(), (side - kFocusStroke) / 2, (side - kFocusStroke) / 2);
    } else if (isChecked()) {
        painter.setPen(QPen(Theme::primaryText(), kStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(), kRing / 2, kRing / 2);
    }
}

} // namespace quorvane

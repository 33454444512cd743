/*
 * Measures and paints a capsule that holds the hotkey modifiers and one key. contentSize() is the
 * common measure: sizeHint() rounds it up for the layout, widestWidth() applies it to the letter
 * W, and paintEvent() centres the texts with it. Measuring and painting take their fonts from the
 * same two helpers, so a changed font alters both together.
 */
#include "boards/panel/BoardKeyBadge.h"

#include "boards/BoardRowText.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

constexpr qreal padX = 6;
constexpr qreal padY = 2;
constexpr qreal spacing = 1;

QFont modifierFont()
{
    return Theme::font(9, QFont::Medium);
}

QFont keyFont()
{
    return Theme::font(12, QFont::Bold);
}

// The texts stand side by side, so their widths add up while the taller font sets the height.
// Padding is included on all sides.
QSizeF contentSize(QChar key)
{
    const QFontMetricsF modifiers(modifierFont());
    const QFontMetricsF keys(keyFont());
    const qreal width = modifiers.horizontalAdvance(BoardRowText::hotkeyModifiers()) + spacing
                        + keys.horizontalAdvance(QString(key));
    return {width + 2 * padX, std::max(modifiers.height(), keys.height()) + 2 * padY};
}

} // namespace

BoardKeyBadge::BoardKeyBadge(QChar key, QWidget* parent)
    : QWidget(parent)
    , m_key(key)
{
    setToolTip(BoardRowText::hotkeyHelp(key));
    setAccessibleName(BoardRowText::hotkeyHelp(key));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BoardKeyBadge::sizeHint() const
{
    const QSizeF size = contentSize(m_key);
    // Rounded up so that a fraction is not cut off: 38.2 becomes 39.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

int BoardKeyBadge::widestWidth()
{
    return int(std::ceil(contentSize(QLatin1Char('W')).width()));
}

void BoardKeyBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    const qreal radius = frame.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::accent(), 0.14));
    painter.drawRoundedRect(frame, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.3), 0.5));
    // A pen is centred on its path, so a 0.5 wide line inset by 0.25 ends exactly at the frame's
    // edge.
    const QRectF inner = frame.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    const QSizeF content = contentSize(m_key);
    // The measured width includes the padding, hence padX is added back: 40 wide with 39 measured
    // starts at 0.5 + 6 = 6.5.
    qreal x = (frame.width() - content.width()) / 2 + padX;
    const QFontMetricsF modifiers(modifierFont());
    const QFontMetricsF keys(keyFont());
    // Centres the key's ascent and descent: height 20, ascent 12 and descent 4 give 10 + 4 = 14.
    // The modifiers share this baseline.
    const qreal baseline = frame.height() / 2 + (keys.ascent() - keys.descent()) / 2;
    painter.setFont(modifierFont());
    painter.setPen(Theme::withOpacity(Theme::accent(), 0.55));
    painter.drawText(QPointF(x, baseline), BoardRowText::hotkeyModifiers());
    x += modifiers.horizontalAdvance(BoardRowText::hotkeyModifiers()) + spacing;
    painter.setFont(keyFont());
    painter.setPen(Theme::accent());
    painter.drawText(QPointF(x, baseline), QString(m_key));
}

} // namespace quorvane

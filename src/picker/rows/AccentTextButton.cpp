/*
 * Paints an accent-coloured symbol with a text beside it and reports a click when a left press is
 * also released inside it; measuring and painting share the same font, symbol side and gap, so the
 * size hint fits what is drawn.
 */
#include "picker/rows/AccentTextButton.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

constexpr qreal gap = 4;

QFont buttonFont()
{
    return Theme::font(11, QFont::Medium);
}

qreal symbolSide()
{
    return 10;
}

} // namespace

AccentTextButton::AccentTextButton(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_text(text)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize AccentTextButton::sizeHint() const
{
    const QFontMetricsF metrics(buttonFont());
    // Rounded up so the text is not cut: an advance of 41.3 gives 10 + 4 + 41.3 = 55.3, so 56.
    return {int(std::ceil(symbolSide() + gap + metrics.horizontalAdvance(m_text))),
            int(std::ceil(std::max(metrics.height(), symbolSide())))};
}

void AccentTextButton::mousePressEvent(QMouseEvent* event)
{
    // A press of another button calls off a left press still held.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void AccentTextButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // Sent last, when the press is already cleared.
    if (click)
        Q_EMIT clicked();
}

void AccentTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal side = symbolSide();
    const QPixmap symbol = SymbolIcons::pixmap(m_icon, QSize(int(side), int(side)), Theme::accent(),
                                               painter.device()->devicePixelRatioF());
    // The source is the pixmap's full pixel size, scaled into the 10 by 10 square.
    painter.drawPixmap(QRectF(0, (height() - side) / 2, side, side), symbol, QRectF(symbol.rect()));
    painter.setFont(buttonFont());
    painter.setPen(Theme::accent());
    painter.drawText(QRectF(side + gap, 0, width() - side - gap, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace quorvane

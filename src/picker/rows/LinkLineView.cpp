/*
 * Shows an address on one line, elided at the right to the width the widget has. Sizes and drawing
 * both measure with the theme's body font, looked up on each call, so they agree with each other.
 * The active flag changes only how the line is painted, never its size, so switching it needs a
 * repaint but no new layout.
 */
#include "picker/rows/LinkLineView.h"

#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvane {

LinkLineView::LinkLineView(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinkLineView::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

QSize LinkLineView::sizeHint() const
{
    const QFontMetricsF metrics(Theme::Typography::body());
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize LinkLineView::minimumSizeHint() const
{
    // A minimum width of zero lets a narrow row squeeze the line, and painting then elides the
    // text.
    return {0, sizeHint().height()};
}

void LinkLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = Theme::Typography::body();
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
    painter.setFont(font);
    painter.setPen(m_active ? Theme::accent() : Theme::primaryText());
    // Centres the line: with a height of 20, a font height of 16 and an ascent of 12, the baseline
    // lies at 2 + 12 = 14.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(0, baseline), shown);
    if (m_active) {
        QColor underline = Theme::accent();
        underline.setAlphaF(0.4);
        // At least one pixel below the baseline, and at least one pixel thick, even when the font
        // reports less.
        const qreal y = baseline + std::max<qreal>(1, metrics.underlinePos());
        painter.setPen(QPen(underline, std::max<qreal>(1, metrics.lineWidth())));
        painter.drawLine(QPointF(0, y), QPointF(metrics.horizontalAdvance(shown), y));
    }
}

} // namespace quorvane

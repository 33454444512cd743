/*
 * Paints the rounded stripe of a row in a widget whose fixed width includes the gap to the
 * content, so the layout needs no spacing of its own for it.
 */
#include "picker/rows/KindStripeView.h"

#include "ui/Theme.h"
#include "ui/RowStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

KindStripeView::KindStripeView(const ItemRowModel::Stripe& stripe, QWidget* parent)
    : QWidget(parent)
    , m_stripe(stripe)
{
    setFixedWidth(stripeWidth + rightMargin);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QColor KindStripeView::paintedColor() const
{
    return Theme::withOpacity(RowStyle::color(m_stripe.color), m_stripe.opacity);
}

void KindStripeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath stripe;
    // With a height of 40 the stripe runs from 2 to 38. The radius of 1.5 is half its width of 3,
    // which makes the ends fully round.
    stripe.addRoundedRect(QRectF(0, verticalMargin, stripeWidth, height() - 2 * verticalMargin), 1.5, 1.5);
    painter.fillPath(stripe, paintedColor());
}

} // namespace quorvane

#include "ui/GlassSeparator.h"

#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

GlassSeparator::GlassSeparator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_NoSystemBackground);
}

void GlassSeparator::paint(QPainter& painter, qreal left, qreal top, qreal width)
{
    painter.save();
    // Without antialiasing a half pixel would round to nothing or to a whole
    // pixel depending on where it falls.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(left, top, width, thickness), Theme::glassSeparator());
    painter.restore();
}

void GlassSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, 0, 0, width());
}

} // namespace quorvane

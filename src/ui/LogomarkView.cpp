#include "ui/LogomarkView.h"

#include "ui/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quorvane {

LogomarkView::LogomarkView(int side, QWidget* parent)
    : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    // A picture, not a control: screen readers name it once.
    setAccessibleName(QStringLiteral("Quorvane logo"));
}

void LogomarkView::setLogoScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    update();
}

void LogomarkView::paintEvent(QPaintEvent*)
{
    static QSvgRenderer renderer(AppIcon::resourcePath());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    renderer.render(&painter, QRectF(0, 0, m_side, m_side));
}

} // namespace quorvane

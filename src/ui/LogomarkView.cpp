#include "ui/LogomarkView.h"

#include "ui/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quorvane {

LogomarkView::LogomarkView(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    // AppIcon registers the resources the mark lives in.
    QSvgRenderer renderer(AppIcon::resourcePath());
    if (!renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    renderer.render(&painter, QRectF(rect()));
}

} // namespace quorvane

#include "picker/rows/ThumbnailView.h"

#include "app/Theme.h"
#include "picker/rows/ItemRowModel.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

ThumbnailView::ThumbnailView(const QImage& thumbnail, QWidget* parent)
    : QWidget(parent)
    , m_thumbnail(thumbnail)
    , m_frame(ItemRowModel::thumbnailFrame(QSizeF(thumbnail.size()) / std::max<qreal>(1, thumbnail.devicePixelRatio())))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize ThumbnailView::sizeHint() const
{
    return {std::max(1, int(std::lround(m_frame.width()))), std::max(1, int(std::lround(m_frame.height())))};
}

void ThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    constexpr qreal radius = 6;
    constexpr qreal border = 0.5;
    const QRectF frame(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(frame, m_thumbnail);
    painter.restore();
    const QRectF inner = frame.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(Theme::cardBorder(), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, radius - border / 2, radius - border / 2);
}

} // namespace quorvane

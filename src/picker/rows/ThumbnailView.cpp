/*
 * Paints a thumbnail clipped to a rounded frame with a hairline border on top. The constructor
 * derives the frame from the image's size in logical pixels, so 400 by 200 at ratio 2 counts as
 * 200 by 100, and fixes the widget to the rounded result.
 */
#include "picker/rows/ThumbnailView.h"
#include "picker/rows/HairlinePanel.h"

#include "ui/Theme.h"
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
    // Mouse events go to the widget beneath.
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
    const QRectF frame(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(frame, m_thumbnail);
    painter.restore();
    // Drawn after restore(), so the clip does not cut the border.
    HairlinePanel::paintBorder(painter, frame, radius, Theme::cardBorder());
}

} // namespace quorvane

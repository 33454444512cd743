/*
 * Composes the drag picture by first working out how large the fan of entries gets, then painting
 * them in order, so that later ones cover earlier ones. The text, if there is one, is the last
 * entry and lies on top.
 */
#include "picker/DragPreview.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane::DragPreview {

namespace {

// Fits the picture into the frame and centres it: 200 x 100 in a 64 x 64 frame becomes 64 x 32, 16
// below the top. Smaller pictures are enlarged. A null one paints nothing, but compose() still
// keeps its step in the fan.
void paintPicture(QPainter& painter, const QRectF& frame, const QImage& picture)
{
    if (picture.isNull())
        return;
    const QSizeF fitted = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - fitted.width() / 2, frame.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    painter.drawImage(target, picture);
}

} // namespace

void paintChip(QPainter& painter, const QRectF& rect, const QString& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is 0.5 wide and centred on the path, so a quarter inwards keeps it inside the
    // rectangle.
    const QRectF inner = rect.adjusted(0.25, 0.25, -0.25, -0.25);
    shape.addRoundedRect(inner, 6, 6);
    painter.fillPath(shape, Theme::withOpacity(Theme::windowBackground(), 0.95));
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.drawPath(shape);
    painter.setFont(Theme::font(11, QFont::Medium));
    painter.setPen(Theme::primaryText());
    // In a card of 180 x 36 this is a box of 160 x 16, 10 from the left and 10 from the top.
    const QRectF label(rect.left() + 10, rect.top() + (rect.height() - 16) / 2, rect.width() - 20, 16);
    // Shortened twice: by character count, then by width, since 32 wide letters may still not fit.
    // The font must be set before this measures with it.
    const QString shown = QFontMetricsF(painter.font()).elidedText(DragPayloadBuilder::chipText(text),
                                                                   Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

QPoint hotSpot()
{
    // At 32, 32 the point also lies within a text card shown alone, which is 36 high.
    return {pictureSide / 2, pictureSide / 2};
}

QPixmap compose(const DragPayload& payload, qreal devicePixelRatio)
{
    const int files = int(payload.filePictures.size());
    const int entries = files + (payload.text ? 1 : 0);
    if (entries == 0)
        return {};
    // Each entry sits 4 pixels right of and below the one before it.
    const int last = entries - 1;
    // Two files and a text make last 2: the pictures need 72 x 72, the card 188 x 44, so the
    // result is 188 x 72.
    int width = pictureSide + fanStep * last;
    int height = pictureSide + fanStep * last;
    if (payload.text) {
        width = std::max(width, fanStep * last + chipSize.width());
        height = std::max(height, fanStep * last + chipSize.height());
    }
    // Allocated in device pixels; once the ratio is set, painting goes on in logical ones.
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < files; ++i)
        paintPicture(painter, QRectF(fanStep * i, fanStep * i, pictureSide, pictureSide), payload.filePictures.at(i));
    if (payload.text)
        paintChip(painter, QRectF(QPointF(fanStep * last, fanStep * last), QSizeF(chipSize)), *payload.text);
    return pixmap;
}

} // namespace quorvane::DragPreview

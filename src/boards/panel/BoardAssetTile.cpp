/*
 * Paints a rounded square preview of a board item, either its picture or a symbol on a plain fill.
 * Loading starts in the constructor: a cached picture is taken at once, otherwise one is requested
 * and the callback stores it and asks for a repaint. Painting looks only at whether a picture is
 * there, so a skipped or failed request simply leaves the symbol standing.
 */
#include "boards/panel/BoardAssetTile.h"

#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardRowText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>

namespace quorvane {

namespace {
constexpr qreal cornerRadius = 5;
}

BoardAssetTile::BoardAssetTile(const BoardItem& item, const std::optional<QString>& path, const QUuid& boardId,
                               BoardAssetThumbnail& thumbnails, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_path(path)
    , m_boardId(boardId)
    , m_thumbnails(thumbnails)
{
    setFixedSize(side, side);
    // Presses and hovers pass through to the widget beneath, so the tile does not take them from
    // its row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    load();
}

QString BoardAssetTile::placeholderSymbol() const
{
    return m_item.type == BoardItemType::image ? QStringLiteral("photo") : BoardRowText::fileSymbol(m_item);
}

void BoardAssetTile::load()
{
    // A video shows its symbol; a file whose name is not safe, or missing,
    // keeps its placeholder.
    if (m_item.type == BoardItemType::video || m_item.type == BoardItemType::text || !m_item.assetFilename
        || !m_path)
        return;
    const QString key = BoardAssetThumbnail::key(m_boardId, *m_item.assetFilename);
    // No update() is needed on a hit, because load() runs from the constructor, before the first
    // paint.
    if (const auto cached = m_thumbnails.cached(key)) {
        m_picture = *cached;
        return;
    }
    const qreal scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 2.0;
    // The callback may come after the tile is gone; the guarded pointer is null by then and the
    // callback returns without touching it.
    QPointer<BoardAssetTile> self(this);
    m_thumbnails.generateThumbnail(*m_path, m_boardId, *m_item.assetFilename, scale, this,
                                   [self](const QImage& picture) {
                                       if (!self || picture.isNull())
                                           return;
                                       self->m_picture = picture;
                                       self->update();
                                   });
}

void BoardAssetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, side, side);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);

    if (!m_picture.isNull()) {
        // Aspect fill: the picture covers the square, its middle shown.
        painter.save();
        // The clip rounds the picture's corners, and the restore() below lifts it again so that it
        // does not cut into the border.
        painter.setClipPath(shape);
        QSizeF size = m_picture.size();
        // A 200 by 100 picture becomes 72 by 36 here; its target then starts at 18 - 36 = -18, so
        // 18 pixels are cut off at each side.
        size.scale(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawImage(target, m_picture);
        painter.restore();
    } else {
        painter.fillPath(shape, Theme::glassBadgeFill());
        const bool image = m_item.type == BoardItemType::image;
        const int pixels = image ? 14 : 16;
        const QColor tint = image ? Theme::metadataText() : Theme::accent();
        const QPixmap symbol =
            SymbolIcons::pixmap(placeholderSymbol(), QSize(pixels, pixels), tint, devicePixelRatioF());
        if (!symbol.isNull())
            painter.drawPixmap(QPointF((side - pixels) / 2.0, (side - pixels) / 2.0), symbol);
    }
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half of the 0.5 pen, which keeps the whole stroke inside the square.
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
}

} // namespace quorvane

/*
 * Shows one screenshot as a small rounded picture with a remove button over its corner. The
 * constructor reduces the image once and keeps only that copy; paintEvent() fits it into frame(),
 * which leaves a strip free at the top and right for the button. A click on the button only emits
 * removeClicked() with the id; the widget does not remove itself.
 */
#include "report/ScreenshotThumbnail.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "platform/ScaledImageRead.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvane {

namespace {

// The remove button sits over the corner, half outside the frame.
constexpr int kOverhang = 7;
constexpr int kButton = 16;

} // namespace

ScreenshotThumbnail::ScreenshotThumbnail(const QUuid& id, const QImage& image, int position, int count,
                                         QWidget* parent)
    : QWidget(parent), m_id(id), m_remove(new QToolButton(this))
{
    // 72 + 7 by 48 + 7 gives 79 by 55; the button then starts at x = 79 - 16 = 63, across the
    // frame's corner at (72, 7).
    setFixedSize(frameWidth + kOverhang, frameHeight + kOverhang);
    // Kept small: the form holds the reduced picture, the row only this.
    m_scaled = scaledSmoothly(image, QSize(frameWidth, frameHeight) * 2, Qt::KeepAspectRatioByExpanding);
    setAccessibleName(QStringLiteral("Screenshot %1 of %2").arg(position).arg(count));
    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setFixedSize(kButton, kButton);
    m_remove->setIconSize(QSize(13, 13));
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove screenshot %1 of %2").arg(position).arg(count));
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_remove->move(width() - kButton, 0);
    const auto applyIcon = [this] {
        // The cross in the window's colour on a disc in the text colour.
        QPixmap disc(QSize(13, 13) * devicePixelRatioF());
        disc.setDevicePixelRatio(devicePixelRatioF());
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::windowBackground());
        p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
        p.drawPixmap(0, 0, SymbolIcons::pixmap(QStringLiteral("xmark.circle.fill"), QSize(13, 13), Theme::primaryText(),
                                               devicePixelRatioF()));
        p.end();
        m_remove->setIcon(QIcon(disc));
    };
    applyIcon();
    // The colours are baked into the pixmap, so a change of appearance has to draw it anew.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, applyIcon);
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeClicked(m_id); });
}

QRectF ScreenshotThumbnail::frame() const
{
    return QRectF(0, kOverhang, frameWidth, frameHeight);
}

void ScreenshotThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = frame();
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // A shadow: the same shape one unit lower, drawn first so that the picture covers all but its
    // lower edge.
    painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, qRound(255 * 0.18)));
    painter.save();
    painter.setClipPath(shape);
    // Scaled to fill, the middle kept.
    const QSizeF source = QSizeF(m_scaled.size());
    // The larger ratio leaves no gap: a 192 by 96 picture gives max(0.375, 0.5) = 0.5 and is drawn
    // 96 by 48, with 12 cut off on each side by the clip.
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF drawn = source * scale;
    painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_scaled);
    painter.restore();
    // Drawn after restore(), since the clip would cut away the outer half of the line.
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace quorvane

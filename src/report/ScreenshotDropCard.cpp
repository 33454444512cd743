/*
 * Paints the large drop area: a dashed card with an icon tile above two centred lines of text.
 * Hover is tracked here, while the drag flag comes in through setDropTargeted(); paintEvent
 * combines them into one state that colours the card and its icon. sizeHint() and paintEvent() add
 * up the same tile, gap and font heights, so a change to one has to be made in the other.
 */
#include "report/ScreenshotDropCard.h"

#include "report/DropTargetLook.h"
#include "report/core/ReportAttachments.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

constexpr int kTile = 36;

} // namespace

ScreenshotDropCard::ScreenshotDropCard(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The width follows the layout, but the height stays at what sizeHint() returns.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Choose screenshots to attach"));
    setToolTip(secondLine());
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QString ScreenshotDropCard::firstLine() const
{
    return m_targeted ? QStringLiteral("Drop to attach") : QStringLiteral("Drop screenshots here");
}

QString ScreenshotDropCard::secondLine()
{
    return QStringLiteral("or click to choose \u00B7 up to %1 images \u00B7 you decide what we see")
        .arg(ReportAttachments::limit);
}

QSize ScreenshotDropCard::sizeHint() const
{
    const QFontMetrics first(Theme::font(13, QFont::DemiBold));
    const QFontMetrics second(Theme::Typography::metadata());
    // Margin, tile, gap, first line, gap, second line, margin. With font heights of 16 and 14 that
    // makes 18 + 36 + 8 + 16 + 2 + 14 + 18 = 112.
    return QSize(400, 18 + kTile + 8 + first.height() + 2 + second.height() + 18);
}

void ScreenshotDropCard::setDropTargeted(bool targeted)
{
    // Repeated calls with the same value cost no repaint.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    update();
}

void ScreenshotDropCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ScreenshotDropCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ScreenshotDropCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DropTargetLook::State state = DropTargetLook::stateFor(m_targeted, m_hovered);
    // A drag over it makes the card lean out a little.
    const qreal scale = m_targeted ? 1.015 : 1.0;
    const QPointF centre = QRectF(rect()).center();
    // Scaling works from the origin, so the centre is moved there and back. The last translate
    // acts on points first: one 100 pixels right of the centre lands 101.5 right of it while
    // targeted.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    DropTargetLook::paint(painter, card, state);

    const QFont firstFont = Theme::font(13, QFont::DemiBold);
    const QFont secondFont = Theme::Typography::metadata();
    const qreal firstHeight = QFontMetricsF(firstFont).height();
    const qreal secondHeight = QFontMetricsF(secondFont).height();
    const qreal contentHeight = kTile + 8 + firstHeight + 2 + secondHeight;
    // Centres the block on the card. At a height of 112 and a content height of 76 the centre is
    // 56, so y starts at 56 - 38 = 18, the margin counted in sizeHint().
    qreal y = card.center().y() - contentHeight / 2;

    // The icon tile.
    const QRectF tile(card.center().x() - kTile / 2.0, y, kTile, kTile);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 10, 10);
    // The shadow goes down before the tile and one pixel lower, leaving a thin strip under its
    // lower edge. Its alpha is 30.6, rounded to 31.
    painter.fillPath(tileShape.translated(0, 1), QColor(0, 0, 0, qRound(255 * 0.12)));
    QLinearGradient tileFill(tile.topLeft(), tile.bottomLeft());
    tileFill.setColorAt(0, Theme::glassInputFill());
    tileFill.setColorAt(1, Theme::withOpacity(Theme::glassInputFill(), 0.55));
    painter.fillPath(tileShape, tileFill);
    // No brush has been set on this painter, and DropTargetLook::paint restores its own changes,
    // so drawPath strokes the outline without filling over the gradient.
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.drawPath(tileShape);
    const QPixmap symbol = SymbolIcons::pixmap(QStringLiteral("photo.badge.plus"), QSize(18, 18),
                                               DropTargetLook::symbolColor(state), devicePixelRatioF());
    painter.drawPixmap(QPointF(tile.center().x() - 9, tile.center().y() - 9), symbol);
    // From here y is the top of the next text row; it moves on by what was drawn plus the gap.
    y += kTile + 8;

    painter.setPen(m_targeted ? Theme::accent() : Theme::primaryText());
    painter.setFont(firstFont);
    painter.drawText(QRectF(card.left(), y, card.width(), firstHeight), Qt::AlignCenter, firstLine());
    y += firstHeight + 2;
    painter.setPen(Theme::metadataText());
    painter.setFont(secondFont);
    painter.drawText(QRectF(card.left(), y, card.width(), secondHeight), Qt::AlignCenter, secondLine());
}

} // namespace quorvane

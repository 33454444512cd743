#include "boards/panel/TargetBoardCard.h"

#include "boards/BoardMoveRules.h"
#include "ui/LabelChip.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

constexpr int cardHeight = 48;
constexpr qreal targetedScale = 1.04;

// The kinds of drag a card lights up for: anything that carries text,
// links, an image or data. What is dropped is the panel's own item drag.
bool carriesContent(const QMimeData* data)
{
    return data && (data->hasText() || data->hasUrls() || data->hasImage() || !data->formats().isEmpty());
}

} // namespace

QColor boardTint(const Board& board)
{
    return board.accentColor ? accentColorValue(*board.accentColor) : Theme::accent();
}

void paintBoardTile(QPainter& painter, const QRectF& tile, const QColor& tint, qreal radius, int symbolSize,
                    qreal devicePixelRatio)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(tint, 0.22));
    painter.drawRoundedRect(tile, radius, radius);
    const QPixmap symbol = SymbolIcons::pixmap(QStringLiteral("rectangle.on.rectangle.angled"),
                                               QSize(symbolSize, symbolSize), tint, devicePixelRatio);
    painter.drawPixmap(QPointF(tile.center().x() - symbolSize / 2.0, tile.center().y() - symbolSize / 2.0), symbol);
}

TargetBoardCard::TargetBoardCard(const Board& board, bool copyHeld, DropHandler onDrop, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_copyHeld(copyHeld)
    , m_onDrop(std::move(onDrop))
{
    setObjectName(QStringLiteral("targetBoardCard"));
    setAcceptDrops(true);
    setAccessibleName(board.name);
    setAccessibleDescription(BoardMoveRules::itemCount(int(board.items.size())));
    setToolTip(QStringLiteral("Drop to move or copy to \u201C%1\u201D").arg(board.name));
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TargetBoardCard::sizeHint() const { return {200, cardHeight}; }

void TargetBoardCard::setCopyHeld(bool held)
{
    if (m_copyHeld == held)
        return;
    m_copyHeld = held;
    update();
}

void TargetBoardCard::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void TargetBoardCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Room for the grown card and its glow.
    const QRectF card = QRectF(rect()).adjusted(4, 3, -4, -3);
    if (m_targeted) {
        painter.translate(card.center());
        painter.scale(targetedScale, targetedScale);
        painter.translate(-card.center());
        for (int ring = 3; ring >= 1; --ring) {
            painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.35 / (ring + 1)), ring * 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card, 9, 9);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_targeted ? Theme::withOpacity(Theme::accent(), 0.22) : Theme::withOpacity(Theme::glassBadgeFill(), 0.4));
    painter.drawRoundedRect(card, 9, 9);
    if (m_targeted)
        painter.setPen(QPen(Theme::accent(), 1.8));
    else
        painter.setPen(QPen(QColor(255, 255, 255, 20), 0.5));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = m_targeted ? 0.9 : 0.25;
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), 9, 9);

    const QRectF tile(card.left() + 10, card.center().y() - 15, 30, 30);
    paintBoardTile(painter, tile, boardTint(m_board), 7, 13, devicePixelRatioF());

    qreal textRight = card.right() - 10;
    if (m_targeted) {
        const QRectF badge(card.right() - 10 - 20, card.center().y() - 10, 20, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(badge);
        const QString symbol = m_copyHeld ? QStringLiteral("plus") : QStringLiteral("arrow.right");
        const QPixmap mark = SymbolIcons::pixmap(symbol, QSize(11, 11), Qt::white, devicePixelRatioF());
        painter.drawPixmap(QPointF(badge.center().x() - 5.5, badge.center().y() - 5.5), mark);
        textRight = badge.left() - 2;
    }
    const qreal textLeft = tile.right() + 10;
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const QFont nameFont = Theme::font(12, QFont::DemiBold);
    const QFont countFont = Theme::font(10);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF countMetrics(countFont);
    const qreal block = nameMetrics.height() + 1 + countMetrics.height();
    const qreal top = card.center().y() - block / 2;
    painter.setFont(nameFont);
    painter.setPen(Theme::primaryText());
    painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_board.name, Qt::ElideRight, textWidth));
    painter.setFont(countFont);
    painter.setPen(Theme::metadataText());
    painter.drawText(QRectF(textLeft, top + nameMetrics.height() + 1, textWidth, countMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, BoardMoveRules::itemCount(int(m_board.items.size())));
}

void TargetBoardCard::dragEnterEvent(QDragEnterEvent* event)
{
    if (!carriesContent(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setTargeted(true);
}

void TargetBoardCard::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TargetBoardCard::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setTargeted(false);
}

void TargetBoardCard::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    if (!m_onDrop || !m_onDrop(m_board, event->modifiers())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace quorvane

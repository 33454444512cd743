/*
 * Provides two mouse controls for a board row: a grip that turns a left-button drag into
 * dragRequested(), and a round chevron that emits clicked() when the left button is released over
 * it. Both report through signals alone and change nothing in the row; the hover and expanded
 * states they paint are set from outside.
 */
#include "boards/panel/BoardRowControls.h"

#include "boards/BoardRowText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

BoardRowDragHandle::BoardRowDragHandle(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(12, 24);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag to reorder this item"));
    setAccessibleName(toolTip());
}

void BoardRowDragHandle::setRowHovered(bool hovered)
{
    if (m_rowHovered == hovered)
        return;
    m_rowHovered = hovered;
    update();
}

void BoardRowDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor tint = Theme::withOpacity(Theme::metadataText(), m_rowHovered ? 0.9 : 0.45);
    const int pixels = 10;
    const QPixmap symbol =
        SymbolIcons::pixmap(QStringLiteral("line.3.horizontal"), QSize(pixels, pixels), tint, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - pixels) / 2.0, (height() - pixels) / 2.0), symbol);
}

void BoardRowDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget, so other buttons act as if the grip were
        // not there.
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void BoardRowDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // The distance is counted along both axes: with a threshold of 10, a move of 3 across and 4
    // down is 7 and starts nothing.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the signal, so one press asks for at most one drag, even if a drag loop run
    // by the receiver swallows the release.
    m_pressed = false;
    Q_EMIT dragRequested();
}

void BoardRowDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the grip is not a click on the row: it pastes nothing.
    m_pressed = false;
    event->accept();
}

BoardExpandButton::BoardExpandButton(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setExpanded(false);
}

void BoardExpandButton::setExpanded(bool expanded)
{
    // There is no early return for an unchanged value, because the constructor's call must still
    // set the tooltip and name.
    m_expanded = expanded;
    setToolTip(BoardRowText::expandHelp(expanded));
    setAccessibleName(toolTip());
    update();
}

void BoardExpandButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::glassBadgeFill());
    painter.drawEllipse(QRectF(0, 0, side, side));
    const int pixels = 10;
    const QPixmap symbol =
        SymbolIcons::pixmap(QStringLiteral("chevron.down"), QSize(pixels, pixels), Theme::metadataText(),
                            devicePixelRatioF());
    // With the origin at the centre, the half turn flips the chevron in place.
    painter.translate(side / 2.0, side / 2.0);
    if (m_expanded)
        painter.rotate(180);
    painter.drawPixmap(QPointF(-pixels / 2.0, -pixels / 2.0), symbol);
}

void BoardExpandButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BoardExpandButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Releasing outside the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void BoardExpandButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release that follows still emits clicked(), so two quick clicks send two signals.
    event->accept();
}

} // namespace quorvane

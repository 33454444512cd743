/*
 * Moves or resizes a window that has no frame of its own to grab. Both handles work alike: a left
 * press records the pointer's global position and the window's starting place, each move applies
 * the whole distance since then, and the release ends it. The resize handles also supply their own
 * place, cursor and accessible name per edge, while the size arithmetic is left to
 * BoardPanelFrame.
 */
#include "boards/ui/WindowChromeHandles.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

WindowDragHandle::WindowDragHandle(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Move the board panel"));
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event)
{
    // The base handler ignores the press, so other buttons go on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Global coordinates are needed because the handle travels with its window: a local position
    // would shift with every move.
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = window()->pos();
    event->accept();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Counted from the press, not from the last move, so no error adds up. Pressed at (150, 210)
    // with the window at (100, 200), a pointer at (170, 205) puts it at (120, 195).
    window()->move(m_startPos + (event->globalPosition().toPoint() - m_pressGlobal));
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button in mid-drag does not end the drag.
    if (m_dragging && event->button() == Qt::LeftButton)
        m_dragging = false;
}

namespace {

Qt::CursorShape cursorFor(ResizeEdge edge)
{
    switch (edge) {
    case ResizeEdge::top:
    case ResizeEdge::bottom:
        return Qt::SizeVerCursor;
    case ResizeEdge::left:
    case ResizeEdge::right:
        return Qt::SizeHorCursor;
    case ResizeEdge::topLeft:
    case ResizeEdge::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeEdge::topRight:
    case ResizeEdge::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    // Reached only by a value outside the enumerators; the same goes for the returns after the
    // other two switches.
    return Qt::ArrowCursor;
}

QString nameFor(ResizeEdge edge)
{
    switch (edge) {
    case ResizeEdge::top: return QStringLiteral("Resize from the top edge");
    case ResizeEdge::bottom: return QStringLiteral("Resize from the bottom edge");
    case ResizeEdge::left: return QStringLiteral("Resize from the left edge");
    case ResizeEdge::right: return QStringLiteral("Resize from the right edge");
    case ResizeEdge::topLeft: return QStringLiteral("Resize from the top-left corner");
    case ResizeEdge::topRight: return QStringLiteral("Resize from the top-right corner");
    case ResizeEdge::bottomLeft: return QStringLiteral("Resize from the bottom-left corner");
    case ResizeEdge::bottomRight: return QStringLiteral("Resize");
    }
    return {};
}

} // namespace

WindowResizeHandle::WindowResizeHandle(ResizeEdge edge, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
{
    setCursor(cursorFor(edge));
    setAccessibleName(nameFor(edge));
    setObjectName(QStringLiteral("resizeHandle"));
}

// Strips are 5 pixels thick and leave 14 at each end for the corners. In a 400 x 600 area the top
// strip is 372 wide, from x 14 to 386. Under 28 pixels the length is held at 0 rather than going
// negative. The bottom-right handle is larger, 18 x 18 at (380, 580), and stays 2 pixels off both
// edges.
QRect WindowResizeHandle::placement(ResizeEdge edge, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    switch (edge) {
    case ResizeEdge::top: return QRect(14, 0, std::max(0, w - 28), 5);
    case ResizeEdge::bottom: return QRect(14, h - 5, std::max(0, w - 28), 5);
    case ResizeEdge::left: return QRect(0, 14, 5, std::max(0, h - 28));
    case ResizeEdge::right: return QRect(w - 5, 14, 5, std::max(0, h - 28));
    case ResizeEdge::topLeft: return QRect(0, 0, 14, 14);
    case ResizeEdge::topRight: return QRect(w - 14, 0, 14, 14);
    case ResizeEdge::bottomLeft: return QRect(0, h - 14, 14, 14);
    case ResizeEdge::bottomRight: return QRect(w - 20, h - 20, 18, 18);
    }
    return {};
}

void WindowResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_resizing = true;
    m_pressGlobal = event->globalPosition().toPoint();
    // geometry() leaves out any window frame, as setGeometry() does in the move handler, so the
    // two match.
    m_startFrame = window()->geometry();
    event->accept();
}

void WindowResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_resizing)
        return;
    QWidget* top = window();
    // The window's own minimum is never below the panel's.
    const QSize minimum = top->minimumSize().expandedTo(BoardPanelFrame::minimumSize);
    // Resizing from the starting frame lets a window stopped at its minimum follow again once the
    // pointer comes back past the point where it stopped.
    top->setGeometry(BoardPanelFrame::resized(m_edge, m_startFrame, event->globalPosition().toPoint() - m_pressGlobal,
                                              minimum));
}

void WindowResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizing && event->button() == Qt::LeftButton)
        m_resizing = false;
}

void WindowResizeHandle::paintEvent(QPaintEvent*)
{
    if (m_edge != ResizeEdge::bottomRight)
        return;
    QPainter painter(this);
    const QColor color = Theme::withOpacity(Theme::metadataText(), 0.55);
    const QPixmap grip = SymbolIcons::pixmap(QStringLiteral("arrow.down.right"), QSize(9, 9), color, devicePixelRatioF());
    if (!grip.isNull()) {
        painter.drawPixmap(QPoint((width() - 9) / 2, (height() - 9) / 2), grip);
        return;
    }
    // Without the icon, an arrow is drawn by hand. In the 18 x 18 handle the centre is (9, 9): the
    // shaft runs from (5, 5) to (13, 13), and the two arms meet it there.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(width() / 2.0, height() / 2.0);
    painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    painter.drawLine(c + QPointF(4, 0), c + QPointF(4, 4));
    painter.drawLine(c + QPointF(0, 4), c + QPointF(4, 4));
}

} // namespace quorvane

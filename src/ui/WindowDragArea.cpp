/*
 * Moves a window by presses on an empty area. A left press first offers the move to the window
 * system; only when there is no native window or it declines does the press store an offset. That
 * offset alone makes later moves shift the window, until the left button's release clears it.
 */
#include "ui/WindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace quorvane {

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QWidget* top = window();
    if (QWindow* handle = top->windowHandle(); handle && handle->startSystemMove())
        return;
    // Pointer at (510, 320) over a window at (500, 300) stores (10, 20); a pointer at (530, 340)
    // then puts the window at (520, 320).
    m_pressOffset = event->globalPosition().toPoint() - top->pos();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressOffset || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    window()->move(event->globalPosition().toPoint() - *m_pressOffset);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressOffset) {
        m_pressOffset.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvane

#pragma once

#include "boards/BoardPanelFrame.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace quorvane {

// A strip that moves its window while the left button drags on it. The
// panel has no title bar; the header lies on one of these, its controls on
// top taking their own clicks.
class WindowDragHandle : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragHandle(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

// An invisible handle on one edge or corner that resizes its window by
// following the pointer until the button is released, never below the
// window's minimum size. The bottom-right one shows a small grip.
class WindowResizeHandle : public QWidget {
    Q_OBJECT
public:
    WindowResizeHandle(ResizeEdge edge, QWidget* parent = nullptr);
    ResizeEdge edge() const { return m_edge; }

    // Where the handle lies in a content area of `size`.
    static QRect placement(ResizeEdge edge, const QSize& size);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ResizeEdge m_edge;
    bool m_resizing = false;
    QPoint m_pressGlobal;
    QRect m_startFrame;
};

} // namespace quorvane

#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

namespace quorvane {

// An area that moves its window: pressing on it and dragging takes the
// window along. It lies behind other controls, which keep their own
// clicks; only presses on its empty parts start a move.
//
// The window manager moves the window where it can (a move it runs itself
// follows the pointer smoothly and respects screen edges); elsewhere the
// area moves the window by the pointer's travel.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

    bool isDragging() const { return m_pressOffset.has_value(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_pressOffset; // pointer to window origin, while moving by hand
};

} // namespace quorvane

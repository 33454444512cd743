#pragma once

#include <QPoint>
#include <QWidget>

namespace quorvane {

// The grip at the start of a board row: three lines, brighter while the
// pointer is over the row. A drag that starts on it only reorders the
// board; it tells the row, which runs the drag.
class BoardRowDragHandle : public QWidget {
    Q_OBJECT
public:
    explicit BoardRowDragHandle(QWidget* parent = nullptr);

    void setRowHovered(bool hovered);
    bool isRowHovered() const { return m_rowHovered; }
    QSize sizeHint() const override { return {12, 24}; }

Q_SIGNALS:
    void dragRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_rowHovered = false;
    bool m_pressed = false;
    QPoint m_pressPos;
};

// The round control that shows a long text whole and hides it again: a
// chevron pointing down, turned up while the text is expanded.
class BoardExpandButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 22;

    explicit BoardExpandButton(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QSize sizeHint() const override { return {side, side}; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_expanded = false;
};

} // namespace quorvane

#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace quorvane {

class BoardItemRow;

// The box the board list places its rows in by hand. A row whose height
// changes (expanded, edited in place) asks it for a new layout, and so
// does a new width, which may wrap the rows' texts anew.
//
// A screen reader meets it as the list of the board's items: its items are
// the rows there are, in the order they show (whatever order they were
// made in), the row with the keyboard is its focused and selected item,
// and the rows of a multi-selection are checked.
class BoardRowsBox : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> relayout;
        std::function<void()> painted;
        // The rows there are, top to bottom.
        std::function<QList<BoardItemRow*>()> rows;
    };
    BoardRowsBox(Hooks hooks, QWidget* parent = nullptr);

    QList<BoardItemRow*> rowsInOrder() const { return m_hooks.rows ? m_hooks.rows() : QList<BoardItemRow*>(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Hooks m_hooks;
};

} // namespace quorvane

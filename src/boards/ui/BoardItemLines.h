#pragma once

#include "boards/BoardItem.h"
#include "boards/BoardRowPlaces.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractScrollArea;

namespace quorvane {

// One item of a board row shown in the Boards tab: its number, then its
// text cut to two lines, or the symbol of its kind, its label and a
// preview. A screen reader reads it as a list item with that number and
// text.
class BoardItemLine : public QWidget {
    Q_OBJECT
public:
    BoardItemLine(const BoardItem& item, int index, QWidget* parent = nullptr);
    int index() const { return m_index; }

private:
    int m_index;
};

// The items of a board, listed under its row in the picker's Boards tab.
//
// Only the lines in and near the view of the tab's scroll area exist: they
// are made as they scroll into reach and go as they leave it, while the
// rest of the list keeps its place by the heights lines had (or an
// estimate), kept with running totals (BoardRowPlaces), as the board
// panel's own list does. Showing a board of half a million items makes a
// screenful of lines, and a layout pass of the tab meets one widget.
class BoardItemLines : public QWidget {
    Q_OBJECT
public:
    explicit BoardItemLines(QList<BoardItem> items, QWidget* parent = nullptr);

    qsizetype itemCount() const { return m_items.size(); }
    // The lines there are, top to bottom.
    QList<BoardItemLine*> lines() const { return m_lines.values(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The tab's scroll area moving or resizing what holds the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchView();
    void layoutLines();
    void layoutLinesOnce();
    int lineHeight(BoardItemLine* line, int width) const;
    // Brings the tab's layout up to this list's new height at once, so that
    // its scroll range takes it before the view is kept in place.
    void settleLayout();

    QList<BoardItem> m_items;
    BoardRowPlaces m_places;
    QMap<int, BoardItemLine*> m_lines; // by item index
    QPointer<QAbstractScrollArea> m_area;
    std::vector<int> m_measured; // the lines measured at that width
    int m_measuredWidth = -1;
    bool m_laying = false;
    bool m_layoutAgain = false;
};

} // namespace quorvane

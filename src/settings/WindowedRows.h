#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <utility>

class QAbstractScrollArea;

namespace quorvane {

// The rows of a list that may be very long, each as tall as the others.
// The list is as tall as all its rows, but rows exist only for the entries
// in and near the view of the area it scrolls in (a page of them without
// one), placed by hand, so that showing the list, scrolling it and
// changing one entry cost the same whatever its length.
class WindowedRows : public QWidget {
    Q_OBJECT
public:
    // The rows made without a scrolling area to follow.
    static constexpr int pageSize = 20;

    explicit WindowedRows(QWidget* parent = nullptr);

    // How many entries the list has; rows exist for some of them.
    int count() const { return m_count; }
    int madeRows() const { return int(m_rows.size()); }
    // The rows there are, top to bottom, with the position of each one's entry.
    QList<std::pair<int, QWidget*>> rowsInOrder() const;
    // The row of the entry at `position`, when it is made.
    QWidget* rowAt(int position) const { return m_rows.value(position); }
    // The height of one row and the gap below it.
    int rowPitch() const { return m_rowHeight + spacing; }
    int rowHeight() const { return m_rowHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // How many entries at the start and at the end two lists share, as
    // `same` compares them: what changed lies between.
    template <typename List, typename Same>
    static std::pair<int, int> sharedEnds(const List& before, const List& after, Same same)
    {
        const int oldCount = int(before.size());
        const int newCount = int(after.size());
        int head = 0;
        while (head < oldCount && head < newCount && same(before.at(head), after.at(head)))
            ++head;
        int tail = 0;
        while (tail < oldCount - head && tail < newCount - head
               && same(before.at(oldCount - 1 - tail), after.at(newCount - 1 - tail)))
            ++tail;
        return {head, tail};
    }

protected:
    // The row of the entry at `position`, made as a child of this list.
    virtual QWidget* makeRow(int position) = 0;
    // A kept row now shows the entry at `position`.
    virtual void rowMoved(QWidget* row, int position);

    // Every row is this tall.
    void setRowHeight(int height);
    // The list now has `newCount` entries, of which the first `head` and the
    // last `tail` are those it had at the same distance from its ends: they
    // keep their rows (moved to their new place), and only the entries that
    // came or went make or lose one.
    void entriesChanged(int oldCount, int newCount, int head, int tail);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int spacing = 4;
    void queueCheck();
    // Makes the rows in reach, lets go of the others and places them all.
    void layoutRows();

    QPointer<QAbstractScrollArea> m_area;
    QMap<int, QWidget*> m_rows; // by the position of their entry
    int m_count = 0;
    int m_rowHeight = 0;
    bool m_checkQueued = false;
};

} // namespace quorvane

/*
 * Leaves the placing of the rows to its owner: layout requests, width changes and paints go out
 * through the hooks given at construction. The accessible list at the top reads the rows through
 * the same hooks on each query, so it keeps no copy that could fall behind. The factory registered
 * by the constructor makes that list when Qt asks for a box's accessible interface.
 */
#include "boards/ui/BoardRowsBox.h"

#include "boards/panel/BoardItemRow.h"
#include "ui/AccessibleFactory.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QResizeEvent>

namespace quorvane {

namespace {

class BoardRowsListAccessible : public QAccessibleWidget {
public:
    explicit BoardRowsListAccessible(BoardRowsBox* box) : QAccessibleWidget(box, QAccessible::List) {}

    BoardRowsBox* box() const { return static_cast<BoardRowsBox*>(widget()); }

    // Off the screen with its rows, under a dialog.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Board items");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(shownRows().size()); }
    // The rows are read anew here, so an index taken from an earlier childCount() may no longer
    // fit; it gets null.
    QAccessibleInterface* child(int index) const override
    {
        const QList<BoardItemRow*> rows = shownRows();
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<BoardItemRow*> rows = shownRows();
        for (int i = 0; i < rows.size(); ++i)
            if (child && child->object() == rows.at(i))
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // A screen reader asks in screen coordinates, hence the mapping of each row's corner.
        for (BoardItemRow* row : shownRows())
            if (QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(row);
        return nullptr;
    }

private:
    // Rows on their way out (hidden, deleted on the next turn) are none.
    QList<BoardItemRow*> shownRows() const
    {
        QList<BoardItemRow*> rows = box()->rowsInOrder();
        // Only a row's own hidden state counts: isVisible() would also drop every row while a
        // parent is hidden.
        rows.removeIf([](const BoardItemRow* row) { return row->isHidden(); });
        return rows;
    }
};

QAccessibleInterface* boardRowsListAccessible(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<BoardRowsBox*>(object))
        return new BoardRowsListAccessible(box);
    // Null for other objects lets Qt go on to the other factories.
    return nullptr;
}

} // namespace

BoardRowsBox::BoardRowsBox(Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
{
    installAccessibleFactoryOnce(boardRowsListAccessible);
    setObjectName(QStringLiteral("boardRows"));
}

bool BoardRowsBox::event(QEvent* event)
{
    // Qt posts this to a parent without a layout when a child's size hint changes, which is how a
    // row that grows gets room.
    if (event->type() == QEvent::LayoutRequest) {
        if (m_hooks.relayout)
            m_hooks.relayout();
        return true;
    }
    return QWidget::event(event);
}

void BoardRowsBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone asks for nothing, so a relayout that sets the box's height does not
    // set off another.
    if (event->size().width() != event->oldSize().width() && m_hooks.relayout)
        m_hooks.relayout();
}

void BoardRowsBox::paintEvent(QPaintEvent*)
{
    if (m_hooks.painted)
        m_hooks.painted();
}

} // namespace quorvane

#include "boards/ui/BoardRowAccessibility.h"

#include "boards/ui/BoardItemLines.h"
#include "boards/ui/BoardItemResultRow.h"
#include "boards/ui/BoardRowView.h"
#include "ui/AccessibleFactory.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

// A row the keyboard reaches through its list: the keyboard's row is the
// selected one, and the focused one while its list has the keyboard.
QAccessible::State listRowState(QAccessible::State state, QWidget* row, bool highlighted)
{
    state.offscreen = state.offscreen || isOutOfReach(row);
    state.focusable = true;
    state.selectable = true;
    state.selected = highlighted;
    const QWidget* focus = QApplication::focusWidget();
    state.focused = highlighted && focus && focus->isAncestorOf(row);
    return state;
}

class BoardRowAccessible : public QAccessibleWidget {
public:
    explicit BoardRowAccessible(BoardRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    BoardRowView* row() const { return static_cast<BoardRowView*>(widget()); }

    QAccessible::State state() const override
    {
        return listRowState(QAccessibleWidget::state(), row(), row()->isHighlighted());
    }
    QStringList actionNames() const override
    {
        // Under the delete question, nothing but the question answers.
        return isCovered(row()) ? QStringList() : QStringList{pressAction(), showMenuAction()};
    }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name == pressAction())
            return QStringLiteral("Open this board");
        if (name == showMenuAction())
            return QStringLiteral("Show the board's menu");
        return QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override
    {
        // After the request: opening the board may close the tab's window.
        const bool press = name == pressAction();
        if ((!press && name != showMenuAction()) || isCovered(row()))
            return;
        QTimer::singleShot(0, row(), [guard = QPointer<BoardRowView>(row()), press] {
            if (!guard)
                return;
            if (press)
                guard->open();
            else
                guard->showMenuAtRow();
        });
    }
};

// An item found by the tab's search: pressed, its board opens at it.
class ItemResultAccessible : public QAccessibleWidget {
public:
    explicit ItemResultAccessible(BoardItemResultRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    BoardItemResultRow* row() const { return static_cast<BoardItemResultRow*>(widget()); }

    QAccessible::State state() const override
    {
        return listRowState(QAccessibleWidget::state(), row(), row()->isHighlighted());
    }
    QStringList actionNames() const override { return isCovered(row()) ? QStringList() : QStringList{pressAction()}; }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name == pressAction())
            return row()->toolTip();
        return QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || isCovered(row()))
            return;
        // After the request: opening the board closes the tab's window.
        QTimer::singleShot(0, row(), [guard = QPointer<BoardItemResultRow>(row())] {
            if (guard)
                guard->open();
        });
    }
};

// A board's items shown under its row: the lines there are, in the order
// they show (whatever order they were made in); lines on their way out are
// none.
class ItemLinesAccessible : public QAccessibleWidget {
public:
    explicit ItemLinesAccessible(BoardItemLines* lines) : QAccessibleWidget(lines, QAccessible::List) {}

    int childCount() const override { return int(shownLines().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<BoardItemLine*> lines = shownLines();
        return index >= 0 && index < lines.size() ? QAccessible::queryAccessibleInterface(lines.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(shownLines().indexOf(qobject_cast<BoardItemLine*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (BoardItemLine* line : shownLines())
            if (QRect(line->mapToGlobal(QPoint(0, 0)), line->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(line);
        return nullptr;
    }

private:
    QList<BoardItemLine*> shownLines() const
    {
        QList<BoardItemLine*> lines = static_cast<BoardItemLines*>(widget())->lines();
        lines.removeIf([](const BoardItemLine* line) { return line->isHidden(); });
        return lines;
    }
};

const char* const kBoardsListProperty = "quorvaneBoardsTabList";

class BoardsListAccessible : public QAccessibleWidget {
public:
    explicit BoardsListAccessible(QWidget* list) : QAccessibleWidget(list, QAccessible::List) {}

    QAccessibleInterface* focusChild() const override
    {
        if (!widget()->hasFocus())
            return nullptr;
        for (const QObject* each : widget()->children()) {
            const auto* board = qobject_cast<const BoardRowView*>(each);
            const auto* item = qobject_cast<const BoardItemResultRow*>(each);
            // Rows that went with a rebuild wait hidden for their deletion.
            const QWidget* row = board ? static_cast<const QWidget*>(board) : item;
            if (row && !row->isHidden() && (board ? board->isHighlighted() : item->isHighlighted()))
                return QAccessible::queryAccessibleInterface(const_cast<QObject*>(each));
        }
        return nullptr;
    }
};

QAccessibleInterface* boardsTabRowAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kBoardsListProperty).toBool())
        return new BoardsListAccessible(static_cast<QWidget*>(object));
    if (auto* row = qobject_cast<BoardRowView*>(object))
        return new BoardRowAccessible(row);
    if (auto* result = qobject_cast<BoardItemResultRow*>(object))
        return new ItemResultAccessible(result);
    // A board's items, shown under its row: those in view, in order.
    if (auto* lines = qobject_cast<BoardItemLines*>(object))
        return new ItemLinesAccessible(lines);
    if (auto* line = qobject_cast<BoardItemLine*>(object))
        return new QAccessibleWidget(line, QAccessible::ListItem);
    // The grip only drags, which no screen reader does.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->objectName() == QLatin1String("dragHandle") && widget->parentWidget()
        && qobject_cast<BoardRowView*>(widget->parentWidget()->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void makeBoardsTabList(QWidget& list)
{
    installBoardsTabRowAccessibility();
    list.setProperty(kBoardsListProperty, true);
}

void installBoardsTabRowAccessibility()
{
    installAccessibleFactoryOnce(boardsTabRowAccessible);
}

} // namespace quorvane

#include "boards/ui/BoardRowAccessibility.h"

#include "boards/ui/BoardRowView.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

class BoardRowAccessible : public QAccessibleWidget {
public:
    explicit BoardRowAccessible(BoardRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    BoardRowView* row() const { return static_cast<BoardRowView*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || isScrolledAway(row());
        return state;
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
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
        if (!press && name != showMenuAction())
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

QAccessibleInterface* boardsTabRowAccessible(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<BoardRowView*>(object))
        return new BoardRowAccessible(row);
    // The grip only drags, which no screen reader does.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->objectName() == QLatin1String("dragHandle") && widget->parentWidget()
        && qobject_cast<BoardRowView*>(widget->parentWidget()->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void installBoardsTabRowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(boardsTabRowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvane

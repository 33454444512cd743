#include "boards/panel/BoardRowAccessible.h"

#include "boards/BoardRowText.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardKeyBadge.h"
#include "boards/panel/BoardRowControls.h"
#include "ui/AccessibleFactory.h"
#include "ui/ItemRowActions.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

// Runs `work` after the current event: a press may remove the row, and
// with it this interface.
template <typename Widget, typename Work>
void later(Widget* widget, Work work)
{
    QTimer::singleShot(0, widget, [guard = QPointer<Widget>(widget), work] {
        if (guard)
            work(*guard);
    });
}

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(BoardItemRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    BoardItemRow* row() const { return static_cast<BoardItemRow*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The arrows reach every row, whether or not it stands in the Tab order.
        state.focusable = true;
        // The row with the keyboard is the list's chosen one, what Return
        // pastes; the rows of a multi-selection are checked.
        state.selectable = true;
        state.selected = row()->hasFocus();
        state.active = row()->hasFocus();
        state.checkable = true;
        state.checked = row()->isSelected();
        // Rows are made a little beyond the list's view: those are not on
        // screen, nor are rows under a dialog.
        state.offscreen = state.offscreen || isOutOfReach(row());
        return state;
    }
    QStringList actionNames() const override
    {
        if (isCovered(row()))
            return {};
        return {pressAction(), showMenuAction(), toggleAction()};
    }
    QString localizedActionDescription(const QString& name) const override
    {
        const QString described = ItemRowActions::description(name);
        return described.isEmpty() ? QAccessibleWidget::localizedActionDescription(name) : described;
    }
    QStringList keyBindingsForAction(const QString& name) const override { return ItemRowActions::keyBindings(name); }
    void doAction(const QString& name) override
    {
        if (isCovered(row()))
            return;
        if (name == pressAction())
            later(row(), [](BoardItemRow& row) { row.paste(); });
        else if (name == showMenuAction())
            later(row(), [](BoardItemRow& row) { row.showContextMenuAtRow(); });
        else if (name == toggleAction())
            later(row(), [](BoardItemRow& row) { Q_EMIT row.toggleSelectRequested(); });
    }
};

class ExpandAccessible : public QAccessibleWidget {
public:
    explicit ExpandAccessible(BoardExpandButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    BoardExpandButton* button() const { return static_cast<BoardExpandButton*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = button()->isExpanded();
        state.collapsed = !button()->isExpanded();
        state.offscreen = state.offscreen || isOutOfReach(button());
        return state;
    }
    QStringList actionNames() const override { return isCovered(button()) ? QStringList() : QStringList{pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && !isCovered(button()))
            later(button(), [](BoardExpandButton& button) { Q_EMIT button.clicked(); });
    }
};

// A picture of the row (its key badge, its grip): off screen with the row.
class RowPictureAccessible : public QAccessibleWidget {
public:
    RowPictureAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }
};

class BadgeAccessible : public RowPictureAccessible {
public:
    explicit BadgeAccessible(BoardKeyBadge* badge) : RowPictureAccessible(badge, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const QChar key = static_cast<BoardKeyBadge*>(widget())->key();
        // Read as the keys to press; the tooltip says what they do.
        if (t == QAccessible::Name)
            return BoardRowText::hotkeyModifiers() + QLatin1Char('+') + key;
        if (t == QAccessible::Description)
            return BoardRowText::hotkeyHelp(key);
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* boardRowAccessible(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<BoardItemRow*>(object))
        return new RowAccessible(row);
    if (auto* expand = qobject_cast<BoardExpandButton*>(object))
        return new ExpandAccessible(expand);
    if (auto* badge = qobject_cast<BoardKeyBadge*>(object))
        return new BadgeAccessible(badge);
    // The grip only drags, which no screen reader does: it is read as the
    // picture it is, by the help it gives the pointer.
    if (auto* handle = qobject_cast<BoardRowDragHandle*>(object))
        return new RowPictureAccessible(handle, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void installBoardRowAccessibility()
{
    installAccessibleFactoryOnce(boardRowAccessible);
}

} // namespace quorvane

#include "ui/ScrolledAwayAccessibility.h"

#include "ui/AccessibleFactory.h"
#include "ui/ScrolledAway.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace quorvane {

namespace {

// Qt's description of a widget, answered as Qt answers but for the state.
// Qt keeps its description registered too; this one is the widget's face
// on the bus, and takes Qt's along when the widget goes.
class ClippedInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit ClippedInterface(QAccessibleInterface* qt)
        : m_qt(qt)
        , m_qtId(QAccessible::uniqueId(qt))
        , m_object(qt->object())
        , m_widget(qobject_cast<QWidget*>(qt->object()))
    {
    }
    ~ClippedInterface() override
    {
        if (QAccessible::accessibleInterface(m_qtId) == m_qt)
            QAccessible::deleteAccessibleInterface(m_qtId);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_qt->state();
        if (!state.invisible && isOutOfReach(m_widget))
            state.offscreen = true;
        return state;
    }

    bool isValid() const override { return m_qt->isValid(); }
    // Read without Qt's description: when the application ends, Qt deletes
    // every description in turn and may have deleted that one already.
    QObject* object() const override { return m_object; }
    QWindow* window() const override { return m_qt->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_qt->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return hidesRows() ? nullptr : m_qt->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return hidesRows() ? nullptr : m_qt->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_qt->parent(); }
    QAccessibleInterface* child(int index) const override { return hidesRows() ? nullptr : m_qt->child(index); }
    int childCount() const override { return hidesRows() ? 0 : m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return hidesRows() ? -1 : m_qt->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_qt->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { m_qt->setText(t, text); }
    QRect rect() const override { return m_qt->rect(); }
    QAccessible::Role role() const override { return m_qt->role(); }
    QColor foregroundColor() const override { return m_qt->foregroundColor(); }
    QColor backgroundColor() const override { return m_qt->backgroundColor(); }
    // Text, value, table...: Qt's own, untouched. The actions are Qt's but
    // while a cover lies over the widget.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return qtActions() ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
        return m_qt->interface_cast(type);
    }

    QStringList actionNames() const override { return covered() ? QStringList() : qtActions()->actionNames(); }
    QString localizedActionName(const QString& name) const override { return qtActions()->localizedActionName(name); }
    QString localizedActionDescription(const QString& name) const override
    {
        return qtActions()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return qtActions()->keyBindingsForAction(name);
    }
    void doAction(const QString& name) override
    {
        if (!covered())
            qtActions()->doAction(name);
    }

private:
    QAccessibleActionInterface* qtActions() const
    {
        return static_cast<QAccessibleActionInterface*>(m_qt->interface_cast(QAccessible::ActionInterface));
    }
    bool covered() const { return m_widget && isCovered(m_widget); }

    // Qt places the rows of an item view by the view alone, and calls them
    // showing while the view itself is hidden (the list of a closed combo
    // box). Rows of a view off the screen are none a reader could meet.
    bool hidesRows() const
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(m_widget.data());
        return view && !view->isVisible();
    }

    QAccessibleInterface* m_qt;
    QAccessible::Id m_qtId;
    QPointer<QObject> m_object;
    QPointer<QWidget> m_widget;
};

bool s_askingQt = false;

QAccessibleInterface* clippedInterface(const QString& className, QObject* object)
{
    // Asked for each class of the object, most derived first: our own
    // classes with interfaces of their own have answered before Qt's class
    // names come up.
    if (s_askingQt || !object || !object->isWidgetType() || !className.startsWith(QLatin1Char('Q')))
        return nullptr;
    s_askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    s_askingQt = false;
    return qt ? new ClippedInterface(qt) : nullptr;
}

} // namespace

void installScrolledAwayStates()
{
    installAccessibleFactoryOnce(clippedInterface);
}

} // namespace quorvane

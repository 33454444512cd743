#include "ui/WindowAccessibility.h"

#include "ui/AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quorvane {

namespace {

// True when Qt itself knows nothing better about `widget` than that it is
// a QWidget: our own classes built straight on QWidget, or a bare one.
// Dialogs, menus, labels and the rest keep Qt's own description.
bool builtOnPlainWidget(const QObject& widget)
{
    const QMetaObject* meta = widget.metaObject();
    while (meta && qstrncmp(meta->className(), "quorvane::", 10) == 0)
        meta = meta->superClass();
    return meta && qstrcmp(meta->className(), "QWidget") == 0;
}

// Asked for while the widget is a window, which it may stop being: a card
// or a logo made on its own (and named then) and put into a window later.
// Its role follows what it is at each question, not what it was when
// first asked.
class PlainWidgetAccessible : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    QAccessible::Role role() const override
    {
        return widget()->isWindow() ? windowRole(*widget()) : QAccessible::Client;
    }
};

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked once per class of the object, most derived first: answer only
    // then, or Qt's own answer for a base class would be shadowed anyway.
    if (!widget->isWindow() || className != QLatin1String(object->metaObject()->className())
        || !builtOnPlainWidget(*object))
        return nullptr;
    return new PlainWidgetAccessible(widget);
}

} // namespace

QAccessible::Role windowRole(const QWidget& window)
{
    switch (window.windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
        return QAccessible::Dialog;
    case Qt::ToolTip:
        // Our tool-tip windows are toasts: a short notice that passes.
        return QAccessible::Notification;
    default:
        return QAccessible::Window;
    }
}

void installWindowRoles()
{
    installAccessibleFactoryOnce(windowInterface);
}

} // namespace quorvane

#include "ui/AccessibleAlert.h"

#include "ui/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace quorvane {

namespace {

const char* const alertProperty = "quorvaneAccessibleAlert";

class AlertInterface : public QAccessibleWidget {
public:
    explicit AlertInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* alertInterface(const QString& className, QObject* object)
{
    // Asked once per class of the object, most derived first: answered
    // then, before Qt's own answer for a base class such as QLabel.
    if (!object || !object->isWidgetType() || !object->property(alertProperty).toBool()
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new AlertInterface(static_cast<QWidget*>(object));
}

void send(QWidget* notice, QAccessible::Event type)
{
    QAccessibleEvent event(notice, type);
    QAccessible::updateAccessibility(&event);
}

// Sends the alert each time the notice shows.
class AlertOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* notice = static_cast<QWidget*>(watched);
            send(notice, QAccessible::Alert);
            // Qt keeps a tool-tip window's showing to itself.
            if (notice->windowType() == Qt::ToolTip)
                send(notice, QAccessible::ObjectShow);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void AccessibleAlert::attach(QWidget* notice)
{
    installAccessibleFactoryOnce(alertInterface);
    if (!notice || notice->property(alertProperty).toBool())
        return;
    notice->setProperty(alertProperty, true);
    // Described before it was marked: described again, as an alert.
    if (QAccessibleInterface* described = QAccessible::queryAccessibleInterface(notice);
        described && described->role() != QAccessible::AlertMessage)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
    notice->installEventFilter(new AlertOnShow(notice));
}

void AccessibleAlert::show(QWidget* notice)
{
    if (!notice->isVisible()) {
        notice->show();
        return;
    }
    send(notice, QAccessible::Alert);
    send(notice, QAccessible::ObjectShow);
}

} // namespace quorvane

#include "ui/AccessibleAlert.h"

#include "ui/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QTimer>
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

const char* const spokenLineName = "quorvaneSpokenLine";

// The line that says what AccessibleAlert::say is given: a speck in its
// window's corner that draws nothing, takes no click nor the keyboard, and
// goes from the tree a while after it last spoke.
class SpokenLine : public QWidget {
public:
    explicit SpokenLine(QWidget* window) : QWidget(window), m_retire(new QTimer(this))
    {
        setObjectName(QLatin1String(spokenLineName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        hide();
        m_retire->setSingleShot(true);
        m_retire->setInterval(10000);
        connect(m_retire, &QTimer::timeout, this, &QWidget::hide);
    }

    void speak(const QString& text)
    {
        setAccessibleName(text);
        AccessibleAlert::show(this);
        m_retire->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QTimer* m_retire;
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

void AccessibleAlert::say(QWidget* within, const QString& text)
{
    if (!within || text.isEmpty())
        return;
    QWidget* window = within->window();
    auto* line = static_cast<SpokenLine*>(
        window->findChild<QWidget*>(QLatin1String(spokenLineName), Qt::FindDirectChildrenOnly));
    if (!line) {
        line = new SpokenLine(window);
        attach(line);
    }
    line->speak(text);
}

} // namespace quorvane

#pragma once

// The accessibility events this process sends, as a screen reader's bridge
// would receive them, recorded in the process: each with the role and name
// of the object it is about, read when it was sent. Qt sends none while no
// bridge is active: only where one runs (the X11 tests' own bus).
#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quorvane::test {

struct AccessibleEventRecord {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QPointer<QObject> object;
};

class AccessibleEventLog {
public:
    AccessibleEventLog()
    {
        Q_ASSERT(!s_log);
        s_log = this;
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~AccessibleEventLog()
    {
        // The handler it stood in for (a filter of the program's own) takes
        // the events again.
        QAccessible::installUpdateHandler(m_previous);
        s_log = nullptr;
    }
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    const QList<AccessibleEventRecord>& events() const { return m_events; }
    void clear() { m_events.clear(); }

    // How many events of `type` were about `object`.
    int count(QAccessible::Event type, const QObject* object) const
    {
        int n = 0;
        for (const AccessibleEventRecord& e : m_events)
            n += e.type == type && e.object == object;
        return n;
    }

    // The names of alerts that turned showing, as a reader announces them.
    QStringList shownAlerts() const
    {
        QStringList names;
        for (const AccessibleEventRecord& e : m_events)
            if (e.type == QAccessible::ObjectShow && e.role == QAccessible::AlertMessage)
                names.append(e.name);
        return names;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        if (!s_log)
            return;
        AccessibleEventRecord r{event->type(), QAccessible::NoRole, {}, event->object()};
        if (QAccessibleInterface* iface = event->accessibleInterface()) {
            r.role = iface->role();
            r.name = iface->text(QAccessible::Name);
        }
        s_log->m_events.append(r);
    }

    static inline AccessibleEventLog* s_log = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
    QList<AccessibleEventRecord> m_events;
};

// The words of the alerts showing in `window` now, as a screen reader
// finds them there: what it was told last by each. (Without a bridge, as
// offscreen, no event is sent at all; what is there to read is.)
inline QStringList alertsShowingIn(const QWidget* window)
{
    QStringList names;
    for (QWidget* each : window->findChildren<QWidget*>())
        if (QAccessibleInterface* iface = each->isVisible() ? QAccessible::queryAccessibleInterface(each) : nullptr;
            iface && iface->role() == QAccessible::AlertMessage)
            names.append(iface->text(QAccessible::Name));
    return names;
}

} // namespace quorvane::test

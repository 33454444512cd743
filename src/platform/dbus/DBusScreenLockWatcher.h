#pragma once

#include "platform/ScreenLockSignalFilter.h"
#include "platform/ScreenLockWatcher.h"

#include <QDBusConnection>
#include <QList>

class QDBusMessage;
class QDBusServiceWatcher;

namespace quorvane {

// Screen locks as the desktop reports them over D-Bus:
//  - on the system bus, logind's Lock and Unlock signals and the LockedHint
//    property of our own login session. Only logind can own its name there,
//    so these reports are the ones to rely on;
//  - on the session bus, ActiveChanged(bool) from the running desktop's own
//    locker, under the one name that desktop's locker owns (see
//    lockerNamesFor). It is heard for lockers that lock on their own, when
//    idle, without telling logind. Any program may claim any free name on
//    the session bus, so the name of another desktop's locker, or one that
//    no running desktop claims, is not listened to: its owner could be
//    anything.
// A report is believed only from the current owner of the name it claims,
// and one lock gives one screenLocked(); ScreenLockSignalFilter holds both
// rules.
class DBusScreenLockWatcher : public ScreenLockWatcher {
    Q_OBJECT
public:
    // The user's session bus and the system bus, and the desktop named by
    // XDG_CURRENT_DESKTOP.
    explicit DBusScreenLockWatcher(QObject* parent = nullptr);
    // Buses and desktop chosen by the caller (tests run private buses). A
    // bus that is not connected is left out.
    DBusScreenLockWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                          const QString& currentDesktop, QObject* parent = nullptr);
    ~DBusScreenLockWatcher() override;

    bool start() override;
    // "screensaver" while the session bus is listened to, "logind" once our
    // login session was found.
    QStringList watchedSources() const override;

    // The names whose lock reports are believed on the desktop described by
    // `currentDesktop` (XDG_CURRENT_DESKTOP: names separated by colons). Each
    // desktop's session claims its locker's name as it starts and keeps it,
    // so on that desktop a stranger finds the name taken. An unknown
    // desktop, or none, trusts no name there: only logind is heard.
    static QStringList lockerNamesFor(const QString& currentDesktop);
    // logind's object for our session; empty until found.
    QString loginSessionPath() const { return m_sessionPath; }

private Q_SLOTS:
    void onScreenSaverActiveChanged(const QDBusMessage& message);
    void onSessionLock(const QDBusMessage& message);
    void onSessionUnlock(const QDBusMessage& message);
    void onSessionPropertiesChanged(const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Hook {
        QString service, path, interface, member;
        const char* slot;
    };

    void watchScreenSavers();
    void watchLogind();
    bool listenToOwnSession();
    QString findOwnSession();
    bool connectHook(QDBusConnection& bus, QList<Hook>& hooks, const Hook& hook);
    void report(const QString& name, const QDBusMessage& message, ScreenLockSignalFilter::Report report);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    QDBusServiceWatcher* m_sessionOwners = nullptr;
    QDBusServiceWatcher* m_systemOwners = nullptr;
    QList<Hook> m_sessionHooks;
    QList<Hook> m_systemHooks;
    ScreenLockSignalFilter m_filter;
    QStringList m_lockerNames;
    QString m_sessionPath;
    bool m_started = false;
    bool m_screenSaversWatched = false;
};

} // namespace quorvane

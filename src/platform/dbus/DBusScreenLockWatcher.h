#pragma once

#include "platform/ScreenLockSignalFilter.h"
#include "platform/ScreenLockWatcher.h"

#include <QDBusConnection>
#include <QList>

class QDBusMessage;
class QDBusServiceWatcher;

namespace quorvane {

// Screen locks as the desktop reports them over D-Bus:
//  - on the session bus, the screen locker's ActiveChanged(bool) under any of
//    the names the common desktops use (org.freedesktop.ScreenSaver and the
//    GNOME, Cinnamon, MATE and Xfce variants);
//  - on the system bus, logind's Lock and Unlock signals and the LockedHint
//    property of our own login session.
// A report is believed only from the current owner of the name it claims,
// and one lock gives one screenLocked(); ScreenLockSignalFilter holds both
// rules.
class DBusScreenLockWatcher : public ScreenLockWatcher {
    Q_OBJECT
public:
    // The user's session bus and the system bus.
    explicit DBusScreenLockWatcher(QObject* parent = nullptr);
    // Buses chosen by the caller (tests run private ones). A bus that is not
    // connected is left out.
    DBusScreenLockWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                          QObject* parent = nullptr);
    ~DBusScreenLockWatcher() override;

    bool start() override;
    // "screensaver" while the session bus is listened to, "logind" once our
    // login session was found.
    QStringList watchedSources() const override;

    static const QStringList& screenSaverNames();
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
    QString m_sessionPath;
    bool m_started = false;
    bool m_screenSaversWatched = false;
};

} // namespace quorvane

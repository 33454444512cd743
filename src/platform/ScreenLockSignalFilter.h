#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace quorvane {

// Decides which lock reports arriving over the buses become one "the screen
// was locked" for the application.
//
// Trust: anyone on a bus can send a signal that looks like a screen locker's
// or logind's. A report counts only when its sender's unique name is, as
// the bus daemon last told us, the owner of the well-known name the report
// claims to come from.
//
// One lock, one answer: a single lock is usually reported two or three
// times (logind asks the locker to lock, the locker says it is active,
// logind's LockedHint turns true). After the first, further lock reports
// are held back until an unlock is reported. A lock request from logind
// that no locker confirmed does not hold back the next request: a locker
// that says nothing over D-Bus would never report its unlock either, and
// every later lock would be missed. A clipboard cleared twice costs nothing;
// a lock missed leaves it readable at an unattended desk.
class ScreenLockSignalFilter {
public:
    enum class Report {
        Locked,         // a locker, or logind's LockedHint, says the screen is locked
        Unlocked,       // the screen is unlocked again, whoever says so
        LockRequested,  // logind asks the lockers to lock; nothing is locked yet
    };

    // The current owner of `name` as the bus daemon reports it; empty when
    // nobody owns it. A new owner of a name that reported the current lock
    // ends that lock: its unlock would never arrive.
    void setOwner(const QString& name, const QString& uniqueName);
    QString owner(const QString& name) const { return m_owners.value(name); }

    // Whether a message sent by `sender` really comes from `name`.
    bool isFromOwner(const QString& name, const QString& sender) const;

    // True when this report is a new lock the application should act on.
    bool accept(const QString& name, const QString& sender, Report report);

    bool isLocked() const { return m_locked; }

private:
    void forgetLock();

    QHash<QString, QString> m_owners;
    QSet<QString> m_lockedBy;
    bool m_locked = false;
    bool m_confirmed = false;   // a locker, not only a request, stands behind the lock
};

} // namespace quorvane

#pragma once

#include "store/StoredJsonList.h"

#include <QList>
#include <QObject>
#include <QString>

namespace quorvane {

class Clock;
class UserDefaults;

// What the quick pins and the snippet library share: a list the user
// keeps, stored in the settings under one key (read element by element, so
// that one damaged entry costs that one), stamped by the store's clock and
// announced on every change.
class UserListBase : public QObject {
    Q_OBJECT
public:
    UserListBase(UserDefaults& defaults, const Clock& clock, const QString& key, const QString& partialEvent,
                 QObject* parent = nullptr);

Q_SIGNALS:
    void changed();

protected:
    const Clock& m_clock;
    StoredJsonList m_stored;
};

// The list itself, of quick pins or of snippets.
template <typename Entry>
class UserList : public UserListBase {
public:
    using UserListBase::UserListBase;

    const QList<Entry>& entries() const { return m_entries; }
    // Replaces the list in memory; the owner's save writes it.
    void set(const QList<Entry>& entries)
    {
        m_entries = entries;
        Q_EMIT changed();
    }

protected:
    QList<Entry> m_entries;
};

} // namespace quorvane

#pragma once

#include "store/StoredJsonList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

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
    // A stored list may name one identifier twice (edited by hand, or
    // written by an older version): every entry stays, the later ones
    // under new identifiers, since removing, editing and the rows of a
    // list all go by identifier and would otherwise reach the first only.
    static QList<Entry> withUniqueIds(QList<Entry> entries)
    {
        QSet<QUuid> taken;
        for (const Entry& entry : std::as_const(entries))
            taken.insert(entry.id);
        QSet<QUuid> seen;
        for (Entry& entry : entries) {
            if (seen.contains(entry.id)) {
                do
                    entry.id = QUuid::createUuid();
                while (taken.contains(entry.id));
                taken.insert(entry.id);
            }
            seen.insert(entry.id);
        }
        return entries;
    }

    QList<Entry> m_entries;
};

} // namespace quorvane

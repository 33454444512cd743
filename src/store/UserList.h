#pragma once

#include "store/StoredJsonList.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>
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

    // How many times something needed the list before its read was done,
    // and waited for it.
    static int loadWaits();

Q_SIGNALS:
    void changed();

protected:
    static void countLoadWait();

    const Clock& m_clock;
    StoredJsonList m_stored;
};

// The list itself, of quick pins or of snippets.
template <typename Entry>
class UserList : public UserListBase {
public:
    using UserListBase::UserListBase;

    // The list; while its read is under way (loadInBackground), it waits
    // for the read first.
    const QList<Entry>& entries() const
    {
        finishLoading();
        return m_entries;
    }
    // Replaces the list in memory; the owner's save writes it.
    void set(const QList<Entry>& entries)
    {
        finishLoading();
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

    // Reads the stored list on a worker thread: decoding megabytes of
    // stored text costs the start nothing. `arrange` makes the list of what
    // was read, on this thread. The list is set once it is read; whatever
    // reads or changes it before then waits for the read, so nothing is
    // ever written over a list not read yet.
    void loadInBackground(const StoredJsonList::Decoder<Entry>& decode,
                          std::function<QList<Entry>(QList<Entry>)> arrange)
    {
        finishLoading();
        m_arrange = std::move(arrange);
        m_loading = QtConcurrent::run(&StoredJsonList::decodeStored<Entry>, m_stored.stored(), decode);
        // Told by an event, never from inside the future's own calls: a
        // wait there would wait for itself.
        m_loaded = std::make_unique<QFutureWatcher<StoredJsonList::Decoded<Entry>>>();
        QObject::connect(m_loaded.get(), &QFutureWatcherBase::finished, this, [this] { finishLoading(); });
        m_loaded->setFuture(m_loading);
    }
    // Takes in a read under way, waiting for it when it is not done yet.
    void finishLoading() const
    {
        auto* self = const_cast<UserList*>(this);
        if (std::optional<StoredJsonList::Decoded<Entry>> read = self->takeRead()) {
            self->m_entries = m_arrange(std::move(read->values));
            Q_EMIT self->changed();
        }
    }
    // A list let go of before its read was taken in still keeps aside what
    // did not read.
    ~UserList() override { takeRead(); }

private:
    // The read under way, once done, with what did not read kept aside;
    // none when no read is under way.
    std::optional<StoredJsonList::Decoded<Entry>> takeRead()
    {
        if (!m_loading.isValid())
            return std::nullopt;
        if (!m_loading.isFinished())
            countLoadWait();
        const QFuture<StoredJsonList::Decoded<Entry>> loading = std::exchange(m_loading, {});
        return m_stored.settle(loading.result());
    }

    QList<Entry> m_entries;
    QFuture<StoredJsonList::Decoded<Entry>> m_loading;
    std::unique_ptr<QFutureWatcher<StoredJsonList::Decoded<Entry>>> m_loaded;
    std::function<QList<Entry>(QList<Entry>)> m_arrange;
};

} // namespace quorvane

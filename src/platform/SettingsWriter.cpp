/*
 * Runs the disk writes of the settings on one background thread. A caller leaves a change in a
 * single pending slot and wakes the loop, which takes it, writes it with the lock released and
 * records how it ended. One mutex guards the slot, the busy and stopping flags and the list of
 * outcomes.
 */
#include "platform/SettingsWriter.h"

#include <QtDebug>

#include <utility>

namespace quorvane {

SettingsWriter::SettingsWriter(SettingsFile& file, std::function<void()> outcomeWaits)
    : m_file(file), m_outcomeWaits(std::move(outcomeWaits)), m_thread([this] { run(); })
{
}

SettingsWriter::~SettingsWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SettingsWriter::write(SettingsFile::Change change)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending) {
            // Not started yet: the newer values replace it, and what either
            // changed is written.
            change.changed.unite(m_pending->changed);
        }
        m_pending = std::move(change);
    }
    m_wake.notify_one();
}

void SettingsWriter::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

std::vector<std::optional<QString>> SettingsWriter::takeOutcomes()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_outcomes, {});
}

void SettingsWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending; });
        // A change still waiting at the end is written before the thread ends.
        if (!m_pending && m_stopping)
            return;
        SettingsFile::Change change = std::move(*m_pending);
        m_pending.reset();
        // After a failed write marked {a}, a change marked {b} is written as {a, b}; without this,
        // a would keep its old value on disk.
        change.changed.unite(std::exchange(m_unwritten, {}));
        // Set under the same lock that emptied the slot, so waitUntilIdle() cannot find both clear
        // while a write is about to start.
        m_busy = true;
        lock.unlock();

        QString error;
        const bool written = m_file.write(change, &error);
        if (!written)
            qWarning("Settings: cannot write the settings file: %s", qPrintable(error));
        // The values this write held go before it counts as done.
        const QSet<QString> changed = std::move(change.changed);
        change = {};

        lock.lock();
        if (!written)
            m_unwritten.unite(changed);
        m_outcomes.push_back(written ? std::nullopt : std::optional<QString>(error));
        m_busy = false;
        if (!m_pending)
            m_idle.notify_all();
        // The callback runs unlocked: takeOutcomes() locks this same mutex, which is not
        // recursive.
        lock.unlock();
        if (m_outcomeWaits)
            m_outcomeWaits();
        lock.lock();
    }
}

} // namespace quorvane

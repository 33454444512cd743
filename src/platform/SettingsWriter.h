#pragma once

#include "platform/SettingsFile.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvane {

// Writes the settings file on a thread of its own, so that a change never
// waits for the disk nor for its values to be encoded. Writes run one at a
// time, each as soon as the one before it ends: a change made while a
// write runs joins the next write, whatever else changed meanwhile.
class SettingsWriter {
public:
    // `outcomeWaits` is called, on the writer's thread, whenever
    // takeOutcomes() has something new.
    SettingsWriter(SettingsFile& file, std::function<void()> outcomeWaits);
    // Finishes the writes handed over so far.
    ~SettingsWriter();

    // Every value as it stands, and the keys changed since the last call.
    void write(SettingsFile::Change change);
    // Blocks until every change handed over so far is written, or failed.
    void waitUntilIdle();

    // How each write since the last call ended: none, or why it failed.
    std::vector<std::optional<QString>> takeOutcomes();

private:
    void run();

    SettingsFile& m_file;
    std::function<void()> m_outcomeWaits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<SettingsFile::Change> m_pending;
    // Keys of a failed write: written with the next change.
    QSet<QString> m_unwritten;
    std::vector<std::optional<QString>> m_outcomes;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvane

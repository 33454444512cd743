#pragma once

#include "platform/SurroundingTextReader.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <atomic>

namespace quorvane {

// Answers with what the test set, counts the reads, and can hold a read
// until the test lets it go (to copy again while one is under way).
class FakeSurroundingTextReader : public SurroundingTextReader {
public:
    bool isAvailable() override { return available; }

    SurroundingText read(qint64 pid, const std::optional<QString>& selectedText, int beforeLength,
                         int afterLength) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_pids.append(pid);
            m_selections.append(selectedText);
            m_lengths = {beforeLength, afterLength};
        }
        ++m_started;
        if (holdReads)
            m_release.acquire();
        QMutexLocker lock(&m_mutex);
        return m_answer;
    }

    void setAnswer(const SurroundingText& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }
    // Lets one held read finish.
    void release() { m_release.release(); }

    int readsStarted() const { return m_started; }
    QList<qint64> pids() const
    {
        QMutexLocker lock(&m_mutex);
        return m_pids;
    }
    QList<std::optional<QString>> selections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_selections;
    }
    std::pair<int, int> lengths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lengths;
    }

    bool available = true;
    std::atomic<bool> holdReads = false;

private:
    mutable QMutex m_mutex;
    SurroundingText m_answer;
    QList<qint64> m_pids;
    QList<std::optional<QString>> m_selections;
    std::pair<int, int> m_lengths{0, 0};
    std::atomic<int> m_started = 0;
    QSemaphore m_release;
};

} // namespace quorvane

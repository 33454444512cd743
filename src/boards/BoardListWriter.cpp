/*
 * Passes library saves to one thread through a slot that holds a single job: save() fills it,
 * run() empties it, writes outside the lock and then wakes those waiting for idle. The records are
 * used without the lock during a write, which works only because setRecords() waits until m_busy
 * is down.
 */
#include "boards/BoardListWriter.h"

#include "boards/BoardLibraryFile.h"
#include "store/DiagnosticLogger.h"

namespace quorvane {

BoardListWriter::BoardListWriter(std::function<void(const QString&)> onFailure)
    : m_onFailure(std::move(onFailure)), m_thread([this] { run(); })
{
}

BoardListWriter::~BoardListWriter()
{
    drain();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void BoardListWriter::save(const QString& path, const QList<Board>& boards)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = Job{path, boards};
    }
    m_wake.notify_all();
}

void BoardListWriter::setRecords(const QString& path, BoardLibraryFile::Records records)
{
    std::unique_lock lock(m_mutex);
    // Not in the middle of a write that goes by the older ones.
    m_idle.wait(lock, [this] { return !m_busy; });
    m_recordsPath = path;
    m_records = std::move(records);
}

BoardLibraryFile::WriteCount BoardListWriter::written() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

void BoardListWriter::drain()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

void BoardListWriter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (!m_pending)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
            // Raised under the same lock that empties the slot, or drain() could return between
            // the two with the job unwritten.
            m_busy = true;
        }
        // Records fit one file only; for another path they start empty and its boards are all
        // encoded.
        if (m_recordsPath != job.path) {
            m_recordsPath = job.path;
            m_records = {};
        }
        QString error;
        BoardLibraryFile::WriteCount count;
        if (!BoardLibraryFile::write(job.path, job.boards, m_records, &count, &error)) {
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_PERSIST_FAILED"), {{QStringLiteral("error"), error}});
            // m_busy is still up here, so a drain() or setRecords() called from this callback
            // would never return.
            if (m_onFailure)
                m_onFailure(error);
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            m_written.encoded += count.encoded;
            m_written.copied += count.copied;
        }
        m_idle.notify_all();
    }
}

} // namespace quorvane

#pragma once

#include "boards/Board.h"
#include "boards/BoardLibraryFile.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvane {

// The one thread that encodes and writes the library file, so that no
// window waits for the disk. Each save carries its own copy of the list;
// a save still waiting when a newer one arrives is replaced by it, so the
// file always ends holding the list of the last save. drain() waits until
// that last save is on disk (the program calls it before it quits).
//
// A save encodes only the boards that changed since the file was last read
// (setRecords) or written; the others' records are copied as they are.
class BoardListWriter {
public:
    // `onFailure` hears of every failed write, on the writer thread.
    explicit BoardListWriter(std::function<void(const QString& error)> onFailure = {});
    ~BoardListWriter(); // drains, then ends the thread
    BoardListWriter(const BoardListWriter&) = delete;
    BoardListWriter& operator=(const BoardListWriter&) = delete;

    // Where the boards of the file at `path` lie in it, as it was read.
    void setRecords(const QString& path, BoardLibraryFile::Records records);
    void save(const QString& path, const QList<Board>& boards);
    void drain();

    // What the saves so far did with the boards.
    BoardLibraryFile::WriteCount written() const;

private:
    struct Job {
        QString path;
        QList<Board> boards;
    };
    void run();

    std::function<void(const QString&)> m_onFailure;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    // The writer thread's own, handed over under the lock.
    QString m_recordsPath;
    BoardLibraryFile::Records m_records;
    BoardLibraryFile::WriteCount m_written;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvane

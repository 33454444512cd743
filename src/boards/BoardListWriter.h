#pragma once

#include "boards/Board.h"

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
class BoardListWriter {
public:
    // `onFailure` hears of every failed write, on the writer thread.
    explicit BoardListWriter(std::function<void(const QString& error)> onFailure = {});
    ~BoardListWriter(); // drains, then ends the thread
    BoardListWriter(const BoardListWriter&) = delete;
    BoardListWriter& operator=(const BoardListWriter&) = delete;

    void save(const QString& path, const QList<Board>& boards);
    void drain();

private:
    struct Job {
        QString path;
        QList<Board> boards;
    };
    void run();

    std::function<void(const QString&)> m_onFailure;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvane

#pragma once

#include "boards/BoardLibraryFile.h"

#include <atomic>
#include <functional>
#include <future>

namespace quorvane {

// Reads the library file on a thread of its own, so that the program starts
// without waiting for every board of a long library to be decoded. Whoever
// needs the boards before the reading is done waits for the rest of it.
class BoardLibraryReader {
public:
    // Starts reading; `done` is called on the reading thread once it ends.
    BoardLibraryReader(const QString& path, const Clock& clock, std::function<void()> done = {});
    // Stops a reading under way between two boards, and waits for it.
    ~BoardLibraryReader();
    BoardLibraryReader(const BoardLibraryReader&) = delete;
    BoardLibraryReader& operator=(const BoardLibraryReader&) = delete;

    bool isDone() const;
    // What was read, waited for; once.
    BoardLibraryFile::LoadResult take();

private:
    std::atomic_bool m_stop = false;
    std::future<BoardLibraryFile::LoadResult> m_result;
};

} // namespace quorvane

/*
 * Runs a single library load through std::async and keeps its future, which take() empties; from
 * then on isDone() stays true and take() gives an empty result.
 */
#include "boards/BoardLibraryReader.h"

#include <chrono>

namespace quorvane {

BoardLibraryReader::BoardLibraryReader(const QString& path, const Clock& clock, std::function<void()> done)
{
    m_result = std::async(std::launch::async, [this, path, &clock, done = std::move(done)] {
        BoardLibraryFile::LoadResult result = BoardLibraryFile(path, clock).load(&m_stop);
        // Called before the future is ready, so take() in here could wait forever on its own
        // thread.
        if (done)
            done();
        return result;
    });
}

BoardLibraryReader::~BoardLibraryReader()
{
    m_stop = true;
    if (m_result.valid())
        m_result.wait();
}

bool BoardLibraryReader::isDone() const
{
    return !m_result.valid() || m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

BoardLibraryFile::LoadResult BoardLibraryReader::take() { return m_result.valid() ? m_result.get() : BoardLibraryFile::LoadResult{}; }

} // namespace quorvane

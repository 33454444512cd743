#pragma once

// A board library of its own, in a folder that goes with it, for windows
// that show boards in a test that is not about them: nothing is read from
// or written to the user's boards.
#include "boards/BoardStore.h"

#include <QTemporaryDir>
#include <memory>

namespace quorvane::test {

class ScratchBoardLibrary {
public:
    ScratchBoardLibrary() : m_library(std::make_unique<BoardStore>(m_dir.path() + QStringLiteral("/Boards")))
    {
        // Read whole, as it is by the time a user opens a window.
        m_library->boards();
    }

    BoardStore* get() const { return m_library.get(); }
    BoardStore& operator*() const { return *m_library; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BoardStore> m_library;
};

} // namespace quorvane::test

#pragma once

#include "app/PasteLine.h"

#include <QThread>

#include <memory>

namespace quorvane::test {

// The paste line on a thread of its own, as the program runs it, for tests
// that build the keyboard monitor without the rest of the program.
class LineOnItsThread {
public:
    LineOnItsThread(GlobalKeyboard& keyboard, ClipboardServer& server)
    {
        PasteLine::Services services;
        services.keyboard = &keyboard;
        services.server = &server;
        m_line = std::make_unique<PasteLine>(services);
        m_line->moveToThread(&m_thread);
        m_thread.start();
    }
    ~LineOnItsThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    LineOnItsThread(const LineOnItsThread&) = delete;
    LineOnItsThread& operator=(const LineOnItsThread&) = delete;

    PasteLine& line() const { return *m_line; }

private:
    QThread m_thread;
    std::unique_ptr<PasteLine> m_line;
};

} // namespace quorvane::test

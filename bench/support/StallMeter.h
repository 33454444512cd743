#pragma once

// The longest time the GUI thread's event loop took to answer while a path
// ran: start the meter, drive the path (its workers and their results
// included) until `done` says it finished, and read the stall. The same
// watch as the running program's, with no threshold, so that every delay
// counts.
//
//   StallMeter meter;
//   startThePath();
//   const StallMeter::Result r = meter.runUntil([&] { return finished; });
//   state.counters["stall_ms"] = r.longestMs;
#include "store/EventLoopStallWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>

namespace quorvane::bench {

class StallMeter {
public:
    struct Result {
        double longestMs = 0;  // the longest the loop took to answer
        double totalMs = 0;    // from start to done
        QString step;          // what held the loop for the longest
        bool finished = false; // done() said so within the limit
    };

    explicit StallMeter(std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : m_watch(EventLoopStallWatch::Options{interval, std::chrono::milliseconds(1000 * 3600)})
    {
        m_watch.onStall = nullptr;
        m_watch.start();
        m_clock.start();
    }
    ~StallMeter() { m_watch.stop(); }

    // Runs the event loop until `done` holds (or `limit` passes), then
    // lets it return to wait once more, so that a stall at the very end
    // counts.
    Result runUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::minutes(10))
    {
        Result result;
        while (!(result.finished = done()) && m_clock.elapsed() < limit.count())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        result.totalMs = double(m_clock.nsecsElapsed()) / 1e6;
        settle();
        result.longestMs = double(m_watch.longest().count());
        result.step = m_watch.longestStep();
        return result;
    }

    // Turns the loop for `span`, unmeasured: what an earlier step set off
    // (a window shown, a copy read) is over.
    static void idle(std::chrono::milliseconds span = std::chrono::milliseconds(500))
    {
        StallMeter quiet;
        quiet.runUntil([] { return false; }, span);
    }

    // Measures `path` run once on the GUI thread, as it is when it runs in
    // one piece: the whole of it is one stall.
    Result runOnce(const std::function<void()>& path)
    {
        path();
        return runUntil([] { return true; });
    }

private:
    void settle()
    {
        // The loop returns to wait at least once more: a stall still going
        // on at the very end has ended, and counts.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    EventLoopStallWatch m_watch;
    QElapsedTimer m_clock;
};

} // namespace quorvane::bench

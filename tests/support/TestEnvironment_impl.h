/*
 * Holds the bodies of the event-loop waits, which all rest on waitUntil(). The others arm a
 * marker, a timer or a queued call, and wait until it has reported. They pump the calling thread's
 * events, so the marker must belong to that thread.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace quorvane::test {

template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs, std::source_location where)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that came true during the last pump
    // still counts, and a timeout of 0 still tests once.
    while (!pred()) {
        if (deadline.hasExpired()) {
            // With patienceMs at 60000, waits of 30000 ms or more are reported; shorter ones run
            // out silently.
            if (timeoutMs >= patienceMs / 2)
                std::fprintf(stderr, "waitUntil: waited out %d ms at %s:%u\n", timeoutMs, where.file_name(),
                             unsigned(where.line()));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline bool waitPastTimers(int ms)
{
    bool fired = false;
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(ms);
    return waitUntil([&fired] { return fired; }, ms + patienceMs);
}

template <typename Probe>
auto probeWhenTimerFires(int ms, Probe probe) -> std::optional<decltype(probe())>
{
    std::optional<decltype(probe())> seen;
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    // The probe runs inside the timeout handler, because the same pump may fire later timers
    // before waitUntil() looks again.
    QObject::connect(&marker, &QTimer::timeout, [&seen, &probe] { seen = probe(); });
    marker.start(ms);
    if (!waitUntil([&seen] { return seen.has_value(); }, ms + patienceMs))
        return std::nullopt;
    return seen;
}

inline bool waitPastPostedEvents()
{
    // Shared: the call may still come after a wait that gave up.
    auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
    return waitUntil([delivered] { return *delivered; }, patienceMs);
}

} // namespace quorvane::test

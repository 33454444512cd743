#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvane {

// Notices when the event loop of the thread it lives in (the GUI thread)
// answers late. The loop turns busy when it delivers an event after it
// waited, and answers again when it returns to wait; the time between is
// how long it could not answer. A stall past `threshold` is reported once
// it has ended, with its length and the step that was running when it was
// first overdue: the class of the object an event was being delivered to,
// and the event's kind, or the label of the innermost Step in progress. The
// same watch measures the longest stall of a path in the benchmarks.
//
// An idle loop costs nothing: a thread of its own notes the step only once
// a gap is overdue, woken by a kernel deadline that is armed while the loop
// is busy and cleared when it waits again. A stop of the whole process
// (SIGSTOP) is seen too: a gap across it counts it. One while the loop
// waited has no length anyone can know (the stop may have come at any
// moment of the wait, and a SIGCONT also comes without a stop), so it is
// only told that the process continued, and since when the loop waited.
class EventLoopStallWatch : public QObject {
    Q_OBJECT
public:
    struct Options {
        // How soon a busy loop counts as overdue, when less than the
        // threshold: the step in progress is noted then.
        std::chrono::milliseconds interval{50};
        std::chrono::milliseconds threshold{200};
    };

    // A monotonic clock that keeps counting while the process is stopped.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // A named piece of work on the watched thread; a stall that begins
    // inside it is reported under its label. The label must outlive it
    // (a string literal).
    class Step {
    public:
        explicit Step(const char* label);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        const char* m_previous;
    };

    explicit EventLoopStallWatch(QObject* parent = nullptr);
    EventLoopStallWatch(Options options, QObject* parent = nullptr);
    ~EventLoopStallWatch() override;

    // Called on the watched thread, which counts as busy from here until it
    // next waits for events. Only one watch at a time is told of a stop of
    // the process.
    void start();
    void stop();

    // The longest time the loop took to answer since start() or the last
    // reset, stalls below the threshold included.
    std::chrono::milliseconds longest() const;
    QString longestStep() const;
    void resetLongest();

    // Called on the watched thread for every stall past the threshold;
    // by default a GUI_STALL line in the diagnostic log.
    std::function<void(std::chrono::milliseconds length, const QString& step)> onStall;
    // Called on the watched thread when the process continued (SIGCONT)
    // while the loop waited: it may have been stopped at any time since
    // `waitingSince`, when the loop last began to wait. No stall, and not
    // counted in longest(); by default a PROCESS_CONTINUED line in the
    // diagnostic log.
    std::function<void(const QDateTime& waitingSince)> onContinued;

    // For tests: the clock the lengths are measured with (set before
    // start), and how often the watching thread has woken since start.
    void setClock(Clock clock);
    quint64 watcherWakeups() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watcher;
    void signOfLife(bool eventStarts);
    void gapEnded(qint64 lengthNs, qint64 startedAt);
    void report(std::chrono::milliseconds length, const QString& step);

    Options m_options;
    // How long a busy loop runs before the step in progress is noted.
    qint64 m_noteAfterNs;
    Clock m_clock;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace quorvane

#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvane {

// Notices when the event loop of the thread it lives in (the GUI thread)
// answers late: a thread of its own asks the loop for a sign of life every
// `interval` and measures how long the answer took. A stall past
// `threshold` is reported once it has ended, with its length and the step
// that was running when it began: the class of the object an event was
// being delivered to, and the event's kind, or the label of the innermost
// Step in progress. The same watch measures the longest stall of a path in
// the benchmarks.
class EventLoopStallWatch : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds interval{50};
        std::chrono::milliseconds threshold{200};
    };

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watcher;
    void answered(quint64 sent);
    void report(std::chrono::milliseconds length, const QString& step);

    Options m_options;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace quorvane

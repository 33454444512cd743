#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace quorvane {

// The steps of the captures, run on the main thread in the order the copies
// were made. A step may first wait for work on a worker thread (decoding a
// picture); the steps queued after it wait too, so that of a picture and a
// text copied right after it, the text still ends on top of the history.
//
// Steps run on a later turn of the event loop, never inside the call that
// queued them. Work still running when the queue is destroyed finishes on
// its own; its step is dropped.
class CaptureQueue : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit CaptureQueue(QObject* parent = nullptr) : QObject(parent) {}

    void post(Step step);

    // `work` runs on a worker thread; `finish` receives its result on the
    // main thread, in turn.
    template <typename Work, typename Finish>
    void postAfter(Work work, Finish finish)
    {
        using Result = std::invoke_result_t<Work>;
        auto entry = std::make_shared<Entry>();
        m_entries.push_back(entry);
        // Owned by the queue: gone with it, and with it the step.
        auto* watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, entry, finish = std::move(finish)] {
            entry->step = [finish, result = watcher->result()] { finish(result); };
            entry->ready = true;
            watcher->deleteLater();
            scheduleRun();
        });
        watcher->setFuture(QtConcurrent::run(std::move(work)));
    }

    // Steps queued and not yet run, waiting ones included.
    bool isEmpty() const { return m_entries.empty(); }

Q_SIGNALS:
    // Every queued step has run.
    void drained();

private:
    struct Entry {
        bool ready = false;
        Step step;
    };

    void scheduleRun();
    void run();

    std::deque<std::shared_ptr<Entry>> m_entries;
    bool m_runQueued = false;
};

} // namespace quorvane

#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <memory>

namespace quorvane {

// A search run by a worker of the shared pool while the GUI thread goes
// on, of which only the latest question is wanted: an answer overtaken by
// a newer question is dropped, and its worker stops looking as soon as it
// sees that.
template <typename Answer>
class LatestSearch {
public:
    // Whether the question a worker looks into was overtaken meanwhile.
    using Overtaken = std::function<bool()>;

    LatestSearch() = default;
    LatestSearch(const LatestSearch&) = delete;
    LatestSearch& operator=(const LatestSearch&) = delete;
    // A worker still looking gives up: its answer has nowhere to go.
    ~LatestSearch() { overtake(); }

    // Every question asked so far is no longer wanted.
    void overtake() { ++*m_latest; }

    // Runs `look(overtaken)` on a worker, with a copy of what it reads;
    // `answered(answer)` on `context`'s thread unless overtaken meanwhile.
    template <typename Look, typename Answered>
    void ask(QObject* context, Look look, Answered answered)
    {
        const quint64 question = ++*m_latest;
        auto* watcher = new QFutureWatcher<Answer>(context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                         [watcher, question, latest = m_latest, answered = std::move(answered)] {
                             watcher->deleteLater();
                             if (*latest == question)
                                 answered(watcher->result());
                         });
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                             [look = std::move(look), question, latest = m_latest] {
                                                 return look(Overtaken([&] { return latest->load() != question; }));
                                             }));
    }

private:
    // The latest question's number, shared with the workers.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace quorvane

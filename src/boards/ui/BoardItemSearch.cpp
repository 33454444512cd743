#include "boards/ui/BoardItemSearch.h"

#include "boards/BoardItemFilter.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

namespace {

std::vector<bool> flagsFor(const QList<BoardItem>& items, const QString& query, const std::function<bool()>& cancelled)
{
    std::vector<bool> shown(std::size_t(items.size()), false);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (cancelled && i % 1024 == 0 && cancelled())
            break;
        shown[std::size_t(i)] = BoardItemFilter::matches(items.at(i), query);
    }
    return shown;
}

} // namespace

BoardItemSearch::BoardItemSearch(QObject* parent)
    : QObject(parent), m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

BoardItemSearch::~BoardItemSearch()
{
    // A worker still looking gives up: its answer has nowhere to go.
    ++*m_latest;
}

void BoardItemSearch::cancel()
{
    ++*m_latest;
    m_searching = false;
}

bool BoardItemSearch::ask(const QList<BoardItem>& items, const QString& query, std::vector<bool>& shown)
{
    m_query = query;
    const quint64 question = ++*m_latest;
    if (query.isEmpty() || !BoardItemFilter::searchesMoreThan(items, inlineCharacters)) {
        m_searching = false;
        shown = flagsFor(items, query, {});
        return true;
    }
    m_searching = true;
    auto* watcher = new QFutureWatcher<std::vector<bool>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, question] {
        watcher->deleteLater();
        if (*m_latest != question)
            return;
        m_searching = false;
        Q_EMIT answered(watcher->result());
    });
    // The worker reads its own copy of the list: shared with the board
    // until the board changes, which then makes its own (once).
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [items, query, question, latest = m_latest] {
        return flagsFor(items, query, [&] { return latest->load() != question; });
    }));
    return false;
}

} // namespace quorvane

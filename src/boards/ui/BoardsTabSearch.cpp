#include "boards/ui/BoardsTabSearch.h"

#include <QFutureWatcher>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

namespace {

// Whether the texts a search looks through come to more than `limit`
// characters; counting stops there.
bool searchesMoreThan(const QList<Board>& boards, qsizetype limit)
{
    qsizetype total = 0;
    for (const Board& board : boards) {
        for (const BoardItem& item : board.items) {
            total += item.label.size() + item.customLabel.value_or(QString()).size()
                   + item.assetFilename.value_or(QString()).size();
            if (item.type == BoardItemType::text)
                total += item.content.size();
            if (total > limit)
                return true;
        }
    }
    return false;
}

} // namespace

BoardsTabSearch::BoardsTabSearch(QObject* parent)
    : QObject(parent), m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

BoardsTabSearch::~BoardsTabSearch()
{
    // A worker still looking gives up: its answer has nowhere to go.
    ++*m_latest;
}

QList<BoardsTabRules::ItemResult> BoardsTabSearch::results(const QList<Board>& boards, const QString& searchText)
{
    const QString query = BoardsTabRules::query(searchText);
    // A changed library is a different list: a change to a list shared with
    // this one makes a new one.
    if (!m_asked || query != m_query || !boards.isSharedWith(m_boards))
        start(boards, query);
    return m_results;
}

void BoardsTabSearch::start(const QList<Board>& boards, const QString& query)
{
    m_asked = true;
    m_boards = boards;
    m_query = query;
    const quint64 question = ++*m_latest;
    if (query.isEmpty() || !searchesMoreThan(boards, inlineCharacters)) {
        m_searching = false;
        m_results = BoardsTabRules::searchItems(boards, query);
        return;
    }
    m_searching = true;
    // Meanwhile the last answer stays, but never an item of a board that
    // is gone.
    QSet<QUuid> present;
    for (const Board& board : boards)
        present.insert(board.id);
    m_results.removeIf([&](const BoardsTabRules::ItemResult& r) { return !present.contains(r.board.id); });

    auto* watcher = new QFutureWatcher<QList<BoardsTabRules::ItemResult>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, question] {
        watcher->deleteLater();
        if (*m_latest != question)
            return;
        m_results = watcher->result();
        m_searching = false;
        Q_EMIT answered();
    });
    // The worker reads its own copy of the list (shared until the library
    // changes its own).
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [boards, query, question,
                                                                         latest = m_latest] {
        return BoardsTabRules::searchItems(boards, query, BoardsTabRules::maxItemResults,
                                           [&] { return latest->load() != question; });
    }));
}

} // namespace quorvane

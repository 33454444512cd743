#include "boards/ui/BoardsTabSearch.h"

#include "boards/BoardItemFilter.h"

#include <QSet>

namespace quorvane {

namespace {

// Whether the texts a search looks through come to more than `limit`
// characters; counting stops there.
bool searchesMoreThan(const QList<Board>& boards, qsizetype limit)
{
    qsizetype total = 0;
    for (const Board& board : boards)
        for (const BoardItem& item : board.items)
            if ((total += BoardItemFilter::searchedCharacters(item)) > limit)
                return true;
    return false;
}

} // namespace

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
    if (query.isEmpty() || !searchesMoreThan(boards, inlineCharacters)) {
        m_worker.overtake();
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

    // The worker reads its own copy of the list (shared until the library
    // changes its own).
    m_worker.ask(
        this,
        [boards, query](const std::function<bool()>& overtaken) {
            return BoardsTabRules::searchItems(boards, query, BoardsTabRules::maxItemResults, overtaken);
        },
        [this](const QList<BoardsTabRules::ItemResult>& answer) {
            m_results = answer;
            m_searching = false;
            Q_EMIT answered();
        });
}

} // namespace quorvane

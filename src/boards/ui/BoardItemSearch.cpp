#include "boards/ui/BoardItemSearch.h"

#include "boards/BoardItemFilter.h"

#include <functional>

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

void BoardItemSearch::cancel()
{
    m_worker.overtake();
    m_searching = false;
}

bool BoardItemSearch::ask(const QList<BoardItem>& items, const QString& query, std::vector<bool>& shown)
{
    m_query = query;
    if (query.isEmpty() || !BoardItemFilter::searchesMoreThan(items, inlineCharacters)) {
        cancel();
        shown = flagsFor(items, query, {});
        return true;
    }
    m_searching = true;
    // The worker reads its own copy of the list: shared with the board
    // until the board changes, which then makes its own (once).
    m_worker.ask(
        this, [items, query](const std::function<bool()>& overtaken) { return flagsFor(items, query, overtaken); },
        [this](const std::vector<bool>& answer) {
            m_searching = false;
            Q_EMIT answered(answer);
        });
    return false;
}

} // namespace quorvane

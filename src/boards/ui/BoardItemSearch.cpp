/*
 * Finds which items match a query, either at once or slice by slice on a worker. ask() chooses the
 * way, and askSlice() asks again from its own answer until the flags are full, then answered() is
 * emitted. With 10000 items the slices start at 0, 4096 and 8192, the last holding 1808.
 */
#include "boards/ui/BoardItemSearch.h"

#include "boards/BoardItemFilter.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace quorvane {

namespace {

std::vector<bool> flagsFor(const QList<BoardItem>& items, const QString& query, const std::function<bool()>& cancelled)
{
    std::vector<bool> shown(std::size_t(items.size()), false);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Asked once in 1024 items to keep the check cheap; on a stop, the rest stay false.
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
    m_items = nullptr;
}

bool BoardItemSearch::ask(const QList<BoardItem>& items, const QString& query, std::vector<bool>& shown)
{
    m_query = query;
    if (query.isEmpty() || !BoardItemFilter::searchesMoreThan(items, inlineCharacters)) {
        // An older question may still be with the worker, and its answer must not follow this
        // newer one.
        cancel();
        shown = flagsFor(items, query, {});
        return true;
    }
    m_searching = true;
    m_items = &items;
    m_flags.assign(std::size_t(items.size()), false);
    m_next = 0;
    askSlice();
    return false;
}

void BoardItemSearch::askSlice()
{
    const qsizetype at = m_next;
    m_worker.ask(
        this,
        [slice = m_items->mid(at, sliceLength), query = m_query](const std::function<bool()>& overtaken) {
            return flagsFor(slice, query, overtaken);
        },
        [this, at](const std::vector<bool>& part) {
            // A board grown shorter meanwhile ends the answer early; it is
            // asked again anyway.
            const std::size_t fits = std::min(part.size(), m_flags.size() - std::min(m_flags.size(), std::size_t(at)));
            if (fits > 0)
                std::copy_n(part.cbegin(), fits, m_flags.begin() + at);
            m_next = at + qsizetype(fits);
            if (fits > 0 && std::size_t(m_next) < m_flags.size()) {
                askSlice();
                return;
            }
            m_searching = false;
            m_items = nullptr;
            // State is reset before the signal, so a listener may ask again from its slot.
            Q_EMIT answered(std::exchange(m_flags, {}));
        });
}

} // namespace quorvane

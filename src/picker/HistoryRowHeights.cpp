#include "picker/HistoryRowHeights.h"

#include "picker/HistoryRowStamp.h"

#include <algorithm>

namespace quorvane {

bool HistoryRowHeights::reset(const QList<ClipboardItem>& history, bool keepMeasured)
{
    const bool same = history.constData() == m_history.constData() && history.size() == m_history.size();
    const bool kept = keepMeasured && same;
    if (!kept)
        m_measured.clear();
    if (!same)
        m_kinds.clear();
    m_history = history;
    return kept;
}

qsizetype HistoryRowHeights::indexOf(const ClipboardItem& item) const
{
    const quintptr offset = quintptr(&item) - quintptr(m_history.constData());
    if (offset >= quintptr(m_history.size()) * sizeof(ClipboardItem))
        return -1;
    return qsizetype(offset / sizeof(ClipboardItem));
}

namespace {

// Room up to `index`, the new places unknown: the lists grow with the rows
// asked for (a screen or two of the top, unless a search reaches further),
// not with the history.
template <typename T>
T& grownTo(QList<T>& list, qsizetype index, qsizetype limit)
{
    if (index >= list.size())
        list.insert(list.size(), std::min(std::max(index + 1, list.size() * 2), limit) - list.size(), T(-1));
    return list[index];
}

} // namespace

void HistoryRowHeights::setWidth(int width, const std::function<int(const ClipboardItem&)>& knownAt)
{
    m_width = width;
    m_measured.clear();
    for (qsizetype i = 0; i < m_history.size(); ++i)
        if (const int height = knownAt(m_history.at(i)); height >= 0)
            grownTo(m_measured, i, m_history.size()) = height;
}

int HistoryRowHeights::measured(qsizetype index) const
{
    return index < m_measured.size() ? m_measured.at(index) : -1;
}

void HistoryRowHeights::setMeasured(qsizetype index, int height)
{
    grownTo(m_measured, index, m_history.size()) = height;
}

int HistoryRowHeights::kind(qsizetype index, const ClipboardItem& item) const
{
    qint8& kind = grownTo(m_kinds, index, m_history.size());
    if (kind < 0)
        kind = qint8(HistoryRowStamp::kindKey(item));
    return kind;
}

} // namespace quorvane

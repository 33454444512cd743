#include "picker/HistoryRowHeights.h"

#include "picker/HistoryRowStamp.h"

#include <algorithm>

namespace quorvane {

bool HistoryRowHeights::reset(const QList<ClipboardItem>& history, bool keepMeasured)
{
    const bool same = history.constData() == m_history.constData() && history.size() == m_history.size();
    const bool kept = keepMeasured && same;
    if (!kept) {
        m_measured.clear();
        m_asked = 0;
    }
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

// A place whose height was not asked of `knownAt` yet.
constexpr int unasked = -2;

// Room up to `index`, the new places `fill`: the lists grow with the rows
// asked for (a screen or two of the top, unless a search reaches further),
// not with the history.
template <typename T>
T& grownTo(QList<T>& list, qsizetype index, qsizetype limit, T fill = T(-1))
{
    if (index >= list.size())
        list.insert(list.size(), std::min(std::max(index + 1, list.size() * 2), limit) - list.size(), fill);
    return list[index];
}

} // namespace

void HistoryRowHeights::setWidth(int width, std::function<int(const ClipboardItem&)> knownAt)
{
    m_width = width;
    m_knownAt = std::move(knownAt);
    m_measured.clear();
    m_asked = 0;
}

int HistoryRowHeights::measured(qsizetype index) const
{
    if (index < 0 || index >= m_history.size())
        return -1;
    int& height = grownTo(m_measured, index, m_history.size(), unasked);
    if (height == unasked) {
        height = m_knownAt ? m_knownAt(m_history.at(index)) : -1;
        ++m_asked;
    }
    return height;
}

void HistoryRowHeights::setMeasured(qsizetype index, int height)
{
    grownTo(m_measured, index, m_history.size(), unasked) = height;
}

int HistoryRowHeights::kind(qsizetype index, const ClipboardItem& item) const
{
    qint8& kind = grownTo(m_kinds, index, m_history.size());
    if (kind < 0)
        kind = qint8(HistoryRowStamp::kindKey(item));
    return kind;
}

} // namespace quorvane

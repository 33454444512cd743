#include "picker/HistoryRowHeights.h"

#include "picker/HistoryRowStamp.h"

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

void HistoryRowHeights::fit() const
{
    if (m_measured.size() != m_history.size())
        m_measured.fill(-1, m_history.size());
    if (m_kinds.size() != m_history.size())
        m_kinds.fill(-1, m_history.size());
}

void HistoryRowHeights::setWidth(int width, const std::function<int(const ClipboardItem&)>& knownAt)
{
    m_width = width;
    m_measured.resize(m_history.size());
    for (qsizetype i = 0; i < m_history.size(); ++i)
        m_measured[i] = knownAt(m_history.at(i));
}

int HistoryRowHeights::measured(qsizetype index) const
{
    fit();
    return m_measured.at(index);
}

void HistoryRowHeights::setMeasured(qsizetype index, int height)
{
    fit();
    m_measured[index] = height;
}

int HistoryRowHeights::kind(qsizetype index, const ClipboardItem& item) const
{
    fit();
    qint8& kind = m_kinds[index];
    if (kind < 0)
        kind = qint8(HistoryRowStamp::kindKey(item));
    return kind;
}

} // namespace quorvane

/*
 * Finds a position by walking the runs and adding up their lengths, and restyles a range by
 * cutting the runs at its edges and then changing the whole runs between.
 */
#include "ui/StyledText.h"

namespace quorvane {

QString StyledText::text() const
{
    QString all;
    for (const StyledRun& run : m_runs)
        all += run.text;
    return all;
}

void StyledText::append(StyledRun run)
{
    if (!run.text.isEmpty())
        m_runs.append(std::move(run));
}

const StyledRun* StyledText::runAt(qsizetype pos) const
{
    if (pos < 0)
        return nullptr;
    qsizetype start = 0;
    for (const StyledRun& run : m_runs) {
        if (pos < start + run.text.size())
            return &run;
        start += run.text.size();
    }
    return nullptr;
}

qsizetype StyledText::splitAt(qsizetype pos)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        const qsizetype length = m_runs[i].text.size();
        if (pos == start)
            return i;
        // The position falls inside this run: with runs "abc" and "def", position 4 leaves "d",
        // inserts "ef" behind it and returns 2.
        if (pos < start + length) {
            StyledRun tail = m_runs[i];
            tail.text = m_runs[i].text.mid(pos - start);
            m_runs[i].text.truncate(pos - start);
            m_runs.insert(i + 1, tail);
            return i + 1;
        }
        start += length;
    }
    return m_runs.size();
}

void StyledText::restyle(qsizetype start, qsizetype length, const std::function<void(StyledRun&)>& change)
{
    if (length <= 0)
        return;
    const qsizetype first = splitAt(start);
    // Cut after the start: this cut lies further on, so any run it inserts comes behind `first`
    // and that index stays right.
    const qsizetype end = splitAt(start + length);
    for (qsizetype i = first; i < end; ++i)
        change(m_runs[i]);
}

} // namespace quorvane

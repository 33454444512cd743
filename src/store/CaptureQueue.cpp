/*
 * Runs the queued steps in order on the event loop, stopping at the first entry whose work is not
 * ready.
 */
#include "store/CaptureQueue.h"

#include <QMetaObject>

namespace quorvane {

void CaptureQueue::post(Step step)
{
    auto entry = std::make_shared<Entry>();
    entry->ready = true;
    entry->step = std::move(step);
    m_entries.push_back(std::move(entry));
    scheduleRun();
}

void CaptureQueue::scheduleRun()
{
    if (m_runQueued)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(this, &CaptureQueue::run, Qt::QueuedConnection);
}

void CaptureQueue::run()
{
    m_runQueued = false;
    bool ranAny = false;
    // Taken off before it runs: a step may queue further steps.
    while (!m_entries.empty() && m_entries.front()->ready) {
        const std::shared_ptr<Entry> entry = std::move(m_entries.front());
        m_entries.pop_front();
        ranAny = true;
        entry->step();
    }
    // A step posted by a running step is taken by the loop above; the run it scheduled then finds
    // nothing, and `ranAny` prevents a second drained().
    if (ranAny && m_entries.empty())
        Q_EMIT drained();
}

} // namespace quorvane

/*
 * Steps through a list of clipboard items, one for each Ctrl+V. Two positions move separately: the
 * keyboard thread takes steps under the lock, while the main thread moves the shown index on when
 * a paste has ended. For that the items are kept twice, one list for each side. A run number,
 * raised by every start and stop, lets the main thread ignore a step that belongs to an earlier
 * run.
 */
#include "app/PasteQueue.h"

#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

namespace quorvane {

namespace {
PasteQueue*& sharedInstance()
{
    static PasteQueue* queue = nullptr;
    return queue;
}
} // namespace

PasteQueue::PasteQueue(ClipboardManager& store, QObject* parent) : QObject(parent), m_store(store) {}

PasteQueue::~PasteQueue()
{
    // Only the installed queue clears the pointer, so destroying another one leaves the shared
    // queue in place.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

PasteQueue& PasteQueue::shared()
{
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

void PasteQueue::setShared(PasteQueue* queue) { sharedInstance() = queue; }

bool PasteQueue::isActive() const
{
    std::lock_guard lock(m_lock);
    return m_isActive;
}

bool PasteQueue::isActiveThreadSafe() const
{
    std::lock_guard lock(m_lock);
    // This turns false as soon as the last item is taken, while isActive() stays true until stop()
    // runs.
    return m_isActive && m_nextStep < m_steps.size();
}

void PasteQueue::setActive(bool active)
{
    {
        std::lock_guard lock(m_lock);
        if (m_isActive == active)
            return;
        m_isActive = active;
    }
    // Emitted with the lock released: the mutex is not recursive, so a directly connected slot
    // that calls isActive() would otherwise deadlock.
    Q_EMIT activeChanged(active);
}

void PasteQueue::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
}

void PasteQueue::start(const QList<ClipboardItem>& items)
{
    m_items = items;
    m_failed.clear();
    {
        // The steps are replaced before the queue is made active, so the keyboard thread cannot
        // take a step from the old list on behalf of the new run.
        std::lock_guard lock(m_lock);
        m_steps = items;
        m_nextStep = 0;
        ++m_run;
    }
    setCurrentIndex(0);
    setActive(true);
    // Sent even when the queue was active already, a case in which setActive() emits nothing.
    Q_EMIT started();
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_START"),
                                   {{QStringLiteral("count"), QString::number(items.size())}});
    // No stroke: the user's next Ctrl+V pastes it.
    if (!m_items.isEmpty())
        m_store.paste(m_items.first());
}

std::optional<PasteQueue::Step> PasteQueue::takeStep()
{
    // Checking and taking happen under one lock. With three items, two quick presses get indexes 0
    // and 1, the second with item 2 as its next, even if neither paste has landed.
    std::lock_guard lock(m_lock);
    if (!m_isActive || m_nextStep >= m_steps.size())
        return std::nullopt;
    Step step;
    step.index = m_nextStep++;
    step.item = m_steps.at(step.index);
    if (m_nextStep < m_steps.size())
        step.next = m_steps.at(m_nextStep);
    step.run = m_run;
    return step;
}

bool PasteQueue::stepPasted(const Step& step, bool pasted)
{
    // A queue stopped or started anew since has nothing of this step.
    if (step.run != run())
        return false;
    if (!pasted) {
        m_failed.append(step.index);
        DiagnosticLogger::shared().log(
            QStringLiteral("PASTE_QUEUE_STEP_FAILED"),
            {{QStringLiteral("position"), QStringLiteral("%1/%2").arg(step.index + 1).arg(m_items.size())}});
        Q_EMIT stepFailed(step.index);
    }
    // The step carries its own next item, so the end is known without looking at the shared list.
    // Of three items, step 0 moves the index to 1 and logs 2/3; step 2 has no next and stops the
    // queue.
    if (!step.next) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_COMPLETE"));
        stop();
        return false;
    }
    setCurrentIndex(step.index + 1);
    DiagnosticLogger::shared().log(
        QStringLiteral("PASTE_QUEUE_ADVANCE"),
        {{QStringLiteral("position"), QStringLiteral("%1/%2").arg(step.index + 2).arg(m_items.size())}});
    return true;
}

void PasteQueue::stop()
{
    // The failed steps are left alone here; start() clears them.
    m_items.clear();
    {
        std::lock_guard lock(m_lock);
        m_steps.clear();
        m_nextStep = 0;
        ++m_run;
    }
    setCurrentIndex(0);
    setActive(false);
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_STOP"));
}

} // namespace quorvane

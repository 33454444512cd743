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
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

PasteQueue& PasteQueue::shared()
{
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

void PasteQueue::setShared(PasteQueue* queue) { sharedInstance() = queue; }

bool PasteQueue::isActiveThreadSafe() const
{
    std::lock_guard lock(m_lock);
    return m_isActive;
}

void PasteQueue::setActive(bool active)
{
    {
        std::lock_guard lock(m_lock);
        if (m_isActive == active)
            return;
        m_isActive = active;
    }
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
    ++m_run;
    setCurrentIndex(0);
    setActive(true);
    Q_EMIT started();
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_START"),
                                   {{QStringLiteral("count"), QString::number(items.size())}});
    // No stroke: the user's next Ctrl+V pastes it.
    if (!m_items.isEmpty())
        m_store.paste(m_items.first());
}

bool PasteQueue::advance()
{
    const int next = m_currentIndex + 1;
    if (next >= m_items.size()) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_COMPLETE"));
        stop();
        return false;
    }
    setCurrentIndex(next);
    m_store.paste(m_items.at(next));
    DiagnosticLogger::shared().log(
        QStringLiteral("PASTE_QUEUE_ADVANCE"),
        {{QStringLiteral("position"), QStringLiteral("%1/%2").arg(next + 1).arg(m_items.size())}});
    return true;
}

void PasteQueue::stop()
{
    m_items.clear();
    ++m_run;
    setCurrentIndex(0);
    setActive(false);
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_QUEUE_STOP"));
}

} // namespace quorvane

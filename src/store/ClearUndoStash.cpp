/*
 * Holds items for a limited time in which take() hands them back; whatever is not taken in time
 * leaves through discarded().
 */
#include "store/ClearUndoStash.h"

#include "platform/Clock.h"

#include <QSet>

namespace quorvane {

ClearUndoStash::ClearUndoStash(const Clock& clock, int windowMs, QObject* parent)
    : QObject(parent), m_clock(clock)
{
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(windowMs);
    connect(&m_expiry, &QTimer::timeout, this, &ClearUndoStash::discard);
}

int ClearUndoStash::add(const QList<ClipboardItem>& items)
{
    if (!windowOpen())
        release({});
    QSet<QUuid> held;
    for (const ClipboardItem& i : m_items)
        held.insert(i.id);
    for (const ClipboardItem& item : items) {
        if (held.contains(item.id))
            continue;
        held.insert(item.id);
        m_items.append(item);
    }
    // Each add() restarts the time for all items held: with a window of 10000 ms, items added at 0
    // s and 6 s both last until 16 s.
    m_deadline = m_clock.now().addMSecs(m_expiry.interval());
    m_expiry.start();
    return int(m_items.size());
}

QList<ClipboardItem> ClearUndoStash::take()
{
    // Empty once the deadline has passed, even if the timer has not fired; release() then reports
    // the items as discarded.
    const QList<ClipboardItem> held = items();
    release(held);
    return held;
}

void ClearUndoStash::discard() { release({}); }

void ClearUndoStash::release(const QList<ClipboardItem>& handedBack)
{
    m_expiry.stop();
    m_deadline.reset();
    const QList<ClipboardItem> left = handedBack.isEmpty() ? m_items : QList<ClipboardItem>();
    m_items.clear();
    if (!left.isEmpty())
        Q_EMIT discarded(left);
}

QList<ClipboardItem> ClearUndoStash::items() const
{
    return windowOpen() ? m_items : QList<ClipboardItem>();
}

bool ClearUndoStash::windowOpen() const
{
    return m_deadline && m_clock.now() < *m_deadline;
}

} // namespace quorvane

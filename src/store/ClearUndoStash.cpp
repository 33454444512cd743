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
        m_items.clear();
    QSet<QUuid> held;
    for (const ClipboardItem& i : m_items)
        held.insert(i.id);
    for (ClipboardItem item : items) {
        if (held.contains(item.id))
            continue;
        // The history save that follows a clear deletes the image files of
        // the items that left the list, so the stash keeps the picture's
        // bytes itself; the save after an undo writes the file again.
        if (item.isImage && !item.image.filePath().isEmpty()) {
            const ImageHandle inMemory = ImageHandle::fromEncoded(item.image.encoded());
            if (!inMemory.isNull())
                item.image = inMemory;
        }
        held.insert(item.id);
        m_items.append(std::move(item));
    }
    m_deadline = m_clock.now().addMSecs(m_expiry.interval());
    m_expiry.start();
    return int(m_items.size());
}

QList<ClipboardItem> ClearUndoStash::take()
{
    const QList<ClipboardItem> held = items();
    discard();
    return held;
}

void ClearUndoStash::discard()
{
    m_expiry.stop();
    m_deadline.reset();
    m_items.clear();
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

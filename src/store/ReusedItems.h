#pragma once

#include "store/ClipboardItem.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace quorvane {

// The history items pasted again, kept as the history changes: a question
// only they can answer (is any of them worth a snippet?) then reads a few
// items, not a history of tens of thousands. The store tells it of every
// item that goes on top, changes in place or leaves, and of the list
// replaced as a whole.
class ReusedItems {
public:
    // The history replaced by `history`.
    void reset(const QList<ClipboardItem>& history);
    // `item` joined the history or changed in place.
    void update(const ClipboardItem& item);
    void remove(const QUuid& id);

    // Copies of the items with a reuse count above nought, by id.
    const QHash<QUuid, ClipboardItem>& items() const { return m_items; }

private:
    QHash<QUuid, ClipboardItem> m_items;
};

} // namespace quorvane

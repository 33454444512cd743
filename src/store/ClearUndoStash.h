#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>

namespace quorvane {

class Clock;

// The history items removed by the picker's clears, held in memory for one
// undo during a short window after the last clear.
//
// The window is kept twice: a timer frees the items when it ends, and the
// clock decides what is still held, so that the window also holds when the
// event loop was busy or the machine slept through the timer.
//
// The stash holds the items as they are; their pictures stay in their
// files, which the store keeps out of the way of the orphan sweep until
// discarded() says that no undo can bring them back.
class ClearUndoStash : public QObject {
    Q_OBJECT
public:
    ClearUndoStash(const Clock& clock, int windowMs, QObject* parent = nullptr);

    // Adds the items whose ids are not held yet, in their order, and
    // restarts the window for the whole stash. Returns how many are held.
    int add(const QList<ClipboardItem>& items);
    // The items still within the window, oldest clear first; the stash is
    // empty afterwards.
    QList<ClipboardItem> take();
    void discard();

    // The items held (none once the window has passed).
    QList<ClipboardItem> items() const;
    bool isEmpty() const { return items().isEmpty(); }

Q_SIGNALS:
    // These items left the stash without an undo: the window ended, or the
    // stash was discarded.
    void discarded(const QList<ClipboardItem>& items);

private:
    bool windowOpen() const;
    // Forgets every item; those not handed back are announced as discarded.
    void release(const QList<ClipboardItem>& handedBack);

    const Clock& m_clock;
    QList<ClipboardItem> m_items;
    std::optional<QDateTime> m_deadline;
    QTimer m_expiry;
};

} // namespace quorvane

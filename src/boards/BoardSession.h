#pragma once

#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <mutex>
#include <optional>

namespace quorvane {

class ClipboardManager;
class Clock;

// The open board: its items, and whether the board hotkeys (Super+Alt with
// 1-9, 0, A-Z) paste them. The keyboard monitor reads the active flag on its
// keyboard thread for every key, so it is written under a lock.
class BoardSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
public:
    struct Timings {
        int debounceMs = 250;   // the same item asked for again this soon is dropped
        int pasteDelayMs = 100; // from writing the item to asking for the paste
    };

    // Items go to the clipboard through `store`, or the shared store when
    // none is given.
    explicit BoardSession(ClipboardManager* store = nullptr, const Clock* clock = nullptr,
                          QObject* parent = nullptr);
    void setTimings(const Timings& timings) { m_timings = timings; }

    static BoardSession& shared();

    const QList<ClipboardItem>& items() const { return m_items; }
    void setItems(const QList<ClipboardItem>& items) { m_items = items; }

    // Marks the session active: the board hotkeys apply from now on.
    void start();
    void setActive(bool active);
    bool isActive() const { return isActiveThreadSafe(); }
    bool isActiveThreadSafe() const;

    // Puts item `index` (0-35) on the clipboard and, shortly after, asks for
    // it to be pasted. An index past the end is ignored; the same index again
    // within the debounce time is dropped, so a bouncing key pastes once.
    void paste(int index);

Q_SIGNALS:
    void activeChanged(bool active);
    // The item is on the clipboard: paste it into the front window.
    void pasteRequested();

private:
    ClipboardManager& store() const;

    ClipboardManager* m_store;
    const Clock* m_clock;
    Timings m_timings;
    QList<ClipboardItem> m_items;
    std::optional<int> m_lastPasteIndex;
    QDateTime m_lastPasteAt;
    mutable std::mutex m_lock; // guards m_isActive
    bool m_isActive = false;
};

} // namespace quorvane

#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QObject>

#include <mutex>
#include <optional>

namespace quorvane {

class ClipboardManager;

// Several history items pasted one after another with plain Ctrl+V presses:
// the current item waits on the clipboard, and each Ctrl+V takes the next
// step as it is pressed, however fast the presses come, until the last one
// is taken. The queue shows its position moving on as each step's paste
// lands.
//
// Everything runs on the main thread except isActiveThreadSafe() and
// takeStep(), which the keyboard thread calls for every Ctrl+V.
class PasteQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    // Items go to the clipboard through `store`.
    explicit PasteQueue(ClipboardManager& store, QObject* parent = nullptr);
    ~PasteQueue() override;

    // The program's queue, installed by whoever put the program together.
    static PasteQueue& shared();
    static void setShared(PasteQueue* queue);

    // Puts the first item on the clipboard and makes the queue active;
    // replaces a queue already running.
    void start(const QList<ClipboardItem>& items);
    void stop();

    // One Ctrl+V's share of the queue.
    struct Step {
        ClipboardItem item;
        std::optional<ClipboardItem> next; // left on the clipboard after it
        int index = 0;
        quint64 run = 0;
    };
    // Any thread: the item the next Ctrl+V pastes, taken now, so that the
    // Ctrl+V after it takes the one after; none when every item has been
    // taken (the queue is no longer active from then on).
    std::optional<Step> takeStep();
    // Main thread, once the step's paste has ended: the position moves on.
    // False when that was the last item: the queue has stopped. A step
    // whose paste failed (`pasted` false) is taken all the same, since its
    // Ctrl+V was spent, and is remembered as not pasted.
    bool stepPasted(const Step& step, bool pasted = true);

    // Changes with every start and stop: a step timed for one queue never
    // moves the next one on.
    quint64 run() const
    {
        std::lock_guard lock(m_lock);
        return m_run;
    }

    bool isActive() const;
    // Whether a Ctrl+V now takes a step: the queue runs and has an item
    // not yet taken. Any thread.
    bool isActiveThreadSafe() const;
    const QList<ClipboardItem>& items() const { return m_items; }
    // The places of the steps whose paste failed, since the queue started;
    // kept after it stops, for the badge's last word on it.
    const QList<int>& failedSteps() const { return m_failed; }
    int currentIndex() const { return m_currentIndex; }

Q_SIGNALS:
    void activeChanged(bool active);
    // A queue began, maybe in place of one still running.
    void started();
    void currentIndexChanged(int index);
    // The step at `index` was taken but not pasted.
    void stepFailed(int index);

private:
    void setActive(bool active);
    void setCurrentIndex(int index);
    ClipboardManager& m_store;
    QList<ClipboardItem> m_items;
    int m_currentIndex = 0;
    QList<int> m_failed;
    quint64 m_run = 0;
    mutable std::mutex m_lock; // guards m_isActive and the steps
    bool m_isActive = false;
    QList<ClipboardItem> m_steps; // the items, for takeStep()
    int m_nextStep = 0;
};

} // namespace quorvane

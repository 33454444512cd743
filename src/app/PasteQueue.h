#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QObject>

#include <mutex>

namespace quorvane {

class ClipboardManager;

// Several history items pasted one after another with plain Ctrl+V presses:
// the current item waits on the clipboard, and the keyboard monitor moves
// the queue on after each paste until the last one is pasted.
//
// Everything runs on the main thread except isActiveThreadSafe(), which the
// keyboard thread reads for every Ctrl+V.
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
    // Puts the next item on the clipboard; false (and the queue stopped)
    // when the last one was already pasted.
    bool advance();
    void stop();

    // Changes with every start and stop: a step timed for one queue never
    // moves the next one on.
    quint64 run() const { return m_run; }

    bool isActive() const { return isActiveThreadSafe(); }
    bool isActiveThreadSafe() const;
    const QList<ClipboardItem>& items() const { return m_items; }
    int currentIndex() const { return m_currentIndex; }

Q_SIGNALS:
    void activeChanged(bool active);
    // A queue began, maybe in place of one still running.
    void started();
    void currentIndexChanged(int index);

private:
    void setActive(bool active);
    void setCurrentIndex(int index);
    ClipboardManager& m_store;
    QList<ClipboardItem> m_items;
    int m_currentIndex = 0;
    quint64 m_run = 0;
    mutable std::mutex m_lock; // guards m_isActive
    bool m_isActive = false;
};

} // namespace quorvane

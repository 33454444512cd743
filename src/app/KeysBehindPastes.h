#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>

namespace quorvane {

// Keys the user typed after asking for one of our pastes (a board key, a
// queue step, the plain-text paste) are typed on once that paste has
// landed, in the order they came, however long the main thread took to
// make it: the keyboard held them meanwhile (KeyEvent::keysHeld). A paste
// has landed when its item went into a field of ours, or nowhere, or once
// the program its stroke went to has read the clipboard.
//
// Main thread only.
class KeysBehindPastes {
public:
    using Landed = std::function<void(bool typedIntoProgram)>;
    using StartTimer = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;

    struct Limits {
        // A paste that never tells counts as landed by then, as the
        // keyboard's hold ends by then whatever happens.
        std::chrono::milliseconds landing{2500};
        // The program's read of the clipboard after the stroke is awaited
        // this long (a program may paste nothing of it).
        std::chrono::milliseconds read{400};
    };

    // `done` is told once of every paste that landed, with the hold its
    // press began (0 for none), after the keys behind it were typed.
    KeysBehindPastes(std::function<void(quint64 keysHeld)> done, StartTimer startTimer, Limits limits);

    // A paste asked for by a press that held the keys (`keysHeld`, 0 when
    // it could not). The returned function tells that it landed; later
    // calls of it do nothing.
    Landed pasteOnItsWay(quint64 keysHeld);
    // Runs `type` now when no paste is on its way, else after the pastes
    // asked for before it have landed.
    void typeOn(std::function<void()> type);
    // Another program read what we put on the clipboard: a stroke waiting
    // for that has landed.
    void clipboardRead();
    bool isEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        quint64 paste = 0; // 0: a key to type on
        quint64 keysHeld = 0;
        bool landed = false;
        std::function<void()> type;
    };
    void land(quint64 paste);
    void run();

    std::function<void(quint64)> m_done;
    StartTimer m_startTimer;
    Limits m_limits;
    std::deque<Entry> m_entries;
    std::set<quint64> m_awaitingRead;
    quint64 m_lastPaste = 0;
    bool m_running = false;
    std::shared_ptr<KeysBehindPastes*> m_self = std::make_shared<KeysBehindPastes*>(this);
};

} // namespace quorvane

#pragma once

#include "platform/GlobalKeyboard.h"
#include "platform/x11/KeyStrokePlan.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace quorvane {

class X11KeyGrabs;
class X11RawKeys;

// Our holds of the keyboard, and the key events they bring: a grabbed
// chord's press holds the keyboard until its key goes up, and a press of a
// holding chord holds every key until the hold is let go of or runs out.
// Not thread-safe: the keyboard calls it under its connection's lock.
class X11KeyHolds {
public:
    struct KeyPressOrRelease {
        bool press = false;
        unsigned keycode = 0;
        unsigned state = 0; // modifier and lock bits
        quint64 serverTime = 0;
        unsigned long serial = 0;
    };

    // `readEvents` reads what the server has sent, handing key events back
    // to keyEvent(); `post` passes an event on to the handler.
    X11KeyHolds(const X11KeyGrabs& grabs, X11RawKeys& rawKeys, std::function<void()> readEvents,
                std::function<void(KeyEvent)> post);
    void attach(Display* dpy) { m_dpy = dpy; }

    // A key event our grabs brought.
    void keyEvent(const KeyPressOrRelease& ev);

    bool holding() const { return m_holdingKeycode != 0 || !m_holds.empty(); }
    bool holdingKeys() const { return !m_holds.empty(); }
    // A hold of every key; 0 when the keyboard cannot be had.
    quint64 begin();
    // Ends the hold; whether it was the last one.
    bool end(quint64 id);
    // The last hold ended: the keyboard goes back to the focused window.
    void endAll();
    // Ends the holds past keysHeldLimit; when the next one ends, if any.
    std::optional<std::chrono::steady_clock::time_point> expire();
    // Our request that took the keyboard for the hold `id`.
    std::optional<unsigned long> tookKeyboardAt(quint64 id) const;

    // Our stroke must reach the focused window: ends the chord's hold of
    // the keyboard and tells the handler its keys will not come up here.
    // Returns the keys that were down in it.
    // `pressUnread`: whether a press read and not yet handled is there; when
    // given, such a press that came meanwhile ends nothing and none is
    // returned, so that the stroke waits for it.
    std::optional<KeysDown> endForStroke(const std::function<bool()>& pressUnread = {});
    // Takes the keyboard again after a stroke; when another program took it
    // meanwhile, the holds are over.
    bool takeBack();

private:
    bool takeKeyboard();
    void postEndedReleases();

    const X11KeyGrabs& m_grabs;
    X11RawKeys& m_rawKeys;
    std::function<void()> m_readEvents;
    std::function<void(KeyEvent)> m_post;
    Display* m_dpy = nullptr;

    // A grabbed chord's press holds the keyboard for us until its key goes
    // up; m_keysDown are the keys pressed since, for auto-repeat.
    unsigned m_holdingKeycode = 0;
    KeysDown m_keysDown;
    Qt::KeyboardModifiers m_lastModifiers;
    // Holds of every key begun by presses of holding chords: the keyboard
    // is ours (an active grab) while any is left.
    struct Hold {
        quint64 id = 0;
        std::chrono::steady_clock::time_point until;
        // The request that took the keyboard: events of earlier requests
        // went where the focus was.
        unsigned long tookKeyboardAt = 0;
    };
    std::vector<Hold> m_holds;
    quint64 m_lastHoldId = 0;
};

} // namespace quorvane

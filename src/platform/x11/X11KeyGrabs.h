#pragma once

#include "platform/GlobalKeyboard.h"
#include "platform/x11/KeyStrokePlan.h"
#include "platform/x11/X11KeyMap.h"

#include <QList>

typedef unsigned long XID;
typedef XID Window;

namespace quorvane {

// The chords grabbed on the root window (passive grabs in every lock
// state), and the key map they were looked up in. Not thread-safe: the
// keyboard calls it under its connection's lock.
class X11KeyGrabs {
public:
    struct Grab {
        KeyChord chord;
        GrabStatus status = GrabStatus::Unavailable;
        unsigned keycode = 0;
        unsigned mask = 0;
        // Its press holds every key (see KeyEvent::keysHeld): the keyboard
        // thread takes the whole keyboard as it reads the press, while the
        // chord's own grab still has it. Never the server's sync mode: that
        // would freeze the desktop's keyboard until our process answers,
        // and a stopped process never does.
        bool holdsKeys = false;
    };

    // Reads the key map of `dpy`, whose root window the grabs go on.
    void attach(Display* dpy);
    const X11KeyMap& keyMap() const { return m_map; }

    // Grabs `chords` in place of the current ones; waits for the server.
    QList<GrabResult> set(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys);
    QList<GrabResult> results() const;
    // Lets go of every grab (when the connection closes).
    void releaseAll();
    void forget() { m_grabs.clear(); }

    // Whether a press of `keycode` with the modifier `state` is one of ours,
    // and whether it holds every key.
    bool matches(unsigned keycode, unsigned state) const;
    bool holdsKeys(unsigned keycode, unsigned state) const;

    // Reads the key map again, and grabs the chords where their keys now
    // are. False when nothing had to change.
    bool remap();

    // Lets go of the grabs on `keys` until retake(); a grab is set off only
    // by a press of its own key. Returns whether every one was had again.
    QList<Grab*> lift(const KeysDown& keys);
    bool retake(const QList<Grab*>& lifted);

private:
    void lookUp(Grab& g) const;
    void grab(const QList<Grab*>& wanted);
    void ungrab(const Grab& g);

    Display* m_dpy = nullptr;
    Window m_root = 0;
    X11KeyMap m_map;
    QList<Grab> m_grabs;
};

} // namespace quorvane

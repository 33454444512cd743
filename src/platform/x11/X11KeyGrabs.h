#pragma once

#include "platform/GlobalKeyboard.h"
#include "platform/x11/KeyStrokePlan.h"
#include "platform/x11/X11KeyMap.h"

#include <QList>

#include <vector>

typedef struct _XDisplay Display;

namespace quorvane {

// Our chords' passive grabs on the root window, each in every lock state,
// and the key map they are laid out by: the two change together, since a
// chord's key code and modifier bits move with the layout.
//
// Not thread-safe: the keyboard's connection lock is held around every call.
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
        // would freeze the desktop's keyboard until our process answers, and
        // a stopped process never does.
        bool holdsKeys = false;
    };
    // Grabs lifted for a stroke; they stay in the table meanwhile.
    using Lifted = std::vector<Grab*>;

    // Reads the key map; nothing is grabbed yet.
    void open(Display* dpy, unsigned long root);
    // Lets go of every grab, unless the server is gone, and forgets them.
    void close(bool serverGone);

    const X11KeyMap& keyMap() const { return m_keyMap; }

    // Grabs exactly `chords`; those of `holdingKeys` hold every key when
    // pressed. One round trip.
    QList<GrabResult> set(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys);
    QList<GrabResult> results() const;
    // Reads the key map again after the server announced a new mapping, and
    // moves the grabs whose keys moved. False when nothing had to change.
    bool remap();

    // Whether a key press with `state` sets off one of our grabs, and
    // whether that press holds every key.
    bool matches(unsigned keycode, unsigned state) const;
    bool pressHoldsKeys(unsigned keycode, unsigned state) const;

    // Lifts the grabs that a press of any of `keys` would set off, so that
    // a stroke typing them is not caught; the others stay in place.
    Lifted lift(const KeysDown& keys);
    // Takes them again; false when another program took one meanwhile.
    bool takeBack(const Lifted& lifted);

private:
    void lookUp(Grab& g) const;
    void grab(const std::vector<Grab*>& wanted);
    void ungrab(const Grab& g);
    // Whether a grab in use, that holds every key when `holdingOnly`, is set
    // off by `keycode` pressed with `state`.
    bool anySetOff(unsigned keycode, unsigned state, bool holdingOnly) const;

    Display* m_dpy = nullptr;
    unsigned long m_root = 0;
    X11KeyMap m_keyMap;
    std::vector<Grab> m_grabs;
};

} // namespace quorvane

#pragma once

#include "platform/x11/KeyStrokePlan.h"

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef XID Window;

namespace quorvane {

class LiftedKeysWatch;
class X11KeyGrabs;

// The keys as XInput's raw events tell them, whoever has the keyboard.
//
// Another client's hold of the keyboard is seen without taking it: the
// server reports every key to raw-event listeners whoever else holds the
// keyboard, so a press of a grabbed chord that arrives raw but never
// through our grab was kept from us. The keys down (during our own hold,
// which the raw events skip, as our key events tell) give the modifiers of
// such a press. Not thread-safe: the keyboard calls it under its
// connection's lock.
class X11RawKeys {
public:
    // Asks `dpy` for raw key events; without XInput 2.1 they are not had.
    void select(Display* dpy);
    bool available() const { return m_opcode >= 0; }
    int opcode() const { return m_opcode; }

    // A raw event: its key, the server's time and the serial of our last
    // request the server had handled. `holding`: our own hold has the
    // keyboard.
    struct Event {
        unsigned code = 0;
        bool press = false;
        unsigned long serial = 0;
        quint64 serverTime = 0;
    };
    void note(const Event& raw, const X11KeyGrabs& grabs, bool holding);
    // A key moved while we hold the keyboard (no raw events come then).
    void noteHeldKey(unsigned code, bool press, unsigned long serial);
    // A chord pressed at `serverTime` reached us through our grab: nobody
    // else holds the keyboard, and no window took that press.
    void chordReachedUs(quint64 serverTime);

    // While the events around our own stroke are read: its presses are not
    // chords kept from us, and the keys it lifted are watched.
    void readingStroke(LiftedKeysWatch* watch) { m_stroke = watch; }

    // Whether another client holds the keyboard and kept a chord from us,
    // asked of the server without taking the keyboard.
    bool otherClientHoldsKeyboard(Display* dpy);

    // Server times of the presses (modifiers aside) after `since` made
    // before our request `beforeSerial`, of the last few seconds.
    std::vector<quint64> pressesBefore(unsigned long beforeSerial, quint64 since) const;

private:
    void settleUnansweredPress();
    unsigned modifierState(const X11KeyGrabs& grabs) const;
    void notePress(const Event& raw, const X11KeyGrabs& grabs);

    int m_opcode = -1;
    KeysDown m_down;
    unsigned m_unansweredPress = 0; // key code of a chord press not yet answered by our grab
    bool m_pressWasKeptFromUs = false;
    LiftedKeysWatch* m_stroke = nullptr;
    Window m_probeWindow = 0; // never mapped: a grab on it can never succeed

    // The latest presses, for the keys a window of ours took before a hold
    // began.
    struct RawPress {
        quint64 serverTime = 0;
        unsigned long serial = 0;
        std::chrono::steady_clock::time_point receivedAt;
    };
    std::deque<RawPress> m_recentPresses;
};

} // namespace quorvane

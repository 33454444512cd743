#pragma once

#include "platform/x11/KeyStrokePlan.h"
#include "platform/x11/LiftedKeysWatch.h"

typedef struct _XDisplay Display;

namespace quorvane {

// Types a stroke through XTest with the user's held modifiers carried
// around it: lifted, the stroke, pressed again.
//
// Nothing waits for the server between the lift and the press: while the
// keyboard is lifted from a hold, every round trip is a moment in which a
// key typed meanwhile slips past the hold to the focused window, ahead of
// the stroke. A modifier the user let go of meanwhile is told afterwards
// from its events, and put right.
class X11StrokeTyper {
public:
    explicit X11StrokeTyper(Display* dpy) : m_dpy(dpy) {}

    // The keys down now (a round trip).
    KeysDown keysDown() const;
    // The keys the plan presses, whose grabs would catch the stroke.
    static KeysDown keysPressed(const KeyStrokePlan& plan);

    // Queues the stroke, unflushed, so the caller takes the keyboard back in
    // the same flush. Returns the watch on the keys pressed again, whose
    // events are the ones from `plannedAt`, the request that looked at the
    // keys down; it is to be fed every event up to the server's answer.
    LiftedKeysWatch type(const KeyStrokePlan& plan, unsigned long plannedAt);

    // Lets go of the keys the user let go of while they were lifted, which
    // would stay down, pressed again by us.
    void putRight(const LiftedKeysWatch& watch);

private:
    Display* m_dpy;
};

} // namespace quorvane

/*
 * Plays a planned keystroke as XTest fake key events and accounts for the held keys it lifts.
 * type() only queues requests; the watch it returns must see the events that follow before
 * putRight() can tell which keys to release.
 */
#include "platform/x11/X11StrokeTyper.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quorvane {

KeysDown X11StrokeTyper::keysDown() const
{
    char bits[32] = {};
    XQueryKeymap(m_dpy, bits);
    KeysDown down;
    // The server gives one bit per keycode, lowest bit first: keycode 37 is bit 5 of byte 4.
    for (unsigned code = 0; code < 256; ++code)
        if (bits[code / 8] & (1 << (code % 8)))
            down.set(code);
    return down;
}

KeysDown X11StrokeTyper::keysPressed(const KeyStrokePlan& plan)
{
    KeysDown pressed;
    // The mask keeps the index within the 256 keycodes.
    pressed.set(plan.keycode & 0xff);
    for (unsigned code : plan.press)
        pressed.set(code & 0xff);
    for (unsigned code : plan.restore)
        pressed.set(code & 0xff);
    return pressed;
}

LiftedKeysWatch X11StrokeTyper::type(const KeyStrokePlan& plan, unsigned long plannedAt)
{
    for (unsigned code : plan.lift)
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
    for (unsigned code : plan.press)
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(m_dpy, plan.keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_dpy, plan.keycode, False, CurrentTime);
    // Released in reverse, so the modifier pressed first is let go last.
    for (auto it = plan.press.rbegin(); it != plan.press.rend(); ++it)
        XTestFakeKeyEvent(m_dpy, *it, False, CurrentTime);
    // Pressed again whatever happened to them since: a key let go of
    // meanwhile is told by its events once they are in.
    LiftedKeysWatch watch(plannedAt);
    for (unsigned code : plan.restore) {
        // Read before the press is queued: afterwards NextRequest would name the request following
        // it.
        watch.pressedAgain(code, NextRequest(m_dpy));
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
    }
    return watch;
}

void X11StrokeTyper::putRight(const LiftedKeysWatch& watch)
{
    const std::vector<unsigned> letGo = watch.keysLetGo();
    for (unsigned code : letGo)
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
    // Sends the releases and waits until the server has handled them; with none, the round trip is
    // saved.
    if (!letGo.empty())
        XSync(m_dpy, False);
}

} // namespace quorvane

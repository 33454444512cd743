#include "platform/x11/X11RawKeys.h"

#include "platform/x11/LiftedKeysWatch.h"
#include "platform/x11/X11KeyGrabs.h"

#include <algorithm>
#include <iterator>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quorvane {

// Raw key events come from XInput 2.1 on: earlier versions send them only
// to the client that holds the keyboard. Without them, holds by others
// cannot be seen.
void X11RawKeys::select(Display* dpy)
{
    int event = 0, error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &m_opcode, &event, &error)) {
        m_opcode = -1;
        return;
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(dpy, &major, &minor) != Success || (major == 2 && minor < 1)) {
        m_opcode = -1;
        return;
    }
    const Window root = DefaultRootWindow(dpy);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(dpy, root, &mask, 1);

    XSetWindowAttributes attributes{};
    m_probeWindow = XCreateWindow(dpy, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
}

// Modifiers held as the raw events tell: raw events carry none.
unsigned X11RawKeys::modifierState(const X11KeyGrabs& grabs) const
{
    unsigned state = 0;
    for (int index = 0; index < X11KeyMap::ModifierCount; ++index)
        for (unsigned code : grabs.keyMap().modifierKeys(index))
            if (code < m_down.size() && m_down.test(code))
                state |= 1u << index;
    return state;
}

// The raw event of a press comes just before the press our grab delivers,
// both made at once: a chord press still unanswered when anything after it
// arrives was kept from us.
void X11RawKeys::settleUnansweredPress()
{
    if (m_unansweredPress != 0)
        m_pressWasKeptFromUs = true;
    m_unansweredPress = 0;
}

void X11RawKeys::note(const Event& raw, const X11KeyGrabs& grabs, bool holding)
{
    const unsigned code = raw.code & 0xff;
    const bool press = raw.press;
    if (m_stroke)
        m_stroke->note(code, press, raw.serial);
    if (!press) {
        settleUnansweredPress();
        m_down.reset(code);
        return;
    }
    const bool repeat = m_down.test(code);
    settleUnansweredPress();
    const unsigned state = modifierState(grabs);
    m_down.set(code);
    const bool ours = m_stroke != nullptr;
    if (!repeat && !ours)
        notePress(raw, grabs);
    // Presses during our own hold, and our own strokes (typed while their
    // grabs are lifted), never come through the grab.
    if (!repeat && !ours && !holding && grabs.matches(code, state))
        m_unansweredPress = code;
}

// While a grabbed press holds the keyboard for us, the server sends us no
// raw events: it delivers every key to us through the hold instead. The keys
// that go down and up meanwhile are taken from those, or a modifier let go
// before the chord's key (and that key itself) would stay down here, and
// every later press that another program keeps from us would be read with
// them and go unnoticed.
void X11RawKeys::noteHeldKey(unsigned code, bool press, unsigned long serial)
{
    if (m_stroke)
        m_stroke->note(code, press, serial);
    if (press)
        m_down.set(code);
    else
        m_down.reset(code);
}

void X11RawKeys::chordReachedUs(quint64 serverTime)
{
    m_unansweredPress = 0;
    m_pressWasKeptFromUs = false;
    // The press came to us, not to the window with the keyboard: no window
    // of ours has it to hand on.
    const auto press = std::find_if(m_recentPresses.rbegin(), m_recentPresses.rend(),
                                    [&](const RawPress& p) { return p.serverTime == serverTime; });
    if (press != m_recentPresses.rend())
        m_recentPresses.erase(std::next(press).base());
}

void X11RawKeys::notePress(const Event& raw, const X11KeyGrabs& grabs)
{
    if (grabs.keyMap().isModifierKey(raw.code & 0xff))
        return;
    // A few seconds of typing is more than any hand-over needs.
    constexpr std::size_t kept = 64;
    if (m_recentPresses.size() == kept)
        m_recentPresses.pop_front();
    m_recentPresses.push_back({raw.serverTime, raw.serial, std::chrono::steady_clock::now()});
}

bool X11RawKeys::otherClientHoldsKeyboard(Display* dpy)
{
    settleUnansweredPress();
    if (!m_pressWasKeptFromUs)
        return false;
    // Whether the other client still holds the keyboard: a grab on a window
    // that is not mapped is refused either way, and the answer tells which
    // refusal it was. Nothing is taken, so no window sees its focus move.
    const int result = XGrabKeyboard(dpy, m_probeWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(dpy, CurrentTime);
    m_pressWasKeptFromUs = result == AlreadyGrabbed || result == GrabFrozen;
    return m_pressWasKeptFromUs;
}

std::vector<quint64> X11RawKeys::pressesBefore(unsigned long beforeSerial, quint64 since) const
{
    std::vector<quint64> presses;
    // The server's clock is 32 bits of milliseconds: older presses could
    // read as later ones once it wraps.
    const auto recent = std::chrono::steady_clock::now() - std::chrono::seconds(5);
    for (const RawPress& press : m_recentPresses)
        if (press.serial < beforeSerial && press.serverTime > since && press.receivedAt >= recent)
            presses.push_back(press.serverTime);
    return presses;
}

} // namespace quorvane

#include "platform/x11/X11KeyHolds.h"

#include "platform/x11/X11KeyGrabs.h"
#include "platform/x11/X11RawKeys.h"

#include <algorithm>

#include <X11/Xlib.h>

namespace quorvane {

X11KeyHolds::X11KeyHolds(const X11KeyGrabs& grabs, X11RawKeys& rawKeys, std::function<void()> readEvents,
                         std::function<void(KeyEvent)> post)
    : m_grabs(grabs), m_rawKeys(rawKeys), m_readEvents(std::move(readEvents)), m_post(std::move(post))
{
}

void X11KeyHolds::keyEvent(const KeyPressOrRelease& ev)
{
    KeyEvent event;
    event.type = ev.press ? KeyEvent::Type::Press : KeyEvent::Type::Release;
    event.key = m_grabs.keyMap().keyFor(ev.keycode);
    event.modifiers = m_grabs.keyMap().modifiersFor(ev.state);
    event.nativeKeycode = ev.keycode;
    event.serverTime = ev.serverTime;
    event.receivedAt = std::chrono::steady_clock::now();
    m_lastModifiers = event.modifiers;

    const unsigned code = ev.keycode & 0xff;
    // While we hold the keyboard, its keys come here and not as raw events.
    if (holding())
        m_rawKeys.noteHeldKey(code, event.isPress(), ev.serial);
    if (event.isPress()) {
        // Only a grabbed chord starts a hold of the keyboard; a stray key
        // that came during our own brief grab probe does not.
        if (!holding() && m_grabs.matches(code, ev.state)) {
            m_holdingKeycode = code;
            m_keysDown.reset();
            m_rawKeys.chordReachedUs(ev.serverTime);
        }
        event.isAutoRepeat = holding() && m_keysDown.test(code);
        if (holding())
            m_keysDown.set(code);
        if (!event.isAutoRepeat && m_grabs.holdsKeys(code, ev.state))
            event.keysHeld = begin();
    } else {
        m_keysDown.reset(code);
        // The server ends the chord's own grab with this release, unless
        // we hold every key: then later releases of keys still down come
        // here. A hold of every key ended while the chord was down ends
        // now too: the whole keyboard was taken, which no release gives up.
        if (code == m_holdingKeycode) {
            m_holdingKeycode = 0;
            if (m_holds.empty()) {
                m_keysDown.reset();
                XUngrabKeyboard(m_dpy, CurrentTime);
            }
        }
    }
    m_post(std::move(event));
}

// Our stroke must reach the focused window: end a hold of the keyboard that
// a chord press gave us, and tell the handler that its keys will not come up
// here. Returns the keys that were down in the hold.
std::optional<KeysDown> X11KeyHolds::endForStroke(const std::function<bool()>& pressUnread)
{
    // While holds go on after the chord that began them came up, the
    // keyboard stays ours until the stroke's own requests lift it and take
    // it again, all in one go: a round trip with it lifted would let a key
    // typed meanwhile slip past the hold, ahead of the keys held before it.
    // A chord still down gives up its own grab here, and its keys with it.
    // A chord press still on its way is ended too, unless the caller has it
    // read first: then nothing is given up before it is known.
    const bool chordDown = m_holdingKeycode != 0;
    const bool keepNewPress = pressUnread && !chordDown;
    if (chordDown || (m_holds.empty() && !keepNewPress))
        XUngrabKeyboard(m_dpy, CurrentTime);
    XSync(m_dpy, False);
    m_readEvents(); // a release already on its way ends the hold by itself
    if (keepNewPress && pressUnread())
        return std::nullopt;
    if (!holding())
        return KeysDown();
    const KeysDown held = m_keysDown;
    postEndedReleases();
    return held;
}

void X11KeyHolds::postEndedReleases()
{
    for (unsigned code = 0; code < m_keysDown.size(); ++code) {
        if (!m_keysDown.test(code))
            continue;
        KeyEvent event;
        event.type = KeyEvent::Type::Release;
        event.key = m_grabs.keyMap().keyFor(code);
        event.modifiers = m_lastModifiers;
        event.endedByStroke = true;
        event.nativeKeycode = code;
        event.receivedAt = std::chrono::steady_clock::now();
        m_post(std::move(event));
    }
    m_holdingKeycode = 0;
    m_keysDown.reset();
}

// Turns the chord's hold into one of the whole keyboard that its release
// does not end. 0 when the keyboard cannot be had (another program took it
// meanwhile): the keys then go where they would have gone.
quint64 X11KeyHolds::begin()
{
    // Joining a hold already on, the keyboard was taken by its request.
    const unsigned long tookKeyboardAt = m_holds.empty() ? NextRequest(m_dpy) : m_holds.front().tookKeyboardAt;
    if (m_holds.empty() && !takeKeyboard())
        return 0;
    m_holds.push_back({++m_lastHoldId, std::chrono::steady_clock::now() + GlobalKeyboard::keysHeldLimit, tookKeyboardAt});
    return m_lastHoldId;
}

bool X11KeyHolds::takeKeyboard()
{
    return XGrabKeyboard(m_dpy, DefaultRootWindow(m_dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

// The last hold ended: the keyboard goes back to the focused window, and
// keys still down will come up there. While the chord that began a hold is
// still down, its own grab goes on until its key comes up, as a grabbed
// chord's does: given up now, each repeat of the key still held would be a
// fresh press of the chord.
void X11KeyHolds::endAll()
{
    m_holds.clear();
    if (m_holdingKeycode != 0)
        return;
    XUngrabKeyboard(m_dpy, CurrentTime);
    XSync(m_dpy, False);
    m_readEvents(); // may begin a new hold, which keeps the keys it has
    if (m_holds.empty() && holding())
        postEndedReleases();
}

std::optional<std::chrono::steady_clock::time_point> X11KeyHolds::expire()
{
    if (m_holds.empty())
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(m_holds, [&](const Hold& h) { return h.until <= now; });
    if (m_holds.empty()) {
        endAll();
        if (m_holds.empty())
            return std::nullopt;
    }
    return std::min_element(m_holds.cbegin(), m_holds.cend(), [](const Hold& a, const Hold& b) { return a.until < b.until; })
        ->until;
}

bool X11KeyHolds::end(quint64 id)
{
    const auto before = m_holds.size();
    std::erase_if(m_holds, [&](const Hold& h) { return h.id == id; });
    if (m_holds.size() == before || !m_holds.empty())
        return false;
    endAll();
    return true;
}

std::optional<unsigned long> X11KeyHolds::tookKeyboardAt(quint64 id) const
{
    const auto hold = std::find_if(m_holds.cbegin(), m_holds.cend(), [&](const Hold& h) { return h.id == id; });
    if (hold == m_holds.cend())
        return std::nullopt;
    return hold->tookKeyboardAt;
}

bool X11KeyHolds::takeBack()
{
    if (takeKeyboard())
        return true;
    m_holds.clear();
    return false;
}

} // namespace quorvane

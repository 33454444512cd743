#include "platform/x11/X11GlobalKeyboard.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ConnectionLoss.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyGrabs.h"
#include "platform/x11/X11RawKeys.h"
#include "platform/x11/X11StrokeTyper.h"
#include "platform/x11/X11WindowQueries.h"

#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace quorvane {

class X11GlobalKeyboard::Private {
public:
    explicit Private(X11GlobalKeyboard* q) : q(q) {}

    bool open(const QByteArray& displayName);
    void close();
    void run();
    void wake();

    // All of the following need xMutex held.
    // Whether any event was read.
    bool readEvents();
    void translate(const XKeyEvent& ev);
    KeysDown releaseHeldKeys();
    void postEndedReleases();
    bool holding() const { return holdingKeycode != 0 || !holds.empty(); }
    quint64 beginHold();
    bool takeKeyboardForHolds();
    void endHolds();
    // Ends the holds past keysHeldLimit; when the next one ends, if any.
    std::optional<std::chrono::steady_clock::time_point> expireHolds();
    bool usable() const { return dpy && !lost; }

    void post(KeyEvent event);
    void deliverPending();

    X11GlobalKeyboard* const q;

    // The connection and all state derived from it.
    mutable std::mutex xMutex;
    Display* dpy = nullptr;
    Window root = 0;
    QString reason;
    X11KeyGrabs grabs;
    X11RawKeys rawKeys;
    bool mappingChanged = false;
    // A grabbed chord's press holds the keyboard for us until its key goes
    // up; keysDown are the keys pressed since, for auto-repeat.
    unsigned holdingKeycode = 0;
    KeysDown keysDown;
    Qt::KeyboardModifiers lastModifiers;
    // Holds of every key begun by presses of holding chords: the keyboard
    // is ours (an active grab) while any is left.
    struct Hold {
        quint64 id = 0;
        std::chrono::steady_clock::time_point until;
        // The request that took the keyboard: events of earlier requests
        // went where the focus was.
        unsigned long tookKeyboardAt = 0;
    };
    std::vector<Hold> holds;
    quint64 lastHoldId = 0;
    std::atomic<bool> lost{false}; // the X server is gone

    std::mutex deliveryMutex;
    std::deque<KeyEvent> pending;
    EventHandler handler;

    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

bool X11GlobalKeyboard::Private::open(const QByteArray& displayName)
{
    if (qGuiApp && QGuiApplication::platformName() != QLatin1String("xcb")) {
        reason = QStringLiteral("The desktop session is not an X11 session, so the keyboard cannot be watched.");
        return false;
    }
    X11ErrorTrap::installHandler();
    dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!dpy) {
        reason = QStringLiteral("No X11 display could be opened.");
        return false;
    }
    // The keyboard thread must never end the process when the server goes
    // away: it stops, and the main thread ends the program in order.
    X11ConnectionLoss::watch(dpy, [this] {
        lost = true;
        wake();
    });
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        reason = QStringLiteral("The X server has no XTEST extension, so no key strokes can be typed.");
        close();
        return false;
    }
    // Without detectable auto-repeat a held key reads as quick taps, one
    // release and press after another: a hold could never be told apart.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);
    if (!detectable) {
        reason = QStringLiteral("The X server cannot report auto-repeat apart from key releases (XKB).");
        close();
        return false;
    }
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        reason = QStringLiteral("The keyboard thread could not be set up.");
        close();
        return false;
    }
    root = DefaultRootWindow(dpy);
    grabs.attach(dpy);
    rawKeys.select(dpy);
    thread = std::thread([this] { run(); });
    return true;
}

void X11GlobalKeyboard::Private::close()
{
    if (thread.joinable()) {
        stopping = true;
        wake();
        thread.join();
    }
    std::lock_guard lock(xMutex);
    if (dpy) {
        if (!lost)
            grabs.releaseAll();
        X11ConnectionLoss::unwatch(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
    grabs.forget();
    if (wakeFd >= 0) {
        ::close(wakeFd);
        wakeFd = -1;
    }
}

void X11GlobalKeyboard::Private::wake()
{
    const uint64_t one = 1;
    if (wakeFd >= 0)
        (void)!::write(wakeFd, &one, sizeof one);
}

void X11GlobalKeyboard::Private::run()
{
    pthread_setname_np(pthread_self(), "quorvane-keys");
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        QList<GrabResult> regrabbed;
        bool remapped = false;
        int timeoutMs = -1;
        {
            std::lock_guard lock(xMutex);
            if (stopping || lost)
                return;
            readEvents();
            if (lost)
                return;
            if (mappingChanged) {
                mappingChanged = false;
                remapped = grabs.remap();
                if (remapped)
                    regrabbed = grabs.results();
            }
        }
        if (remapped)
            Q_EMIT q->grabsReestablished(regrabbed);
        deliverPending();

        {
            std::lock_guard lock(xMutex);
            if (stopping || lost)
                return;
            // A round trip made by another thread may have queued events
            // that no longer show on the socket.
            if (QLength(dpy) > 0 || mappingChanged)
                continue;
            if (const auto next = expireHolds()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
                timeoutMs = int(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
            }
        }
        {
            std::lock_guard lock(deliveryMutex);
            if (!pending.empty())
                continue;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            (void)!::read(wakeFd, &count, sizeof count);
        }
    }
}

bool X11GlobalKeyboard::Private::readEvents()
{
    bool read = false;
    while (XPending(dpy) > 0) {
        read = true;
        XEvent ev;
        XNextEvent(dpy, &ev);
        switch (ev.type) {
        case KeyPress:
        case KeyRelease:
            translate(ev.xkey);
            break;
        case MappingNotify:
            if (ev.xmapping.request != MappingPointer) {
                XRefreshKeyboardMapping(&ev.xmapping);
                mappingChanged = true;
            }
            break;
        case GenericEvent:
            if (ev.xcookie.extension == rawKeys.opcode() && XGetEventData(dpy, &ev.xcookie)) {
                if (ev.xcookie.evtype == XI_RawKeyPress || ev.xcookie.evtype == XI_RawKeyRelease) {
                    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                    rawKeys.note({unsigned(raw->detail), ev.xcookie.evtype == XI_RawKeyPress, raw->serial,
                                  quint64(raw->time)},
                                 grabs, holding());
                }
                XFreeEventData(dpy, &ev.xcookie);
            }
            break;
        default:
            break;
        }
    }
    return read;
}

void X11GlobalKeyboard::Private::translate(const XKeyEvent& ev)
{
    KeyEvent event;
    event.type = ev.type == KeyPress ? KeyEvent::Type::Press : KeyEvent::Type::Release;
    event.key = grabs.keyMap().keyFor(ev.keycode);
    event.modifiers = grabs.keyMap().modifiersFor(ev.state);
    event.nativeKeycode = ev.keycode;
    event.serverTime = ev.time;
    event.receivedAt = std::chrono::steady_clock::now();
    lastModifiers = event.modifiers;

    const unsigned code = ev.keycode & 0xff;
    // While we hold the keyboard, its keys come here and not as raw events.
    if (holding())
        rawKeys.noteHeldKey(code, event.isPress(), ev.serial);
    if (event.isPress()) {
        // Only a grabbed chord starts a hold of the keyboard; a stray key
        // that came during our own brief grab probe does not.
        if (!holding() && grabs.matches(code, ev.state)) {
            holdingKeycode = code;
            keysDown.reset();
            rawKeys.chordReachedUs();
        }
        event.isAutoRepeat = holding() && keysDown.test(code);
        if (holding())
            keysDown.set(code);
        if (!event.isAutoRepeat && grabs.holdsKeys(code, ev.state))
            event.keysHeld = beginHold();
    } else {
        keysDown.reset(code);
        // The server ends the chord's own grab with this release, unless
        // we hold every key: then later releases of keys still down come
        // here. A hold of every key ended while the chord was down ends
        // now too: the whole keyboard was taken, which no release gives up.
        if (code == holdingKeycode) {
            holdingKeycode = 0;
            if (holds.empty()) {
                keysDown.reset();
                XUngrabKeyboard(dpy, CurrentTime);
            }
        }
    }
    post(std::move(event));
}

void X11GlobalKeyboard::Private::post(KeyEvent event)
{
    std::lock_guard lock(deliveryMutex);
    pending.push_back(std::move(event));
}

void X11GlobalKeyboard::Private::deliverPending()
{
    for (;;) {
        KeyEvent event;
        EventHandler deliver;
        {
            std::lock_guard lock(deliveryMutex);
            if (pending.empty())
                return;
            event = std::move(pending.front());
            pending.pop_front();
            deliver = handler;
        }
        if (deliver)
            deliver(event);
    }
}

// Our stroke must reach the focused window: end a hold of the keyboard that
// a chord press gave us, and tell the handler that its keys will not come up
// here. Returns the keys that were down in the hold.
KeysDown X11GlobalKeyboard::Private::releaseHeldKeys()
{
    // While holds go on after the chord that began them came up, the
    // keyboard stays ours until the stroke's own requests lift it and take
    // it again, all in one go: a round trip with it lifted would let a key
    // typed meanwhile slip past the hold, ahead of the keys held before it.
    // A chord still down gives up its own grab here, and its keys with it.
    if (holds.empty() || holdingKeycode != 0)
        XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    readEvents(); // a release already on its way ends the hold by itself
    if (!holding())
        return {};
    const KeysDown held = keysDown;
    postEndedReleases();
    return held;
}

void X11GlobalKeyboard::Private::postEndedReleases()
{
    for (unsigned code = 0; code < keysDown.size(); ++code) {
        if (!keysDown.test(code))
            continue;
        KeyEvent event;
        event.type = KeyEvent::Type::Release;
        event.key = grabs.keyMap().keyFor(code);
        event.modifiers = lastModifiers;
        event.endedByStroke = true;
        event.nativeKeycode = code;
        event.receivedAt = std::chrono::steady_clock::now();
        post(std::move(event));
    }
    holdingKeycode = 0;
    keysDown.reset();
}

// Turns the chord's hold into one of the whole keyboard that its release
// does not end. 0 when the keyboard cannot be had (another program took it
// meanwhile): the keys then go where they would have gone.
quint64 X11GlobalKeyboard::Private::beginHold()
{
    // Joining a hold already on, the keyboard was taken by its request.
    const unsigned long tookKeyboardAt = holds.empty() ? NextRequest(dpy) : holds.front().tookKeyboardAt;
    if (holds.empty() && !takeKeyboardForHolds())
        return 0;
    holds.push_back({++lastHoldId, std::chrono::steady_clock::now() + keysHeldLimit, tookKeyboardAt});
    return lastHoldId;
}

bool X11GlobalKeyboard::Private::takeKeyboardForHolds()
{
    return XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

// The last hold ended: the keyboard goes back to the focused window, and
// keys still down will come up there. While the chord that began a hold is
// still down, its own grab goes on until its key comes up, as a grabbed
// chord's does: given up now, each repeat of the key still held would be a
// fresh press of the chord.
void X11GlobalKeyboard::Private::endHolds()
{
    holds.clear();
    if (holdingKeycode != 0)
        return;
    XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    readEvents(); // may begin a new hold, which keeps the keys it has
    if (holds.empty() && holding())
        postEndedReleases();
}

std::optional<std::chrono::steady_clock::time_point> X11GlobalKeyboard::Private::expireHolds()
{
    if (holds.empty())
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(holds, [&](const Hold& h) { return h.until <= now; });
    if (holds.empty()) {
        endHolds();
        if (holds.empty())
            return std::nullopt;
    }
    return std::min_element(holds.cbegin(), holds.cend(), [](const Hold& a, const Hold& b) { return a.until < b.until; })
        ->until;
}

X11GlobalKeyboard::X11GlobalKeyboard(const QByteArray& displayName, QObject* parent)
    : GlobalKeyboard(parent), d(std::make_unique<Private>(this))
{
    qRegisterMetaType<QList<quorvane::GrabResult>>();
    d->open(displayName);
}

X11GlobalKeyboard::~X11GlobalKeyboard() { d->close(); }

bool X11GlobalKeyboard::isAvailable() const
{
    std::lock_guard lock(d->xMutex);
    return d->usable();
}

QString X11GlobalKeyboard::unavailableReason() const
{
    std::lock_guard lock(d->xMutex);
    if (d->dpy && d->lost)
        return QStringLiteral("The X server went away.");
    return d->reason;
}

void X11GlobalKeyboard::setEventHandler(EventHandler handler)
{
    const bool none = !handler;
    {
        std::lock_guard lock(d->deliveryMutex);
        d->handler = std::move(handler);
    }
    // Nobody is left to let go of the keys held: they go to the focused
    // window again at once.
    if (none) {
        {
            std::lock_guard lock(d->xMutex);
            if (!d->usable() || d->holds.empty())
                return;
            d->endHolds();
        }
        d->wake();
    }
}

QList<GrabResult> X11GlobalKeyboard::setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys)
{
    QList<GrabResult> out;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable()) {
            for (const KeyChord& chord : chords)
                out.append({chord, GrabStatus::Unavailable});
            return out;
        }
        out = d->grabs.set(chords, holdingKeys);
    }
    d->wake();
    return out;
}

QList<GrabResult> X11GlobalKeyboard::grabs() const
{
    std::lock_guard lock(d->xMutex);
    return d->grabs.results();
}

bool X11GlobalKeyboard::postStroke(const KeyChord& chord)
{
    bool typed = false;
    bool lostGrabs = false;
    QList<GrabResult> regrabbed;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable())
            return false;
        const X11KeyMap& keyMap = d->grabs.keyMap();
        const unsigned keycode = keyMap.keycodeFor(chord.key());
        const std::optional<unsigned> mask = keyMap.maskFor(chord.keyboardModifiers());
        if (keycode == 0 || !mask)
            return false;

        const KeysDown chordKeys = d->releaseHeldKeys();
        // Holds go on after the stroke; the keyboard is let go of only for
        // it (a hold may have begun while the events above were read).
        const bool holdingKeys = !d->holds.empty();
        // Asked before the keyboard is let go of: every round trip while it
        // is lifted is a moment in which a key typed meanwhile slips past
        // the hold to the focused window.
        X11StrokeTyper typer(d->dpy);
        const unsigned long plannedAt = NextRequest(d->dpy);
        const std::optional<KeyStrokePlan> plan =
            KeyStrokePlan::make(keyMap, keycode, *mask, typer.keysDown(), chordKeys);
        if (!plan)
            return false;

        X11ErrorTrap trap(d->dpy);
        if (holdingKeys)
            XUngrabKeyboard(d->dpy, CurrentTime);
        // Our own grabs must not catch the stroke. A grab is set off only by
        // a press of its key, so only the grabs on keys the stroke presses
        // are lifted, and taken again once the server has handled every key
        // of it; the others stay, and none of them slips through meanwhile.
        const QList<X11KeyGrabs::Grab*> lifted = d->grabs.lift(X11StrokeTyper::keysPressed(*plan));
        LiftedKeysWatch liftedKeys = typer.type(*plan, plannedAt);
        // The keyboard first, in the same flush: while a hold has it, the
        // chords' own grabs catch nothing anyway.
        const bool keptHolds = !holdingKeys || d->takeKeyboardForHolds();
        typed = trap.sync() == 0;
        lostGrabs = !d->grabs.retake(lifted);
        if (!keptHolds)
            d->holds.clear(); // another program took the keyboard meanwhile
        // The stroke's events are in by now (the server handled it before
        // answering the round trips); none of its presses counts as a press
        // kept from us.
        d->rawKeys.readingStroke(&liftedKeys);
        d->readEvents();
        d->rawKeys.readingStroke(nullptr);
        typer.putRight(liftedKeys);
        if (lostGrabs)
            regrabbed = d->grabs.results();
    }
    d->wake();
    // Another program took a chord in the instant it was ours no longer.
    if (lostGrabs)
        Q_EMIT grabsReestablished(regrabbed);
    return typed;
}

quint64 X11GlobalKeyboard::holdKeys()
{
    quint64 hold = 0;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable())
            return 0;
        hold = d->beginHold();
        // Keys already on their way are read now, ahead of the hold's.
        XSync(d->dpy, False);
        d->readEvents();
    }
    d->wake();
    return hold;
}

std::vector<quint64> X11GlobalKeyboard::pressesBeforeHold(quint64 keysHeld, quint64 since)
{
    std::lock_guard lock(d->xMutex);
    std::vector<quint64> presses;
    const auto hold = std::find_if(d->holds.cbegin(), d->holds.cend(),
                                   [&](const Private::Hold& h) { return h.id == keysHeld; });
    if (!d->usable() || since == 0 || hold == d->holds.cend())
        return presses;
    presses = d->rawKeys.pressesBefore(hold->tookKeyboardAt, since);
    return presses;
}

std::optional<GlobalKeyboard::FocusedWindow> X11GlobalKeyboard::focusedWindow()
{
    std::lock_guard lock(d->xMutex);
    if (!d->usable())
        return std::nullopt;
    FocusedWindow focused;
    focused.window = x11::focusedClient(d->dpy);
    if (focused.window == 0)
        return focused;
    focused.pid = x11::claimedPid(d->dpy, focused.window);
    if (!focused.pid)
        focused.pid = clientPidOfWindow(d->dpy, focused.window);
    focused.windowClass = x11::windowClass(d->dpy, focused.window);
    return focused;
}

void X11GlobalKeyboard::letGoOfKeys(quint64 keysHeld)
{
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable() || keysHeld == 0)
            return;
        const auto before = d->holds.size();
        std::erase_if(d->holds, [&](const Private::Hold& h) { return h.id == keysHeld; });
        if (d->holds.size() == before || !d->holds.empty())
            return;
        d->endHolds();
    }
    d->wake();
}

Qt::KeyboardModifiers X11GlobalKeyboard::heldModifiers()
{
    std::lock_guard lock(d->xMutex);
    if (!d->usable())
        return {};
    // The keys down, as the strokes' plans see them, whoever holds the
    // keyboard: the modifier bits they drive.
    const X11KeyMap& keyMap = d->grabs.keyMap();
    const KeysDown down = X11StrokeTyper(d->dpy).keysDown();
    unsigned state = 0;
    for (int index = 0; index < X11KeyMap::ModifierCount; ++index)
        for (unsigned code : keyMap.modifierKeys(index))
            if (code < down.size() && down.test(code))
                state |= 1u << index;
    return keyMap.modifiersFor(state);
}

std::optional<bool> X11GlobalKeyboard::otherWindowHoldsKeyboardGrab()
{
    bool held = false;
    bool read = false;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable() || !d->rawKeys.available())
            return std::nullopt;
        // Whatever the server sent before now is read, so the press of a
        // chord and its delivery through our grab are both in, or neither.
        XSync(d->dpy, False);
        read = d->readEvents();
        held = d->rawKeys.otherClientHoldsKeyboard(d->dpy);
    }
    // The keys thread delivers what was read here; an idle look read
    // nothing and leaves that thread asleep.
    if (read)
        d->wake();
    return held;
}

} // namespace quorvane

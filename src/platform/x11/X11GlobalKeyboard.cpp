#include "platform/x11/X11GlobalKeyboard.h"

#include "platform/x11/KeyStrokePlan.h"
#include "platform/x11/LiftedKeysWatch.h"
#include "platform/x11/X11ConnectionLoss.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyMap.h"
#include "platform/x11/X11ClientPid.h"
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

namespace {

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

KeysDown queryKeysDown(Display* dpy)
{
    char bits[32] = {};
    XQueryKeymap(dpy, bits);
    KeysDown down;
    for (unsigned code = 0; code < 256; ++code)
        if (bits[code / 8] & (1 << (code % 8)))
            down.set(code);
    return down;
}

} // namespace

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
    void selectRawKeys();
    void noteRawKey(const XIRawEvent& raw, bool press);
    void settleUnansweredPress();
    unsigned rawModifierState() const;
    void grab(const QList<Grab*>& wanted);
    void ungrab(const Grab& g);
    void lookUp(Grab& g) const;
    bool remapGrabs();
    KeysDown releaseHeldKeys();
    void postEndedReleases();
    bool holding() const { return holdingKeycode != 0 || !holds.empty(); }
    bool pressHoldsKeys(unsigned keycode, unsigned state) const;
    quint64 beginHold();
    bool takeKeyboardForHolds();
    void endHolds();
    // Ends the holds past keysHeldLimit; when the next one ends, if any.
    std::optional<std::chrono::steady_clock::time_point> expireHolds();
    LiftedKeysWatch typeStroke(const KeyStrokePlan& plan, unsigned long plannedAt);
    QList<GrabResult> results() const;
    bool matchesGrab(unsigned keycode, unsigned state) const;
    bool usable() const { return dpy && !lost; }

    void post(KeyEvent event);
    void deliverPending();

    X11GlobalKeyboard* const q;

    // The connection and all state derived from it.
    mutable std::mutex xMutex;
    Display* dpy = nullptr;
    Window root = 0;
    QString reason;
    X11KeyMap keyMap;
    QList<Grab> grabList;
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
    // The latest presses the raw events told of, for the keys a window of
    // ours took before a hold began.
    struct RawPress {
        quint64 serverTime = 0;
        unsigned long serial = 0;
        std::chrono::steady_clock::time_point receivedAt;
    };
    std::deque<RawPress> recentPresses;
    void notePress(const XIRawEvent& raw);

    // Another client's hold of the keyboard, seen without taking it: the
    // server reports every key to raw-event listeners whoever else holds
    // the keyboard, so a press of a grabbed chord that arrives raw but never
    // through our grab was kept from us. rawDown are the keys down as the
    // raw events tell (during our own hold, which they skip, as our key
    // events tell), for the modifiers of such a press.
    int xiOpcode = -1;
    KeysDown rawDown;
    unsigned unansweredPress = 0; // key code of a chord press not yet answered by our grab
    bool typingOurStroke = false; // raw presses read now are our own stroke's
    LiftedKeysWatch* liftedKeys = nullptr; // while the events around a stroke are read
    bool pressWasKeptFromUs = false;
    Window probeWindow = 0;       // never mapped: a grab on it can never succeed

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
    keyMap = X11KeyMap::read(dpy);
    selectRawKeys();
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
        if (!lost) {
            for (const Grab& g : std::as_const(grabList))
                ungrab(g);
        }
        X11ConnectionLoss::unwatch(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
    grabList.clear();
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
                remapped = remapGrabs();
                if (remapped)
                    regrabbed = results();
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
            if (ev.xcookie.extension == xiOpcode && XGetEventData(dpy, &ev.xcookie)) {
                if (ev.xcookie.evtype == XI_RawKeyPress || ev.xcookie.evtype == XI_RawKeyRelease)
                    noteRawKey(*static_cast<const XIRawEvent*>(ev.xcookie.data), ev.xcookie.evtype == XI_RawKeyPress);
                XFreeEventData(dpy, &ev.xcookie);
            }
            break;
        default:
            break;
        }
    }
    return read;
}

bool X11GlobalKeyboard::Private::matchesGrab(unsigned keycode, unsigned state) const
{
    const unsigned held = state & 0xff & ~keyMap.lockMasks();
    for (const Grab& g : grabList)
        if (g.status == GrabStatus::Grabbed && g.keycode == keycode && g.mask == held)
            return true;
    return false;
}

// Raw key events come from XInput 2.1 on: earlier versions send them only
// to the client that holds the keyboard. Without them, holds by others
// cannot be seen.
void X11GlobalKeyboard::Private::selectRawKeys()
{
    int event = 0, error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode, &event, &error)) {
        xiOpcode = -1;
        return;
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(dpy, &major, &minor) != Success || (major == 2 && minor < 1)) {
        xiOpcode = -1;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(dpy, root, &mask, 1);

    XSetWindowAttributes attributes{};
    probeWindow = XCreateWindow(dpy, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
}

// Modifiers held as the raw events tell: raw events carry none.
unsigned X11GlobalKeyboard::Private::rawModifierState() const
{
    unsigned state = 0;
    for (int index = 0; index < X11KeyMap::ModifierCount; ++index)
        for (unsigned code : keyMap.modifierKeys(index))
            if (code < rawDown.size() && rawDown.test(code))
                state |= 1u << index;
    return state;
}

// The raw event of a press comes just before the press our grab delivers,
// both made at once: a chord press still unanswered when anything after it
// arrives was kept from us.
void X11GlobalKeyboard::Private::settleUnansweredPress()
{
    if (unansweredPress != 0)
        pressWasKeptFromUs = true;
    unansweredPress = 0;
}

void X11GlobalKeyboard::Private::noteRawKey(const XIRawEvent& raw, bool press)
{
    const unsigned code = unsigned(raw.detail) & 0xff;
    if (liftedKeys)
        liftedKeys->note(code, press, raw.serial);
    if (!press) {
        settleUnansweredPress();
        rawDown.reset(code);
        return;
    }
    const bool repeat = rawDown.test(code);
    settleUnansweredPress();
    const unsigned state = rawModifierState();
    rawDown.set(code);
    if (!repeat && !typingOurStroke)
        notePress(raw);
    // Presses during our own hold, and our own strokes (typed while their
    // grabs are lifted), never come through the grab.
    if (!repeat && !typingOurStroke && !holding() && matchesGrab(code, state))
        unansweredPress = code;
}

void X11GlobalKeyboard::Private::notePress(const XIRawEvent& raw)
{
    if (keyMap.isModifierKey(unsigned(raw.detail) & 0xff))
        return;
    // A few seconds of typing is more than any hand-over needs.
    constexpr std::size_t kept = 64;
    if (recentPresses.size() == kept)
        recentPresses.pop_front();
    recentPresses.push_back({quint64(raw.time), raw.serial, std::chrono::steady_clock::now()});
}

void X11GlobalKeyboard::Private::translate(const XKeyEvent& ev)
{
    KeyEvent event;
    event.type = ev.type == KeyPress ? KeyEvent::Type::Press : KeyEvent::Type::Release;
    event.key = keyMap.keyFor(ev.keycode);
    event.modifiers = keyMap.modifiersFor(ev.state);
    event.nativeKeycode = ev.keycode;
    event.serverTime = ev.time;
    event.receivedAt = std::chrono::steady_clock::now();
    lastModifiers = event.modifiers;

    const unsigned code = ev.keycode & 0xff;
    // While we hold the keyboard, the keys moved before a stroke lifts it
    // come here instead of as raw events.
    if (liftedKeys)
        liftedKeys->note(code, event.isPress(), ev.serial);
    // While a grabbed press holds the keyboard for us, the server sends us
    // no raw events: it delivers every key to us through the hold instead.
    // The keys that go down and up meanwhile are taken from these events,
    // or a modifier let go before the chord's key (and that key itself)
    // would stay down in rawDown, and every later press that another
    // program keeps from us would be read with them and go unnoticed.
    if (holding()) {
        if (event.isPress())
            rawDown.set(code);
        else
            rawDown.reset(code);
    }
    if (event.isPress()) {
        // Only a grabbed chord starts a hold of the keyboard; a stray key
        // that came during our own brief grab probe does not.
        if (!holding() && matchesGrab(code, ev.state)) {
            holdingKeycode = code;
            keysDown.reset();
            // It reached us, so nobody else holds the keyboard.
            unansweredPress = 0;
            pressWasKeptFromUs = false;
        }
        event.isAutoRepeat = holding() && keysDown.test(code);
        if (holding())
            keysDown.set(code);
        if (!event.isAutoRepeat && pressHoldsKeys(code, ev.state))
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

void X11GlobalKeyboard::Private::lookUp(Grab& g) const
{
    g.keycode = keyMap.keycodeFor(g.chord.key());
    const std::optional<unsigned> mask = keyMap.maskFor(g.chord.keyboardModifiers());
    g.mask = mask.value_or(0);
    g.status = g.keycode != 0 && mask ? GrabStatus::Grabbed : GrabStatus::Unavailable;
}

// The server announces a new mapping far more often than keys move: each
// time the keyboard that typed last changes (a second keyboard, a program
// typing through XTest), whatever the layout. While our grabs are lifted a
// chord slips through to the focused window, so they are lifted only when
// a key of ours moved, and taken again in the same flush. False when
// nothing had to change.
bool X11GlobalKeyboard::Private::remapGrabs()
{
    X11KeyMap next = X11KeyMap::read(dpy); // round trips, with every grab still in place
    std::swap(keyMap, next);
    QList<Grab> moved = grabList;
    for (Grab& g : moved)
        lookUp(g);
    std::swap(keyMap, next);
    const bool same = keyMap.lockVariants() == next.lockVariants()
        && std::equal(moved.cbegin(), moved.cend(), grabList.cbegin(), grabList.cend(), [](const Grab& a, const Grab& b) {
               return a.keycode == b.keycode && a.mask == b.mask
                   && (a.status == GrabStatus::Unavailable) == (b.status == GrabStatus::Unavailable);
           });
    if (same) {
        keyMap = std::move(next);
        return false;
    }
    for (const Grab& g : std::as_const(grabList))
        ungrab(g); // by the old map's lock states
    keyMap = std::move(next);
    grabList = moved;
    QList<Grab*> all;
    for (Grab& g : grabList)
        all.append(&g);
    grab(all);
    return true;
}

// Grabs each chord in every lock state, all or nothing, in one round trip:
// grabs are not answered, only refused, so the errors are collected by one
// XSync and told apart by a trap per chord.
void X11GlobalKeyboard::Private::grab(const QList<Grab*>& wanted)
{
    std::vector<std::pair<Grab*, std::unique_ptr<X11ErrorTrap>>> traps;
    for (Grab* g : wanted) {
        if (g->status == GrabStatus::Unavailable)
            continue;
        traps.emplace_back(g, std::make_unique<X11ErrorTrap>(dpy));
        for (unsigned locks : keyMap.lockVariants())
            XGrabKey(dpy, int(g->keycode), g->mask | locks, root, False, GrabModeAsync, GrabModeAsync);
    }
    if (traps.empty())
        return;
    XSync(dpy, False);
    QList<Grab*> refused;
    for (auto& [g, trap] : traps) {
        const int error = trap->errorCode();
        g->status = error == 0 ? GrabStatus::Grabbed
                  : error == BadAccess ? GrabStatus::TakenByAnotherProgram
                                       : GrabStatus::Unavailable;
        if (error != 0)
            refused.append(g);
    }
    traps.clear();
    if (refused.isEmpty())
        return;
    // Give back the lock states we did get of a chord that is someone else's.
    X11ErrorTrap quiet(dpy);
    for (const Grab* g : std::as_const(refused))
        for (unsigned locks : keyMap.lockVariants())
            XUngrabKey(dpy, int(g->keycode), g->mask | locks, root);
    quiet.sync();
}

void X11GlobalKeyboard::Private::ungrab(const Grab& g)
{
    if (g.status != GrabStatus::Grabbed)
        return;
    for (unsigned locks : keyMap.lockVariants())
        XUngrabKey(dpy, int(g.keycode), g.mask | locks, root);
}

QList<GrabResult> X11GlobalKeyboard::Private::results() const
{
    QList<GrabResult> out;
    out.reserve(grabList.size());
    for (const Grab& g : grabList)
        out.append({g.chord, g.status});
    return out;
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
        event.key = keyMap.keyFor(code);
        event.modifiers = lastModifiers;
        event.endedByStroke = true;
        event.nativeKeycode = code;
        event.receivedAt = std::chrono::steady_clock::now();
        post(std::move(event));
    }
    holdingKeycode = 0;
    keysDown.reset();
}

bool X11GlobalKeyboard::Private::pressHoldsKeys(unsigned keycode, unsigned state) const
{
    const unsigned held = state & 0xff & ~keyMap.lockMasks();
    for (const Grab& g : grabList)
        if (g.holdsKeys && g.status == GrabStatus::Grabbed && g.keycode == keycode && g.mask == held)
            return true;
    return false;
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

// Queues the stroke, unflushed: the caller takes the keyboard back in the
// same flush, so no key typed meanwhile slips past a hold. Returns the watch
// on the keys pressed again, whose events are the ones from `plannedAt`, the
// request that looked at the keys down.
LiftedKeysWatch X11GlobalKeyboard::Private::typeStroke(const KeyStrokePlan& plan, unsigned long plannedAt)
{
    for (unsigned code : plan.lift)
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (unsigned code : plan.press)
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, plan.keycode, True, CurrentTime);
    XTestFakeKeyEvent(dpy, plan.keycode, False, CurrentTime);
    for (auto it = plan.press.rbegin(); it != plan.press.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    // Pressed again whatever happened to them since: a key let go of
    // meanwhile is told by its events once they are in, and put right.
    LiftedKeysWatch watch(plannedAt);
    for (unsigned code : plan.restore) {
        watch.pressedAgain(code, NextRequest(dpy));
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    }
    return watch;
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
        QList<Grab> next;
        for (const KeyChord& chord : chords) {
            Grab g{chord};
            g.holdsKeys = holdingKeys.contains(chord);
            d->lookUp(g);
            next.append(g);
        }
        const auto sameKeys = [](const Grab& a, const Grab& b) {
            return a.status == GrabStatus::Grabbed && a.keycode == b.keycode && a.mask == b.mask
                && a.holdsKeys == b.holdsKeys;
        };
        // Chords kept stay grabbed throughout, so none of them slips through
        // to the focused window while the set changes.
        for (const Grab& old : std::as_const(d->grabList))
            if (std::none_of(next.begin(), next.end(), [&](const Grab& g) { return sameKeys(old, g); }))
                d->ungrab(old);
        QList<Grab*> wanted;
        for (Grab& g : next) {
            const bool kept = std::any_of(d->grabList.cbegin(), d->grabList.cend(),
                                          [&](const Grab& old) { return sameKeys(old, g); });
            if (!kept)
                wanted.append(&g);
        }
        d->grab(wanted);
        // The same keys asked for twice share the first one's outcome.
        for (qsizetype i = 0; i < next.size(); ++i)
            for (qsizetype j = 0; j < i; ++j)
                if (next[j].keycode == next[i].keycode && next[j].mask == next[i].mask
                    && next[i].status != GrabStatus::Unavailable)
                    next[i].status = next[j].status;
        XSync(d->dpy, False);
        d->grabList = next;
        out = d->results();
    }
    d->wake();
    return out;
}

QList<GrabResult> X11GlobalKeyboard::grabs() const
{
    std::lock_guard lock(d->xMutex);
    return d->results();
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
        const unsigned keycode = d->keyMap.keycodeFor(chord.key());
        const std::optional<unsigned> mask = d->keyMap.maskFor(chord.keyboardModifiers());
        if (keycode == 0 || !mask)
            return false;

        const KeysDown chordKeys = d->releaseHeldKeys();
        // Holds go on after the stroke; the keyboard is let go of only for
        // it (a hold may have begun while the events above were read).
        const bool holdingKeys = !d->holds.empty();
        // Asked before the keyboard is let go of: every round trip while it
        // is lifted is a moment in which a key typed meanwhile slips past
        // the hold to the focused window.
        const unsigned long plannedAt = NextRequest(d->dpy);
        const std::optional<KeyStrokePlan> plan =
            KeyStrokePlan::make(d->keyMap, keycode, *mask, queryKeysDown(d->dpy), chordKeys);
        if (!plan)
            return false;

        // Our own grabs must not catch the stroke. A grab is set off only by
        // a press of its key, so only the grabs on keys the stroke presses
        // are lifted, and taken again once the server has handled every key
        // of it; the others stay, and none of them slips through meanwhile.
        KeysDown pressed;
        pressed.set(plan->keycode);
        for (unsigned code : plan->press)
            pressed.set(code);
        for (unsigned code : plan->restore)
            pressed.set(code);
        QList<Grab*> lifted;
        for (Grab& g : d->grabList)
            if (g.status == GrabStatus::Grabbed && pressed.test(g.keycode & 0xff))
                lifted.append(&g);

        X11ErrorTrap trap(d->dpy);
        if (holdingKeys)
            XUngrabKeyboard(d->dpy, CurrentTime);
        for (const Grab* g : std::as_const(lifted))
            d->ungrab(*g);
        LiftedKeysWatch liftedKeys = d->typeStroke(*plan, plannedAt);
        // The keyboard first: while a hold has it, the chords' own grabs
        // catch nothing anyway.
        const bool keptHolds = !holdingKeys || d->takeKeyboardForHolds();
        typed = trap.sync() == 0;
        d->grab(lifted);
        if (!keptHolds)
            d->holds.clear(); // another program took the keyboard meanwhile
        // The stroke's raw events are in by now (the server handled it
        // before answering the round trips); none of them counts as a press
        // kept from us.
        d->typingOurStroke = true;
        d->liftedKeys = &liftedKeys;
        d->readEvents();
        d->liftedKeys = nullptr;
        d->typingOurStroke = false;
        // A modifier the user let go of while it was lifted would stay
        // down, pressed again by us: it goes up as the user left it.
        const std::vector<unsigned> letGo = liftedKeys.keysLetGo();
        for (unsigned code : letGo)
            XTestFakeKeyEvent(d->dpy, code, False, CurrentTime);
        if (!letGo.empty())
            XSync(d->dpy, False);
        for (const Grab* g : std::as_const(lifted))
            lostGrabs |= g->status != GrabStatus::Grabbed;
        if (lostGrabs)
            regrabbed = d->results();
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
    // The server's clock is 32 bits of milliseconds: older presses could
    // read as later ones once it wraps.
    const auto recent = std::chrono::steady_clock::now() - std::chrono::seconds(5);
    for (const Private::RawPress& press : d->recentPresses)
        if (press.serial < hold->tookKeyboardAt && press.serverTime > since && press.receivedAt >= recent)
            presses.push_back(press.serverTime);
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
    const KeysDown down = queryKeysDown(d->dpy);
    unsigned state = 0;
    for (int index = 0; index < X11KeyMap::ModifierCount; ++index)
        for (unsigned code : d->keyMap.modifierKeys(index))
            if (code < down.size() && down.test(code))
                state |= 1u << index;
    return d->keyMap.modifiersFor(state);
}

std::optional<bool> X11GlobalKeyboard::otherWindowHoldsKeyboardGrab()
{
    bool held = false;
    bool read = false;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable() || d->xiOpcode < 0)
            return std::nullopt;
        // Whatever the server sent before now is read, so the press of a
        // chord and its delivery through our grab are both in, or neither.
        XSync(d->dpy, False);
        read = d->readEvents();
        d->settleUnansweredPress();
        if (d->pressWasKeptFromUs) {
            // Whether the other client still holds the keyboard: a grab on
            // a window that is not mapped is refused either way, and the
            // answer tells which refusal it was. Nothing is taken, so no
            // window sees its focus move.
            const int result =
                XGrabKeyboard(d->dpy, d->probeWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            if (result == GrabSuccess)
                XUngrabKeyboard(d->dpy, CurrentTime);
            held = result == AlreadyGrabbed || result == GrabFrozen;
            d->pressWasKeptFromUs = held;
        }
    }
    // The keys thread delivers what was read here; an idle look read
    // nothing and leaves that thread asleep.
    if (read)
        d->wake();
    return held;
}

} // namespace quorvane

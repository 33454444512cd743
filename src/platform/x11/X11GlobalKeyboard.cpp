#include "platform/x11/X11GlobalKeyboard.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ConnectionLoss.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyGrabs.h"
#include "platform/x11/X11KeyHolds.h"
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
    explicit Private(X11GlobalKeyboard* q)
        : q(q), holds(grabs, rawKeys, [this] { readEvents(); }, [this](KeyEvent event) { post(std::move(event)); })
    {
    }

    bool open(const QByteArray& displayName);
    void close();
    void run();
    void wake();

    // All of the following need xMutex held.
    // Whether any event was read.
    bool readEvents();
    bool usable() const { return dpy && !lost; }

    void post(KeyEvent event);
    void deliverPending();
    std::optional<bool> typeStrokeLocked(const KeyChord& chord, bool behindPresses, bool& pressUnread,
                                         bool& lostGrabs, QList<GrabResult>& regrabbed);

    X11GlobalKeyboard* const q;

    // The connection and all state derived from it.
    mutable std::mutex xMutex;
    Display* dpy = nullptr;
    QString reason;
    X11KeyGrabs grabs;
    X11RawKeys rawKeys;
    X11KeyHolds holds;
    bool mappingChanged = false;
    std::atomic<bool> lost{false}; // the X server is gone

    std::mutex deliveryMutex;
    std::deque<KeyEvent> pending;
    // Presses read and not yet fully handled: posted, or being delivered.
    std::atomic<int> unhandledPresses{0};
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
    grabs.attach(dpy);
    rawKeys.select(dpy);
    holds.attach(dpy);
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
            if (const auto next = holds.expire()) {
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
            holds.keyEvent({ev.type == KeyPress, ev.xkey.keycode, ev.xkey.state, quint64(ev.xkey.time), ev.xkey.serial});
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
                                 grabs, holds.holding());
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

void X11GlobalKeyboard::Private::post(KeyEvent event)
{
    std::lock_guard lock(deliveryMutex);
    if (event.isPress() && !event.isAutoRepeat)
        ++unhandledPresses;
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
        if (event.isPress() && !event.isAutoRepeat)
            --unhandledPresses;
    }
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
            if (!d->usable() || !d->holds.holdingKeys())
                return;
            d->holds.endAll();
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
    return typeStroke(chord, false) == StrokeOutcome::typed;
}

GlobalKeyboard::StrokeOutcome X11GlobalKeyboard::postStrokeBehindPresses(const KeyChord& chord)
{
    return typeStroke(chord, true);
}

// Types `chord` with xMutex held; none when nothing could be typed at all.
// `behindPresses`: a chord press that comes in the meanwhile is not ended;
// nothing is typed and `pressUnread` says so.
std::optional<bool> X11GlobalKeyboard::Private::typeStrokeLocked(const KeyChord& chord, bool behindPresses,
                                                                 bool& pressUnread, bool& lostGrabs,
                                                                 QList<GrabResult>& regrabbed)
{
    const X11KeyMap& keyMap = grabs.keyMap();
    const unsigned keycode = keyMap.keycodeFor(chord.key());
    const std::optional<unsigned> mask = keyMap.maskFor(chord.keyboardModifiers());
    if (keycode == 0 || !mask)
        return std::nullopt;

    const std::optional<KeysDown> ended =
        holds.endForStroke(behindPresses ? std::function<bool()>([this] { return unhandledPresses > 0; })
                                         : std::function<bool()>());
    if (!ended) {
        pressUnread = true;
        return false;
    }
    const KeysDown chordKeys = *ended;
    // Holds go on after the stroke; the keyboard is let go of only for
    // it (a hold may have begun while the events above were read).
    const bool holdingKeys = holds.holdingKeys();
    // Asked before the keyboard is let go of: every round trip while it
    // is lifted is a moment in which a key typed meanwhile slips past
    // the hold to the focused window.
    X11StrokeTyper typer(dpy);
    const unsigned long plannedAt = NextRequest(dpy);
    const std::optional<KeyStrokePlan> plan =
        KeyStrokePlan::make(keyMap, keycode, *mask, typer.keysDown(), chordKeys);
    if (!plan)
        return std::nullopt;

    X11ErrorTrap trap(dpy);
    if (holdingKeys)
        XUngrabKeyboard(dpy, CurrentTime);
    // Our own grabs must not catch the stroke. A grab is set off only by
    // a press of its key, so only the grabs on keys the stroke presses
    // are lifted, and taken again once the server has handled every key
    // of it; the others stay, and none of them slips through meanwhile.
    const QList<X11KeyGrabs::Grab*> lifted = grabs.lift(X11StrokeTyper::keysPressed(*plan));
    LiftedKeysWatch liftedKeys = typer.type(*plan, plannedAt);
    // The keyboard first, in the same flush: while a hold has it, the
    // chords' own grabs catch nothing anyway.
    // When another program took it meanwhile, the holds are over.
    if (holdingKeys)
        holds.takeBack();
    const bool typed = trap.sync() == 0;
    lostGrabs = !grabs.retake(lifted);
    // The stroke's events are in by now (the server handled it before
    // answering the round trips); none of its presses counts as a press
    // kept from us.
    rawKeys.readingStroke(&liftedKeys);
    readEvents();
    rawKeys.readingStroke(nullptr);
    typer.putRight(liftedKeys);
    if (lostGrabs)
        regrabbed = grabs.results();
    return typed;
}

GlobalKeyboard::StrokeOutcome X11GlobalKeyboard::typeStroke(const KeyChord& chord, bool behindPresses)
{
    bool unread = false;
    bool typed = false;
    bool lostGrabs = false;
    QList<GrabResult> regrabbed;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable())
            return StrokeOutcome::failed;
        if (behindPresses) {
            // Every key typed until now is in: a press among them that the
            // handler has yet to read goes to it first.
            XSync(d->dpy, False);
            d->readEvents();
            unread = d->unhandledPresses > 0;
        }
        if (!unread) {
            const std::optional<bool> done = d->typeStrokeLocked(chord, behindPresses, unread, lostGrabs, regrabbed);
            if (!done)
                return StrokeOutcome::failed;
            typed = *done;
        }
    }
    d->wake();
    // Another program took a chord in the instant it was ours no longer.
    if (lostGrabs)
        Q_EMIT grabsReestablished(regrabbed);
    if (unread)
        return StrokeOutcome::pressUnread;
    return typed ? StrokeOutcome::typed : StrokeOutcome::failed;
}

quint64 X11GlobalKeyboard::holdKeys()
{
    quint64 hold = 0;
    {
        std::lock_guard lock(d->xMutex);
        if (!d->usable())
            return 0;
        hold = d->holds.begin();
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
    const std::optional<unsigned long> tookKeyboardAt = d->holds.tookKeyboardAt(keysHeld);
    if (!d->usable() || since == 0 || !tookKeyboardAt)
        return presses;
    presses = d->rawKeys.pressesBefore(*tookKeyboardAt, since);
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
        if (!d->holds.end(keysHeld))
            return;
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

/*
 * Serves the CLIPBOARD and PRIMARY selections over an X connection of its own, with a thread that
 * answers other programs while the main thread is busy. The public methods change held[] and use
 * the connection under one mutex, then wake the thread. The thread handles events in bounded
 * turns, queues signals as notes and emits them once the mutex is released. Content larger than
 * one chunk becomes a transfer, moved on by the requestor deleting each piece. Destruction first
 * asks another clipboard manager to save the clipboard, then joins the thread and closes the
 * connection.
 */
#include "platform/x11/X11ClipboardServer.h"

#include "platform/ClipboardTargets.h"
#include "platform/PasteboardFormats.h"
#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ConnectionLoss.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(lcServer, "quorvane.clipboard.server")

using ServerClock = std::chrono::steady_clock;

// Events one hold of the lock handles at most: a client flooding us with
// requests must not keep a caller of offer() waiting for long.
constexpr int kEventsPerTurn = 256;
// Pairs of a MULTIPLE request read at most; programs ask for a handful.
constexpr long kMaxMultipleAtoms = 1024;
// Names of targets programs asked for, kept for the next requests; one
// making up new names at every request must not make the cache grow for good.
constexpr qsizetype kMaxCachedAtomNames = 4096;

// The slot indexes held[] and selectionAtoms[] alike; the code for PRIMARY also uses slot 1
// directly.
int slotOf(ClipboardServer::Selection selection)
{
    return selection == ClipboardServer::Selection::clipboard ? 0 : 1;
}

// X server times are 32-bit milliseconds that wrap about every 49 days.
bool isEarlier(Time a, Time b) { return qint32(quint32(a) - quint32(b)) < 0; }

struct ProbeMatch {
    Window window;
    Atom atom;
};

Bool isTimeProbe(Display*, XEvent* e, XPointer arg)
{
    const auto* match = reinterpret_cast<const ProbeMatch*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == match->window && e->xproperty.atom == match->atom;
}

// The plain text if the payload has one, else the text decoded from its formats, else an empty
// string. Decoding is the slower way and is left for payloads without plain text.
QString textOfPayload(const PasteboardPayload& payload)
{
    if (payload.plainText)
        return *payload.plainText;
    return PasteboardFormats::contentsFromPayload(payload).text.value_or(QString());
}

} // namespace

// The mutex guards the connection as well as the state below, because the thread and the callers
// of the public methods both use them. It is not recursive: a method listed as needing the lock
// must not call a public one.
class X11ClipboardServer::Private {
public:
    // What we hold a selection with.
    struct Held {
        quint64 id = 0;
        // Requests dated before this are refused and clears dated before it are ignored. A release
        // made as of this time leaves a later claim by another program in place.
        Time since = CurrentTime; // when we took the selection, by the server's clock
        // The payload as it was handed in, for current() and for the text of PRIMARY; requests are
        // answered from `targets` instead.
        PasteboardPayload payload;
        std::shared_ptr<const ClipboardTargets> targets;
        // A lend of PRIMARY, and the user's own selection it stands in for.
        bool lent = false;
        // Empty when there was no text to restore; giveBackPrimary() then releases the selection
        // instead of claiming it for the old text.
        std::optional<QString> before;
    };

    // One target sent in chunks to one program.
    struct Transfer {
        // An id and not a reference, because the offer may be replaced or withdrawn while the
        // transfer still runs.
        quint64 offer = 0;
        Window requestor = None;
        Atom property = None;
        QString target;
        Atom type = None;
        // Shares the bytes with the reply it came from, so the transfer can go on to its end after
        // the offer is gone.
        QByteArray data;
        qint64 sent = 0;
        // Set anew with each chunk, so it limits how long the requestor may pause, not how long
        // the whole transfer takes.
        ServerClock::time_point deadline;
    };

    // A signal to emit, in order, by the thread, without the lock.
    struct Note {
        enum class Kind { requested, delivered, lost } kind;
        quint64 offer = 0;
        QString target;
    };

    // Refused: nothing was written. Whole: the property holds all of the content. Chunked: the
    // property holds the INCR announcement, and advanceTransfer() reports the delivery later.
    enum class Sent { refused, whole, chunked };

    Private(X11ClipboardServer* q, const X11ClipboardServerOptions& options) : q(q), options(options) {}

    bool open(const QByteArray& displayName);
    void close();
    void run();
    void wake();
    bool usable() const { return dpy && !lost; }

    // All of the following need the lock held.
    bool handleEvents(int maxEvents);
    void dispatch(XEvent& event);
    void handleRequest(const XSelectionRequestEvent& r);
    void serveMultiple(const XSelectionRequestEvent& r, const Held& held);
    Sent serveContent(const Held& held, Window requestor, Atom property, const QString& target);
    void writeTargets(const Held& held, Window requestor, Atom property);
    void writeTimestamp(const Held& held, Window requestor, Atom property);
    void answer(const XSelectionRequestEvent& r, Atom property);
    void handleClear(const XSelectionClearEvent& e);
    void startTransfer(const Held& held, Window requestor, Atom property, const QString& target, Atom type,
                       const QByteArray& data);
    void advanceTransfer(Window requestor, Atom property);
    void expireTransfers();
    void stopWatching(Window requestor);
    std::optional<int> msToNextDeadline() const;
    // Taken as of `asOf` when given, else as of now.
    quint64 take(int slot, const PasteboardPayload& payload, std::shared_ptr<const ClipboardTargets> targets,
                 Time asOf = CurrentTime);
    void giveUp(int slot, Time time);
    Time serverTime();
    void intern(const ClipboardTargets& targets);
    Atom atomFor(const QString& name) const { return atomByName.value(name, None); }
    QString nameOf(Atom atom);
    std::optional<QString> userPrimaryText();
    std::optional<QString> readPrimary();
    std::optional<QByteArray> readPrimaryTarget(Atom target, Time time, ServerClock::time_point deadline);
    bool waitForReaderEvent(ServerClock::time_point deadline, const std::function<bool(const XEvent&)>& wanted,
                            XEvent* out);
    // Asks the session's clipboard manager, when another program is one,
    // to save what we hold on the clipboard; false when nobody was asked.
    bool askManagerToSave();
    // Queues and does not emit: a directly connected slot may call back into the server, which
    // would deadlock on the mutex the caller holds here.
    void note(Note::Kind kind, quint64 offer, const QString& target = {})
    {
        notes.push_back(Note{kind, offer, target});
    }
    int slotOfAtom(Atom selection) const
    {
        return selection == selectionAtoms[0] ? 0 : selection == selectionAtoms[1] ? 1 : -1;
    }

    X11ClipboardServer* const q;
    const X11ClipboardServerOptions options;

    mutable std::mutex mutex;
    Display* dpy = nullptr;
    Window window = None;       // owns the selections
    Window readerWindow = None; // reads the user's PRIMARY selection
    Atom selectionAtoms[2] = {None, XA_PRIMARY};
    Atom targetsAtom = None;
    Atom timestampAtom = None;
    Atom multipleAtom = None;
    Atom incrAtom = None;
    Atom utf8StringAtom = None;
    Atom managerAtom = None;
    Atom saveTargetsAtom = None;
    Atom saveListAtom = None;
    Atom timeProbeAtom = None;
    Atom readAtoms[4] = {};
    // Which of the four read properties comes next. It moves on when a read is abandoned; after a
    // finished or refused read the same property is used again.
    int readIndex = 0;
    // XMaxRequestSize counts units of 4 bytes. A limit of 65535 units gives 65535 * 4 - 1024 =
    // 261116 bytes, just under the cap of 262144; a larger limit is cut to the cap.
    qint64 chunkBytes = 0;
    QHash<QString, Atom> atomByName;
    QHash<Atom, QString> nameByAtom;

    std::optional<Held> held[2];
    // Incremented before use, so ids start at 1 and 0 is free to mean that nothing was taken.
    quint64 lastId = 0;
    std::vector<Transfer> transfers;
    std::vector<Note> notes;
    bool silent = false; // being destroyed: nobody is told anything any more

    // The user's PRIMARY selection being read: its events, set aside.
    bool reading = false;
    // dispatch() puts events of the reader window here and waitForReaderEvent() takes them out, so
    // requests from other programs can be handled between them.
    std::deque<XEvent> readerEvents;

    // Asked the session's clipboard manager to save the clipboard.
    bool saveAnswered = false;
    std::condition_variable saveCondition;

    std::atomic<bool> lost{false}; // the X server is gone
    std::atomic<bool> stopping{false};
    int wakeFd = -1;
    std::thread thread;
};

// When this fails, dpy is null and no thread runs. The object still exists, but usable() is false
// and the public methods return 0, nothing, or do nothing.
bool X11ClipboardServer::Private::open(const QByteArray& displayName)
{
    if (qGuiApp && QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    X11ErrorTrap::installHandler();
    dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!dpy)
        return false;
    // The thread stops when the server goes away; the main thread ends the
    // program in order.
    X11ConnectionLoss::watch(dpy, [this] {
        // Takes no lock: Xlib reports a lost connection from within the call that noticed it, and
        // that call may have been made with the mutex held.
        lost = true;
        wake();
        saveCondition.notify_all();
    });
    // The thread sleeps in poll() on this and on the X socket. Non-blocking, so that reading an
    // already emptied counter cannot stall it.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        X11ConnectionLoss::unwatch(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
        return false;
    }
    const char* names[] = {"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "INCR", "UTF8_STRING",
                           "CLIPBOARD_MANAGER", "SAVE_TARGETS", "QUORVANE_SAVE_LIST", "QUORVANE_SERVER_TIME",
                           "QUORVANE_PRIMARY_0", "QUORVANE_PRIMARY_1", "QUORVANE_PRIMARY_2", "QUORVANE_PRIMARY_3"};
    // The atoms are picked out by position below, 10 to 13 being the read properties, so a name
    // added in the middle shifts all that follow.
    Atom atoms[std::size(names)] = {};
    XInternAtoms(dpy, const_cast<char**>(names), int(std::size(names)), False, atoms);
    selectionAtoms[0] = atoms[0];
    targetsAtom = atoms[1];
    timestampAtom = atoms[2];
    multipleAtom = atoms[3];
    incrAtom = atoms[4];
    utf8StringAtom = atoms[5];
    managerAtom = atoms[6];
    saveTargetsAtom = atoms[7];
    saveListAtom = atoms[8];
    timeProbeAtom = atoms[9];
    std::copy(atoms + 10, atoms + 14, readAtoms);
    // serveContent() refuses a reply whose type has no atom in atomByName. intern() adds the names
    // of targets and not of types, so these two are entered from the start.
    for (const auto& [name, atom] : {std::pair{"UTF8_STRING", utf8StringAtom}, std::pair{"STRING", Atom(XA_STRING)}}) {
        atomByName.insert(QString::fromLatin1(name), atom);
        nameByAtom.insert(atom, QString::fromLatin1(name));
    }
    // Chunks stay well under the largest request the server takes, with
    // room for the request's own header.
    chunkBytes = std::clamp<qint64>(qint64(XMaxRequestSize(dpy)) * 4 - 1024, 4096, qint64(256) << 10);

    const Window root = DefaultRootWindow(dpy);
    // Never mapped: they only carry selection traffic and the time probe.
    window = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, window, PropertyChangeMask);
    readerWindow = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, readerWindow, PropertyChangeMask);
    XSync(dpy, False);
    // Started last, when the atoms, windows and wakeFd that run() uses are in place.
    thread = std::thread([this] { run(); });
    return true;
}

// The order matters: the manager is asked while the thread can still serve it, the thread is
// joined before the connection it uses is closed, and wakeFd is closed when nobody polls it any
// more. When open() failed, there is no thread and no display, and the steps for them are skipped.
void X11ClipboardServer::Private::close()
{
    if (thread.joinable()) {
        {
            std::unique_lock lock(mutex);
            silent = true;
            notes.clear();
            if (usable() && askManagerToSave()) {
                // The round trips in askManagerToSave() may have queued events that the socket
                // does not show, so the thread must take a turn. It gets the mutex as soon as the
                // wait below lets go of it.
                wake();
                // The thread serves the manager meanwhile: it reads what we hold.
                saveCondition.wait_for(lock, std::chrono::milliseconds(options.managerSaveTimeoutMs),
                                       [this] { return saveAnswered || lost.load(); });
                if (!saveAnswered)
                    qCWarning(lcServer) << "the clipboard manager did not save the clipboard in time";
            }
            stopping = true;
        }
        // The thread may sleep in poll() without a timeout and would not see `stopping` otherwise.
        wake();
        thread.join();
    }
    std::lock_guard lock(mutex);
    if (dpy) {
        // With the server gone there is nothing to release or destroy there; just the local side
        // of the connection is cleaned up.
        if (!lost) {
            for (int slot = 0; slot < 2; ++slot)
                if (held[slot])
                    XSetSelectionOwner(dpy, selectionAtoms[slot], None, held[slot]->since);
            X11ErrorTrap trap(dpy);
            for (const Transfer& t : transfers)
                XSelectInput(dpy, t.requestor, NoEventMask);
            XDestroyWindow(dpy, readerWindow);
            XDestroyWindow(dpy, window);
            trap.sync();
        }
        X11ConnectionLoss::unwatch(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
    transfers.clear();
    if (wakeFd >= 0) {
        ::close(wakeFd);
        wakeFd = -1;
    }
}

// Adds to the counter of the eventfd, so several wakes before the thread looks are taken up by a
// single read. Callers need not hold the mutex.
void X11ClipboardServer::Private::wake()
{
    const uint64_t one = 1;
    if (wakeFd >= 0)
        (void)!::write(wakeFd, &one, sizeof one);
}

// Each turn handles events and takes the notes under the mutex, then emits and sleeps without it,
// so callers get in between turns. It ends when close() asks for it, when the server is gone or
// when poll() fails for another reason than a signal.
void X11ClipboardServer::Private::run()
{
    pthread_setname_np(pthread_self(), "quorvane-clip");
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        std::vector<Note> told;
        bool more = false;
        bool tell = false;
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex);
            if (stopping || lost)
                return;
            more = handleEvents(kEventsPerTurn);
            expireTransfers();
            // Asked again, because the connection may have been lost while events were handled;
            // dpy is then not to be used any further.
            if (lost)
                return;
            XFlush(dpy);
            // Taken out under the mutex and emitted after it. Once `silent` is set the notes are
            // taken all the same and dropped.
            told.swap(notes);
            tell = !silent;
            // A round trip made by a caller may have queued events that no
            // longer show on the socket.
            more = more || QLength(dpy) > 0;
            // -1 lets poll() sleep until something happens; with transfers running it wakes in
            // time to expire the first of them.
            timeoutMs = msToNextDeadline().value_or(-1);
        }
        if (tell) {
            for (const Note& n : told) {
                switch (n.kind) {
                case Note::Kind::requested:
                    Q_EMIT q->requested(n.offer, n.target);
                    break;
                case Note::Kind::delivered:
                    Q_EMIT q->delivered(n.offer, n.target);
                    break;
                case Note::Kind::lost:
                    Q_EMIT q->lost(n.offer);
                    break;
                }
            }
        }
        // poll() watches the socket, not Xlib's queue: sleeping now would leave the queued events
        // unanswered until the server sends something new.
        if (more)
            continue;
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            (void)!::read(wakeFd, &count, sizeof count);
        }
    }
}

// True when the turn ended by reaching its limit, so more events may be waiting; false when the
// queue ran empty or the server is gone.
bool X11ClipboardServer::Private::handleEvents(int maxEvents)
{
    for (int handled = 0; handled < maxEvents; ++handled) {
        if (lost || XPending(dpy) <= 0)
            return false;
        XEvent event;
        XNextEvent(dpy, &event);
        dispatch(event);
    }
    return true;
}

// Called from the thread's turns and also from waitForReaderEvent(), which keeps other programs
// served during a read of PRIMARY. Events of the reader window are set aside while such a read
// runs and dropped at other times.
void X11ClipboardServer::Private::dispatch(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner == window)
            handleRequest(event.xselectionrequest);
        break;
    case SelectionClear:
        if (event.xselectionclear.window == window)
            handleClear(event.xselectionclear);
        break;
    case SelectionNotify:
        if (event.xselection.requestor == readerWindow) {
            if (reading)
                readerEvents.push_back(event);
        } else if (event.xselection.requestor == window && event.xselection.selection == managerAtom) {
            // The manager's answer counts as an answer even when it refuses: close() waits to
            // learn that the manager is done, not whether it saved.
            saveAnswered = true;
            saveCondition.notify_all();
        }
        break;
    case PropertyNotify:
        if (event.xproperty.window == readerWindow) {
            if (reading)
                readerEvents.push_back(event);
        } else if (event.xproperty.window != window && event.xproperty.state == PropertyDelete) {
            advanceTransfer(event.xproperty.window, event.xproperty.atom);
        }
        break;
    default:
        break;
    }
}

void X11ClipboardServer::Private::handleRequest(const XSelectionRequestEvent& r)
{
    // Obsolete requestors name no property: the target stands in for it.
    const Atom property = r.property != None ? r.property : r.target;
    const int slot = slotOfAtom(r.selection);
    const Held* h = slot >= 0 && held[slot] ? &*held[slot] : nullptr;
    // A request made before we took the selection was meant for its owner then.
    if (!h || (r.time != CurrentTime && isEarlier(r.time, h->since))) {
        // The comparison holds across the wrap: a request at 0xFFFFFFF0 against a selection taken
        // at 0x10 differs by -32, so it counts as earlier and is refused.
        X11ErrorTrap trap(dpy);
        answer(r, None);
        return;
    }
    const QString target = nameOf(r.target);
    // Noted before it is known whether the target can be served, so TARGETS, TIMESTAMP and refused
    // targets are reported as requested too.
    note(Note::Kind::requested, h->id, target);
    X11ErrorTrap trap(dpy); // the requestor may be gone already
    if (r.target == targetsAtom) {
        writeTargets(*h, r.requestor, property);
        answer(r, property);
    } else if (r.target == timestampAtom) {
        writeTimestamp(*h, r.requestor, property);
        answer(r, property);
    } else if (r.target == multipleAtom) {
        // MULTIPLE carries its list of pairs in the property, so here the target cannot stand in
        // for a missing one.
        if (r.property == None)
            answer(r, None);
        else
            serveMultiple(r, *h);
    } else {
        // A chunked reply is answered with the property as well, which then holds the INCR
        // announcement. Its delivery is not noted here but when the last chunk was taken.
        const Sent sent = serveContent(*h, r.requestor, property, target);
        answer(r, sent == Sent::refused ? None : property);
        // Told once the server has it all, so that whatever we send the
        // program next, on any connection, reaches it after the content.
        if (sent == Sent::whole && trap.sync() == 0)
            note(Note::Kind::delivered, h->id, target);
    }
}

// Answers several targets with one notification. The requestor's property holds pairs of target
// and destination property; each target is written to its own destination, then the list is
// written back with None in place of the destinations that were refused. Chunked targets go on by
// themselves afterwards, each through its own property.
void X11ClipboardServer::Private::serveMultiple(const XSelectionRequestEvent& r, const Held& held)
{
    X11ErrorTrap trap(dpy);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, r.requestor, r.property, 0, kMaxMultipleAtoms, False,
                                          AnyPropertyType, &type, &format, &items, &after, &data);
    std::vector<Atom> pairs;
    // A list of more than 1024 atoms, that is 512 pairs, leaves `after` above 0 and is refused as
    // a whole, as is an odd number of atoms. Xlib hands over format 32 items as longs, whatever
    // their size on the wire.
    if (status == Success && data && format == 32 && after == 0 && items % 2 == 0) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        pairs.assign(values, values + items);
    }
    if (data)
        XFree(data);
    if (pairs.empty()) {
        answer(r, None);
        return;
    }
    QStringList whole;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const Atom target = pairs[i];
        // A reference into the list, so that None assigned here is what the requestor reads back.
        Atom& into = pairs[i + 1];
        const QString name = nameOf(target);
        note(Note::Kind::requested, held.id, name);
        // A MULTIPLE inside a MULTIPLE is refused, so the request cannot nest.
        if (into == None || target == multipleAtom) {
            into = None;
        } else if (target == targetsAtom) {
            writeTargets(held, r.requestor, into);
        } else if (target == timestampAtom) {
            writeTimestamp(held, r.requestor, into);
        } else {
            const Sent sent = serveContent(held, r.requestor, into, name);
            if (sent == Sent::refused)
                into = None; // tells the requestor this one was refused
            else if (sent == Sent::whole)
                whole.append(name);
        }
    }
    // Written after the contents and before the notification, because the requestor may read the
    // list as soon as it is notified.
    XChangeProperty(dpy, r.requestor, r.property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), int(pairs.size()));
    answer(r, r.property);
    // One error anywhere in the request holds back the delivered notes of all its whole targets,
    // as it cannot be told which of them failed.
    if (trap.sync() == 0)
        for (const QString& name : std::as_const(whole))
            note(Note::Kind::delivered, held.id, name);
}

// Writes the content but does not notify: the callers answer afterwards, once for a single target
// and once for all of a MULTIPLE. A target that `targets` has no reply for, or whose type has no
// atom, is refused with the property left untouched.
X11ClipboardServer::Private::Sent X11ClipboardServer::Private::serveContent(const Held& held, Window requestor,
                                                                            Atom property, const QString& target)
{
    const std::optional<ClipboardTargets::Reply> reply = held.targets->reply(target);
    if (!reply)
        return Sent::refused;
    const Atom type = atomFor(reply->type);
    if (type == None)
        return Sent::refused;
    // Content of exactly chunkBytes still goes out in one piece; one byte more makes it a
    // transfer.
    if (reply->data.size() > chunkBytes) {
        startTransfer(held, requestor, property, target, type, reply->data);
        return Sent::chunked;
    }
    XChangeProperty(dpy, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(reply->data.constData()), int(reply->data.size()));
    return Sent::whole;
}

void X11ClipboardServer::Private::writeTargets(const Held& held, Window requestor, Atom property)
{
    // These three are answered by the server itself and not from `targets`, so they are put in
    // front of the names on offer.
    std::vector<Atom> atoms{targetsAtom, timestampAtom, multipleAtom};
    for (const QString& name : held.targets->names())
        if (const Atom atom = atomFor(name); atom != None)
            atoms.push_back(atom);
    XChangeProperty(dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

void X11ClipboardServer::Private::writeTimestamp(const Held& held, Window requestor, Atom property)
{
    // Xlib expects format 32 data as an array of longs, even where a long has 8 bytes.
    const long time = long(held.since);
    XChangeProperty(dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
}

void X11ClipboardServer::Private::answer(const XSelectionRequestEvent& r, Atom property)
{
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = r.requestor;
    notify.xselection.selection = r.selection;
    notify.xselection.target = r.target;
    notify.xselection.property = property;
    notify.xselection.time = r.time;
    XSendEvent(dpy, r.requestor, False, NoEventMask, &notify);
}

void X11ClipboardServer::Private::handleClear(const XSelectionClearEvent& e)
{
    const int slot = slotOfAtom(e.selection);
    if (slot < 0 || !held[slot])
        return;
    // Made before our newest claim, which replaced a claim of ours.
    if (e.time != CurrentTime && isEarlier(e.time, held[slot]->since))
        return;
    // A clear dated exactly at our own claim passes the check above. The server's word settles it:
    // while our window is still the owner, the offer stays.
    if (XGetSelectionOwner(dpy, selectionAtoms[slot]) == window)
        return;
    note(Note::Kind::lost, held[slot]->id);
    held[slot].reset();
}

// Writes the INCR announcement, not any content. The first chunk follows when the requestor
// deletes the announcement, which reaches advanceTransfer() as a PropertyNotify.
void X11ClipboardServer::Private::startTransfer(const Held& held, Window requestor, Atom property,
                                                const QString& target, Atom type, const QByteArray& data)
{
    // A new request into the same property replaces the one before.
    std::erase_if(transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    // The requestor deleting each chunk asks for the next one.
    XSelectInput(dpy, requestor, PropertyChangeMask);
    const long size = long(data.size()); // a lower bound of the size, as the convention has it
    XChangeProperty(dpy, requestor, property, incrAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back(Transfer{held.id, requestor, property, target, type, data, 0,
                                 ServerClock::now() + std::chrono::milliseconds(options.transferTimeoutMs)});
}

// Runs once for each deletion by the requestor. With 600 bytes and chunks of 256, four deletions
// bring 256, 256, 88 and then 0 bytes, the empty write being the end mark. Deletions of properties
// that belong to no transfer are ignored.
void X11ClipboardServer::Private::advanceTransfer(Window requestor, Atom property)
{
    const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (it == transfers.end())
        return;
    X11ErrorTrap trap(dpy);
    const qint64 left = it->data.size() - it->sent;
    if (left > 0) {
        const qint64 size = std::min(left, chunkBytes);
        XChangeProperty(dpy, requestor, property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->data.constData() + it->sent), int(size));
        it->sent += size;
        it->deadline = ServerClock::now() + std::chrono::milliseconds(options.transferTimeoutMs);
        return;
    }
    // The last chunk was taken: an empty one ends the transfer.
    XChangeProperty(dpy, requestor, property, it->type, 8, PropModeReplace, nullptr, 0);
    // Moved out first, as the note below needs it after the erase. The erase must come before
    // stopWatching(), which would otherwise find this transfer and go on watching the window.
    const Transfer done = std::move(*it);
    transfers.erase(it);
    stopWatching(requestor);
    if (trap.sync() == 0)
        note(Note::Kind::delivered, done.offer, done.target);
}

void X11ClipboardServer::Private::expireTransfers()
{
    const auto now = ServerClock::now();
    // Collected and handled after the erase, because stopWatching() goes through `transfers`,
    // which must not be read while it is being rearranged.
    std::vector<Window> dropped;
    std::erase_if(transfers, [&](const Transfer& t) {
        if (t.deadline > now)
            return false;
        qCDebug(lcServer) << "dropped a transfer its requestor stopped taking";
        dropped.push_back(t.requestor);
        return true;
    });
    for (Window w : dropped)
        stopWatching(w);
}

// One program may have several transfers running through different properties, so its window is
// let go when the last of them has ended.
void X11ClipboardServer::Private::stopWatching(Window requestor)
{
    for (const Transfer& t : transfers)
        if (t.requestor == requestor)
            return;
    X11ErrorTrap trap(dpy); // the requestor may be gone
    XSelectInput(dpy, requestor, NoEventMask);
}

std::optional<int> X11ClipboardServer::Private::msToNextDeadline() const
{
    if (transfers.empty())
        return std::nullopt;
    auto next = transfers.front().deadline;
    for (const Transfer& t : transfers)
        next = std::min(next, t.deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - ServerClock::now());
    // At least 1, because a deadline already past gives a negative number and poll() would take
    // that as no timeout. Rounding up keeps 0.4 ms from becoming 0 and the thread from waking
    // before the deadline.
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
}

// CurrentTime as the result means that no probe event came back, which take() treats as the server
// being gone. Events other than the probe's stay in the queue for the thread.
Time X11ClipboardServer::Private::serverTime()
{
    // A zero-length append changes nothing but yields a PropertyNotify
    // carrying the server's time; after the round trip it is in the queue.
    XChangeProperty(dpy, window, timeProbeAtom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XSync(dpy, False);
    ProbeMatch match{window, timeProbeAtom};
    Time time = CurrentTime;
    XEvent event;
    while (XCheckIfEvent(dpy, &event, isTimeProbe, reinterpret_cast<XPointer>(&match)))
        time = event.xproperty.time;
    return time;
}

void X11ClipboardServer::Private::intern(const ClipboardTargets& targets)
{
    QList<QByteArray> unknown;
    for (const QString& name : targets.names())
        if (!atomByName.contains(name))
            unknown.append(name.toUtf8());
    if (unknown.isEmpty())
        return;
    // Points into the byte arrays of `unknown`, which must stay unchanged until the atoms have
    // been read.
    std::vector<char*> names;
    for (QByteArray& name : unknown)
        names.push_back(name.data());
    std::vector<Atom> atoms(names.size(), None);
    XInternAtoms(dpy, names.data(), int(names.size()), False, atoms.data());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const QString name = QString::fromUtf8(unknown[qsizetype(i)]);
        atomByName.insert(name, atoms[i]);
        nameByAtom.insert(atoms[i], name);
    }
}

QString X11ClipboardServer::Private::nameOf(Atom atom)
{
    if (const auto it = nameByAtom.constFind(atom); it != nameByAtom.constEnd())
        return *it;
    // Checked before the next name is added. The names in atomByName are put back, so what we
    // offer is found again without a round trip.
    if (nameByAtom.size() > kMaxCachedAtomNames) {
        // Only the names of what we offer need to stay.
        nameByAtom.clear();
        for (auto it = atomByName.constBegin(); it != atomByName.constEnd(); ++it)
            nameByAtom.insert(it.value(), it.key());
    }
    X11ErrorTrap trap(dpy); // a requestor may name an atom that does not exist
    char* raw = XGetAtomName(dpy, atom);
    QString name;
    // An atom that does not exist gives an empty name and is not cached, so it is asked for again
    // the next time.
    if (raw) {
        name = QString::fromUtf8(raw);
        XFree(raw);
        nameByAtom.insert(atom, name);
    }
    return name;
}

// Claims the selection and returns the id of the new offer, or 0. The names are interned before
// the claim, because requests can arrive as soon as it succeeds and writeTargets() leaves out
// names without an atom.
quint64 X11ClipboardServer::Private::take(int slot, const PasteboardPayload& payload,
                                          std::shared_ptr<const ClipboardTargets> targets, Time asOf)
{
    intern(*targets);
    const Time time = asOf != CurrentTime ? asOf : serverTime();
    if (time == CurrentTime)
        return 0; // no answer from the server: it is gone
    XSetSelectionOwner(dpy, selectionAtoms[slot], window, time);
    // The server ignores a claim older than the last change of owner and reports no error, so the
    // owner is asked back.
    const bool holds = XGetSelectionOwner(dpy, selectionAtoms[slot]) == window;
    // The offer held before ends in both cases: either the new one replaces it or another program
    // owns the selection by now.
    if (held[slot]) {
        note(Note::Kind::lost, held[slot]->id);
        held[slot].reset();
    }
    if (!holds) {
        qCWarning(lcServer) << "could not take the selection: another program claimed it for a later time";
        return 0;
    }
    held[slot] = Held{++lastId, time, payload, std::move(targets), false, std::nullopt};
    return held[slot]->id;
}

// The note is queued whether or not the server accepts the release: with a time older than the
// present owner's claim, the server keeps that owner, and our offer is over all the same.
void X11ClipboardServer::Private::giveUp(int slot, Time time)
{
    XSetSelectionOwner(dpy, selectionAtoms[slot], None, time);
    if (held[slot]) {
        note(Note::Kind::lost, held[slot]->id);
        held[slot].reset();
    }
}

// The text the user has selected, seen through a lend. If the user selected "a" and "b" is lent,
// `before` is "a"; lending "c" on top of that yields "a" again, so giving back "c" restores "a"
// and not "b".
std::optional<QString> X11ClipboardServer::Private::userPrimaryText()
{
    if (const auto& h = held[1])
        return h->lent ? h->before : std::optional<QString>(textOfPayload(h->payload));
    const Window owner = XGetSelectionOwner(dpy, XA_PRIMARY);
    if (owner == None || owner == window)
        return std::nullopt;
    // A selection in a field of ours: Qt answers for it on the main thread,
    // which would never get to it while we wait here.
    const bool onMainThread = qGuiApp && QThread::currentThread() == qGuiApp->thread();
    // A call from another thread does not hold up the main thread and can read our own fields
    // through the X server as well.
    if (onMainThread && QGuiApplication::clipboard()->ownsSelection())
        return QGuiApplication::clipboard()->text(QClipboard::Selection);
    return readPrimary();
}

// All targets share one deadline, so a slow owner cannot make the caller wait once for each of
// them. The mutex stays held meanwhile; requests are answered from inside waitForReaderEvent().
std::optional<QString> X11ClipboardServer::Private::readPrimary()
{
    const auto deadline = ServerClock::now() + std::chrono::milliseconds(options.primaryReadTimeoutMs);
    const Time time = serverTime();
    reading = true;
    readerEvents.clear();
    std::optional<QString> text;
    // UTF-8 first; STRING, Latin-1, from the oldest programs.
    for (const Atom target : {utf8StringAtom, atomFor(QStringLiteral("text/plain;charset=utf-8")), Atom(XA_STRING)}) {
        if (target == None)
            continue;
        if (const auto bytes = readPrimaryTarget(target, time, deadline)) {
            QByteArray data = *bytes;
            // Some programs count the terminating zero as part of the text.
            while (data.endsWith('\0'))
                data.chop(1);
            text = target == XA_STRING ? QString::fromLatin1(data) : QString::fromUtf8(data);
            break;
        }
        // A refusal comes quickly and leads on to the next target; after a timeout there is no
        // time left to try another.
        if (ServerClock::now() >= deadline || lost)
            break;
    }
    reading = false;
    readerEvents.clear();
    return text;
}

// Reads one target, whole or in chunks, and gives nothing when it is refused, too large or too
// slow. Each read deletes the property, which leaves it free for the next use and, in a chunked
// transfer, tells the owner to send the next piece.
std::optional<QByteArray> X11ClipboardServer::Private::readPrimaryTarget(Atom target, Time time,
                                                                          ServerClock::time_point deadline)
{
    const Atom property = readAtoms[readIndex];
    // A property an abandoned read may still be written to is not used
    // again until three other reads have gone by.
    const auto abandon = [&] {
        XDeleteProperty(dpy, readerWindow, property);
        readIndex = (readIndex + 1) % int(std::size(readAtoms));
        return std::nullopt;
    };
    XConvertSelection(dpy, XA_PRIMARY, target, property, readerWindow, time);
    XFlush(dpy);
    XEvent event;
    // The target is compared too, so that a late answer to an earlier attempt is not taken for
    // this one. A property of None is a refusal and ends the wait as well.
    const bool answered = waitForReaderEvent(deadline, [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.target == target
            && (e.xselection.property == None || e.xselection.property == property);
    }, &event);
    if (!answered)
        return abandon();
    if (event.xselection.property == None)
        return std::nullopt; // refused
    QByteArray data;
    bool chunked = false;
    for (;;) {
        // The length below counts 4-byte units and is rounded up past the limit. With room for 10
        // bytes it asks for 10 / 4 + 1 = 3 units, or 12 bytes: a value of 11 bytes is read and
        // found too large, one of 13 leaves `after` above 0.
        const qint64 room = options.primaryReadMaxBytes - data.size();
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        X11ErrorTrap trap(dpy);
        const int status = XGetWindowProperty(dpy, readerWindow, property, 0, long(room / 4 + 1), True,
                                              AnyPropertyType, &type, &format, &items, &after, &value);
        const QByteArray piece = value && format == 8 ? QByteArray(reinterpret_cast<const char*>(value), qsizetype(items))
                                                      : QByteArray();
        if (value)
            XFree(value);
        // The server does not delete a property that was read in part, so abandon() does it here.
        if (status != Success || type == None || after > 0 || piece.size() > room)
            return abandon(); // gone, or larger than it is worth
        if (!chunked && type == incrAtom) {
            chunked = true; // deleting the announcement asks for the first chunk
        } else if (!chunked || piece.isEmpty()) {
            // Without chunks the first piece is the whole value; in a chunked transfer an empty
            // piece marks the end.
            return chunked ? data : piece;
        } else {
            data.append(piece);
        }
        XFlush(dpy);
        // The change that brought the announcement itself came before the SelectionNotify and was
        // dropped by the first wait, so it is not mistaken for a chunk.
        const bool more = waitForReaderEvent(deadline, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
        }, &event);
        if (!more)
            return abandon();
    }
}

// Returns the first event that `wanted` accepts, or false at the deadline, on a lost connection or
// when poll() fails. Reader events that do not match are dropped, so a caller must wait for them
// in the order in which they arrive.
bool X11ClipboardServer::Private::waitForReaderEvent(ServerClock::time_point deadline,
                                                     const std::function<bool(const XEvent&)>& wanted, XEvent* out)
{
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        while (!readerEvents.empty()) {
            const XEvent e = readerEvents.front();
            readerEvents.pop_front();
            if (wanted(e)) {
                *out = e;
                return true;
            }
        }
        // The selection's owner is answered meanwhile, and so is everyone
        // else: the wait may be on a program that waits for us.
        if (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            dispatch(event);
            continue;
        }
        // Worked out anew in each round, as the events handled above have used up some of the
        // time. A signal that interrupts poll() leads to another round with what is left.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ServerClock::now()).count();
        if (left <= 0 || lost)
            return false;
        XFlush(dpy);
        pollfd fd{xfd, POLLIN, 0};
        if (poll(&fd, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
}

// Sends the request and returns at once; the answer reaches dispatch() as a SelectionNotify for
// our window, which sets saveAnswered. The mutex is held throughout, so the thread cannot handle
// that answer before the flag is cleared below.
bool X11ClipboardServer::Private::askManagerToSave()
{
    const auto& clipboard = held[0];
    if (!clipboard || XGetSelectionOwner(dpy, selectionAtoms[0]) != window)
        return false;
    const Window manager = XGetSelectionOwner(dpy, managerAtom);
    if (manager == None || manager == window)
        return false;
    // We keep the clipboard ourselves when we are the manager.
    const auto pid = clientPidOfWindow(dpy, manager);
    if (pid && *pid == qint64(getpid()))
        return false;
    // The targets worth saving, as the manager convention lets us list them.
    std::vector<Atom> list;
    for (const QString& name : clipboard->targets->names())
        if (const Atom atom = atomFor(name); atom != None)
            list.push_back(atom);
    // The request names this property, where the manager finds the list of targets to save.
    XChangeProperty(dpy, window, saveListAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    XConvertSelection(dpy, managerAtom, saveTargetsAtom, saveListAtom, window, serverTime());
    XFlush(dpy);
    saveAnswered = false;
    return true;
}

X11ClipboardServer::X11ClipboardServer(const QByteArray& displayName, QObject* parent)
    : X11ClipboardServer(X11ClipboardServerOptions(), displayName, parent)
{
}

X11ClipboardServer::X11ClipboardServer(const X11ClipboardServerOptions& options, const QByteArray& displayName,
                                       QObject* parent)
    : ClipboardServer(parent)
    , d(std::make_unique<Private>(this, options))
{
    // The result is not needed here: isAvailable() tells callers whether it worked.
    d->open(displayName);
}

X11ClipboardServer::~X11ClipboardServer() { d->close(); }

bool X11ClipboardServer::isAvailable() const
{
    std::lock_guard lock(d->mutex);
    return d->usable();
}

// Replaces what is held in the selection and returns the new id, or 0 when nothing is held
// afterwards. A payload without formats releases the selection. An `asOf` of 0 equals CurrentTime
// and stands for the present server time.
quint64 X11ClipboardServer::offer(Selection selection, const PasteboardPayload& payload, quint64 asOf)
{
    // Made before the lock: a text of many megabytes is looked through.
    auto targets = std::make_shared<const ClipboardTargets>(payload);
    quint64 id = 0;
    {
        std::lock_guard lock(d->mutex);
        if (!d->usable())
            return 0;
        const int slot = slotOf(selection);
        if (payload.formats.isEmpty())
            d->giveUp(slot, d->serverTime());
        else
            id = d->take(slot, payload, std::move(targets), Time(asOf));
        XFlush(d->dpy);
    }
    // The thread may be asleep in poll(): it must emit the notes queued here and handle events
    // that the round trips moved into Xlib's queue.
    d->wake();
    return id;
}

std::optional<ClipboardServer::Offer> X11ClipboardServer::current(Selection selection) const
{
    std::lock_guard lock(d->mutex);
    const auto& h = d->held[slotOf(selection)];
    if (!h)
        return std::nullopt;
    return Offer{h->id, h->payload};
}

// The id guards against a late caller: when the offer was replaced in the meantime, the newer one
// stays.
void X11ClipboardServer::withdraw(Selection selection, quint64 id)
{
    {
        std::lock_guard lock(d->mutex);
        const int slot = slotOf(selection);
        if (!d->usable() || !d->held[slot] || d->held[slot]->id != id)
            return;
        // At the time we took it: should another program have taken it
        // since, the server leaves that alone.
        d->giveUp(slot, d->held[slot]->since);
        XFlush(d->dpy);
    }
    d->wake();
}

quint64 X11ClipboardServer::lendPrimary(const QString& text)
{
    PasteboardPayload payload;
    payload.setPlainText(text);
    auto targets = std::make_shared<const ClipboardTargets>(payload);
    quint64 id = 0;
    {
        std::lock_guard lock(d->mutex);
        if (!d->usable())
            return 0;
        // Asked before take(), which replaces the entry in held[1] that the answer may come from.
        const std::optional<QString> before = d->userPrimaryText();
        id = d->take(1, payload, std::move(targets));
        if (id) {
            d->held[1]->lent = true;
            // An empty text counts as no selection, so that giving back releases PRIMARY instead
            // of holding an empty one.
            d->held[1]->before = before && !before->isEmpty() ? before : std::nullopt;
        }
        XFlush(d->dpy);
    }
    d->wake();
    return id;
}

// Ends a lend, provided it is still the one held; an older id, or an offer that was not lent, is
// left alone. The text put back becomes an ordinary offer with an id of its own, no longer marked
// as lent, so a later lend takes it for the user's selection.
void X11ClipboardServer::giveBackPrimary(quint64 id)
{
    {
        std::lock_guard lock(d->mutex);
        auto& h = d->held[1];
        if (!d->usable() || !h || h->id != id || !h->lent)
            return;
        // Someone selected something since, and we have not heard yet.
        if (XGetSelectionOwner(d->dpy, XA_PRIMARY) != d->window) {
            d->note(Private::Note::Kind::lost, h->id);
            h.reset();
        } else if (const std::optional<QString> before = h->before) {
            PasteboardPayload payload;
            payload.setPlainText(*before);
            // As of the lend, so that a selection made since, still on its
            // way to us, is never replaced by the one before it.
            d->take(1, payload, std::make_shared<const ClipboardTargets>(payload), h->since);
        } else {
            d->giveUp(1, h->since);
        }
        XFlush(d->dpy);
    }
    d->wake();
}

int X11ClipboardServer::transfersInProgress() const
{
    std::lock_guard lock(d->mutex);
    return int(d->transfers.size());
}

} // namespace quorvane

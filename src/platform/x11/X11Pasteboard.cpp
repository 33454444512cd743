#include "platform/x11/X11Pasteboard.h"

#include "platform/PasteboardFormats.h"
#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ClipboardKeeper.h"
#include "platform/x11/X11ClipboardReader.h"
#include "platform/x11/X11ClipboardServer.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace quorvane {

class X11Pasteboard::Private {
public:
    Private(X11Pasteboard* q, ClipboardServer* server, const X11PasteboardOptions& options);
    ~Private();

    void handleEvent(XEvent* event);
    void noteOwnerChange(const XFixesSelectionNotifyEvent& e);
    void supersedePendingOwnerChange();
    void takePendingOwnerChange();
    void onOwnerChange(const XFixesSelectionNotifyEvent& e);
    void startRead(Window owner, Time time, bool counted, const std::optional<PasteboardOrigin>& origin);
    void onReadDone(Window owner, Time ownedSince, bool counted, const X11ClipboardReader::Read& read,
                    const std::optional<PasteboardOrigin>& origin);
    void publish(const PasteboardContents& newContents);
    void onSaveRequest(std::function<void()> reply);
    void keepForSave();
    void answerPendingSaves();
    qint64 write(const PasteboardPayload& payload);
    bool ownedByThisProcess(Window owner, const std::optional<qint64>& pid) const;
    void readInitialContents();
    // Puts `payload` on the clipboard through the server.
    // Taken as of `asOf` (the server's time) when given, so that an owner
    // who took the clipboard since keeps it; else as of now.
    void offerClipboard(const PasteboardPayload& payload, Time asOf = CurrentTime);

    X11Pasteboard* q;
    X11PasteboardOptions options;
    // Made here when none is handed in; destroyed after the keeper, so that
    // it never asks us, going away, to keep what it held.
    std::unique_ptr<X11ClipboardServer> ownServer;
    ClipboardServer* server = nullptr;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11ClipboardReader> reader;
    std::unique_ptr<X11ClipboardKeeper> keeper;
    Window window = None;
    Atom clipboardAtom = None;
    int xfixesEventBase = 0;
    bool available = false;

    qint64 changeCount = 0;
    PasteboardContents contents;
    bool readMarked = true;
    bool sawChange = false;
    Window currentOwner = None;
    bool currentOwnerIsUs = false;
    // The owner whose data `contents` holds, None when it holds none of
    // anyone's (our own writes included, which need no keeping).
    Window contentsOwner = None;
    // When that owner took the clipboard, by the server's clock (CurrentTime
    // when not known).
    Time contentsOwnedSince = CurrentTime;
    // What `contents` is served as should its owner exit, made with it off
    // the GUI thread.
    PasteboardPayload keptPayload;
    std::optional<qint64> lastOwnerPid;
    QList<std::function<void()>> pendingSaves;
    // The newest owner change not yet looked into: one owner taking the
    // clipboard hundreds of times a second costs one look per turn of the
    // event loop, at the newest owner, not a round trip for each.
    std::optional<XFixesSelectionNotifyEvent> pendingOwnerChange;
};

X11Pasteboard::Private::Private(X11Pasteboard* q, ClipboardServer* server, const X11PasteboardOptions& options)
    : q(q)
    , options(options)
    , server(server)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    connection = std::make_unique<X11Connection>();
    if (!connection->isOpen())
        return;
    Display* dpy = connection->display();
    int errorBase = 0;
    if (!XFixesQueryExtension(dpy, &xfixesEventBase, &errorBase))
        return;
    if (!this->server) {
        X11ClipboardServerOptions serverOptions;
        serverOptions.primaryReadTimeoutMs = options.primaryReadTimeoutMs;
        ownServer = std::make_unique<X11ClipboardServer>(serverOptions);
        this->server = ownServer.get();
    }
    clipboardAtom = connection->internAtom("CLIPBOARD");
    // Never mapped: it only receives selection traffic.
    window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, window, PropertyChangeMask);
    XFixesSelectSelectionInput(dpy, window, clipboardAtom,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    reader = std::make_unique<X11ClipboardReader>(*connection, window, clipboardAtom);
    reader->setTimeout(options.targetTimeoutMs);
    reader->setMaxBytes(options.maxTargetBytes);
    keeper = std::make_unique<X11ClipboardKeeper>(*connection, window, xfixesEventBase);
    keeper->setSaveHandler([this](std::function<void()> reply) { onSaveRequest(std::move(reply)); });
    connection->setEventHandler([this](XEvent* event) { handleEvent(event); });
    available = true;

    if (options.keepContents) {
        keeper->enable();
        // Our clipboard server asks the manager to save what it holds when
        // it goes at the end; that manager must not be us, as we could not
        // answer then.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, q,
                         [this] { keeper->disable(); });
    }
    XFlush(dpy);
    // Deferred, so that setReadMarkedContents() right after construction
    // applies to this read too.
    QTimer::singleShot(0, q, [this] { readInitialContents(); });
}

X11Pasteboard::Private::~Private()
{
    if (!available)
        return;
    answerPendingSaves();
    keeper.reset(); // lets go of CLIPBOARD_MANAGER, answering what is left
    reader.reset();
    ownServer.reset();
    XDestroyWindow(connection->display(), window);
    XSync(connection->display(), False);
}

void X11Pasteboard::Private::readInitialContents()
{
    if (sawChange)
        return;
    const Window owner = XGetSelectionOwner(connection->display(), clipboardAtom);
    connection->drainSoon();
    if (owner == None || sawChange)
        return;
    const auto pid = clientPidOfWindow(connection->display(), owner);
    currentOwner = owner;
    currentOwnerIsUs = ownedByThisProcess(owner, pid);
    // Read only to be kept, should its owner exit; the time it was made is
    // not known.
    if (!currentOwnerIsUs && q->mayRead(PasteboardOrigin{quint64(owner), pid, 0}))
        startRead(owner, CurrentTime, /*counted=*/false, std::nullopt);
}

void X11Pasteboard::Private::handleEvent(XEvent* event)
{
    if (event->type == xfixesEventBase + XFixesSelectionNotify) {
        const auto* e = reinterpret_cast<XFixesSelectionNotifyEvent*>(event);
        if (e->selection == clipboardAtom) {
            noteOwnerChange(*e);
            return;
        }
    }
    if (keeper->handleEvent(event))
        return;
    reader->handleEvent(event);
}

void X11Pasteboard::Private::offerClipboard(const PasteboardPayload& payload, Time asOf)
{
    server->offer(ClipboardServer::Selection::clipboard, payload, asOf);
}

void X11Pasteboard::Private::noteOwnerChange(const XFixesSelectionNotifyEvent& e)
{
    sawChange = true;
    reader->abort(); // whatever it was reading belongs to an older owner
    const bool queued = pendingOwnerChange.has_value();
    supersedePendingOwnerChange();
    pendingOwnerChange = e;
    if (!queued)
        QMetaObject::invokeMethod(q, [this] { takePendingOwnerChange(); }, Qt::QueuedConnection);
}

void X11Pasteboard::Private::supersedePendingOwnerChange()
{
    // A newer change came before this one was looked into: it is never
    // read, but its owner held the clipboard after the one before it.
    if (const auto older = std::exchange(pendingOwnerChange, std::nullopt)) {
        currentOwner = older->owner;
        currentOwnerIsUs = false;
    }
}

void X11Pasteboard::Private::takePendingOwnerChange()
{
    if (const auto e = std::exchange(pendingOwnerChange, std::nullopt)) {
        onOwnerChange(*e);
        // Its round trips may have brought in events, which wake nothing.
        connection->drainSoon();
    }
}

void X11Pasteboard::Private::onOwnerChange(const XFixesSelectionNotifyEvent& e)
{
    const Window previousOwner = currentOwner;
    const bool previousWasUs = currentOwnerIsUs;
    currentOwner = e.owner;
    currentOwnerIsUs = false;

    if (e.owner == None) {
        answerPendingSaves();
        const bool ownerVanished = e.subtype == XFixesSelectionWindowDestroyNotify
            || e.subtype == XFixesSelectionClientCloseNotify;
        if (ownerVanished && keeper->isManager() && !previousWasUs && previousOwner != None
            && previousOwner == contentsOwner) {
            if (!keptPayload.formats.isEmpty()) {
                // The same contents stay: no change. Never over a newer
                // owner, whose change is on its way to us: taken as of the
                // moment the owner went, the server turns the claim away
                // when one took the clipboard after that, however long the
                // contents take to be made ready for serving.
                const bool ownedAgain = XGetSelectionOwner(connection->display(), clipboardAtom) != None;
                connection->drainSoon();
                if (!ownedAgain)
                    offerClipboard(keptPayload, e.timestamp);
                return;
            }
        }
        contentsOwner = None;
        keptPayload = {};
        // Emptied when it was empty already (after our own clear()) is no change.
        if (!contents.isEmpty())
            publish(PasteboardContents());
        return;
    }

    const auto pid = clientPidOfWindow(connection->display(), e.owner);
    if (ownedByThisProcess(e.owner, pid)) {
        // Our own write or our keeping: counted (or not) when it was made.
        currentOwnerIsUs = true;
        answerPendingSaves();
        return;
    }
    lastOwnerPid = pid;
    // Recorded now: by the time the data is read, the user may have moved
    // on to another window.
    const PasteboardOrigin origin{quint64(e.owner), pid, quint64(e.timestamp)};
    if (q->mayRead(origin)) {
        startRead(e.owner, e.selection_timestamp, /*counted=*/true, origin);
    } else {
        // Counted with where it came from alone: nothing of it is read.
        contentsOwner = None;
        keptPayload = {};
        PasteboardContents withheld;
        withheld.origin = origin;
        publish(withheld);
    }
    // Pending saves are answered when this read ends.
    if (!reader->isReading())
        answerPendingSaves();
}

void X11Pasteboard::Private::startRead(Window owner, Time time, bool counted,
                                       const std::optional<PasteboardOrigin>& origin)
{
    reader->start(time, readMarked, [this, owner, time, counted, origin](const X11ClipboardReader::Read& read) {
        onReadDone(owner, time, counted, read, origin);
    });
}

void X11Pasteboard::Private::onReadDone(Window owner, Time ownedSince, bool counted,
                                        const X11ClipboardReader::Read& read,
                                        const std::optional<PasteboardOrigin>& origin)
{
    PasteboardContents withOrigin = read.contents;
    withOrigin.origin = origin;
    contentsOwner = owner;
    contentsOwnedSince = ownedSince;
    keptPayload = read.payload;
    if (counted)
        publish(withOrigin);
    else
        contents = withOrigin;
    answerPendingSaves();
}

void X11Pasteboard::Private::publish(const PasteboardContents& newContents)
{
    contents = newContents;
    ++changeCount;
    Q_EMIT q->changed();
}

void X11Pasteboard::Private::onSaveRequest(std::function<void()> reply)
{
    pendingSaves.append(std::move(reply));
    // An owner about to exit asks while we may still be reading from it,
    // or are yet to: it keeps serving until we answer, so the answer waits
    // for the read.
    if (!reader->isReading() && !pendingOwnerChange)
        answerPendingSaves();
}

void X11Pasteboard::Private::answerPendingSaves()
{
    if (pendingSaves.isEmpty())
        return;
    keepForSave();
    const auto replies = std::exchange(pendingSaves, {});
    for (const auto& reply : replies)
        reply();
}

void X11Pasteboard::Private::keepForSave()
{
    // Take the clipboard before the owner exits, so it is never empty.
    if (currentOwner == None || currentOwnerIsUs || currentOwner != contentsOwner)
        return;
    // The owner waits for our answer, so the claim must be made now; as of
    // the owner's own claim, so that a program that took the clipboard
    // since, and whose change is still on its way to us, keeps it.
    if (!keptPayload.formats.isEmpty())
        offerClipboard(keptPayload, contentsOwnedSince);
}

qint64 X11Pasteboard::Private::write(const PasteboardPayload& payload)
{
    if (!available) {
        // Off X11 Qt's clipboard is the one there is.
        if (payload.formats.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setMimeData(PasteboardFormats::mimeDataFromPayload(payload));
        return changeCount;
    }
    // Changes the server made before this write are handled first, so that
    // every owner change seen after it is newer than it.
    XSync(connection->display(), False);
    connection->drainQueued();
    // A foreign change still to be read, or being read, was made before
    // this write.
    supersedePendingOwnerChange();
    reader->abort();
    answerPendingSaves();
    offerClipboard(payload);
    contents = PasteboardFormats::contentsFromPayload(payload);
    contentsOwner = None;
    keptPayload = {};
    return ++changeCount;
}

bool X11Pasteboard::Private::ownedByThisProcess(Window owner, const std::optional<qint64>& pid) const
{
    if (pid)
        return *pid == qint64(getpid());
    Q_UNUSED(owner);
    // Without X-Resource, the server knows whether it holds the clipboard.
    return server->current(ClipboardServer::Selection::clipboard).has_value();
}

X11Pasteboard::X11Pasteboard(QObject* parent)
    : X11Pasteboard(X11PasteboardOptions(), parent)
{
}

X11Pasteboard::X11Pasteboard(const X11PasteboardOptions& options, QObject* parent)
    : Pasteboard(parent)
    , d(std::make_unique<Private>(this, nullptr, options))
{
}

X11Pasteboard::X11Pasteboard(ClipboardServer& server, const X11PasteboardOptions& options, QObject* parent)
    : Pasteboard(parent)
    , d(std::make_unique<Private>(this, &server, options))
{
}

X11Pasteboard::~X11Pasteboard() = default;

qint64 X11Pasteboard::changeCount() const { return d->changeCount; }

PasteboardContents X11Pasteboard::contents() const { return d->contents; }

std::optional<PasteboardContents> X11Pasteboard::currentContents() const
{
    if (!d->available)
        return std::nullopt;
    // Every owner change the server made before this round trip is handled
    // first: the same window taking the clipboard again is a change too.
    const Window owner = XGetSelectionOwner(d->connection->display(), d->clipboardAtom);
    d->connection->drainQueued();
    if (d->pendingOwnerChange || d->reader->isReading() || d->currentOwnerIsUs || owner == None
        || owner != d->currentOwner || d->contentsOwner != owner)
        return std::nullopt;
    return d->contents;
}

qint64 X11Pasteboard::write(const PasteboardPayload& payload) { return d->write(payload); }

void X11Pasteboard::setReadMarkedContents(bool read)
{
    d->readMarked = read;
    if (d->reader)
        d->reader->setReadMarked(read);
}

bool X11Pasteboard::isAvailable() const { return d->available; }

ClipboardServer* X11Pasteboard::server() { return d->server; }

bool X11Pasteboard::reportsEveryChange() const { return d->available; }

std::optional<qint64> X11Pasteboard::lastOwnerPid() const { return d->lastOwnerPid; }

bool X11Pasteboard::isKeepingContents() const { return d->available && d->keeper->isManager(); }

} // namespace quorvane

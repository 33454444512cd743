#include "platform/x11/X11Pasteboard.h"

#include "platform/PasteboardFormats.h"
#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11ClipboardKeeper.h"
#include "platform/x11/X11ClipboardReader.h"
#include "platform/x11/X11ClipboardWriter.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace quorvane {

namespace {

// Tells of every request for the data of a selection that Qt serves for us
// (a program pasting it), other than for its list of targets.
class SelectionReads : public QAbstractNativeEventFilter {
public:
    SelectionReads(unsigned long targets, unsigned long timestamp, std::function<void(unsigned long selection)> read)
        : m_targets(targets), m_timestamp(timestamp), m_read(std::move(read))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SelectionReads() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        if (request->target != m_targets && request->target != m_timestamp)
            m_read(request->selection);
        return false;
    }

private:
    unsigned long m_targets;
    unsigned long m_timestamp;
    std::function<void(unsigned long selection)> m_read;
};

} // namespace

class X11Pasteboard::Private {
public:
    Private(X11Pasteboard* q, const X11PasteboardOptions& options);
    ~Private();

    void handleEvent(XEvent* event);
    void noteOwnerChange(const XFixesSelectionNotifyEvent& e);
    void supersedePendingOwnerChange();
    void takePendingOwnerChange();
    void onOwnerChange(const XFixesSelectionNotifyEvent& e);
    void startRead(Window owner, Time time, bool counted, const std::optional<PasteboardOrigin>& origin);
    void onReadDone(Window owner, bool counted, const X11ClipboardReader::Read& read,
                    const std::optional<PasteboardOrigin>& origin);
    void publish(const PasteboardContents& newContents);
    void onSaveRequest(std::function<void()> reply);
    void keepForSave();
    void answerPendingSaves();
    qint64 write(const PasteboardPayload& payload);
    bool ownedByThisProcess(Window owner, const std::optional<qint64>& pid) const;
    void readInitialContents();

    X11Pasteboard* q;
    X11PasteboardOptions options;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11ClipboardReader> reader;
    std::unique_ptr<X11ClipboardKeeper> keeper;
    std::unique_ptr<X11ClipboardWriter> writer;
    std::unique_ptr<X11ClipboardWriter> primaryWriter;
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
    // What `contents` is served as should its owner exit, made with it off
    // the GUI thread.
    PasteboardPayload keptPayload;
    std::optional<qint64> lastOwnerPid;
    QList<std::function<void()>> pendingSaves;
    // The newest owner change not yet looked into: one owner taking the
    // clipboard hundreds of times a second costs one look per turn of the
    // event loop, at the newest owner, not a round trip for each.
    std::optional<XFixesSelectionNotifyEvent> pendingOwnerChange;

    // A lent PRIMARY selection, and the user's own one to put back.
    void lendPrimary(const QString& text, std::function<void(bool)> ready);
    void claimPrimary(const QString& text, const std::function<void(bool)>& ready);
    void primaryRead();
    void putPrimaryBack();
    Window primaryWindow = None; // reads the user's selection, apart from the clipboard's reads
    std::unique_ptr<X11ClipboardReader> primaryReader;
    std::unique_ptr<SelectionReads> selectionReads;
    bool lendingPrimary = false;
    std::optional<QString> primaryBefore;
    QTimer primaryBack;
    QTimer primaryBackAtLatest;
};

X11Pasteboard::Private::Private(X11Pasteboard* q, const X11PasteboardOptions& options)
    : q(q)
    , options(options)
{
    writer = std::make_unique<X11ClipboardWriter>(nullptr, None);
    primaryWriter = std::make_unique<X11ClipboardWriter>(nullptr, None, QClipboard::Selection);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    connection = std::make_unique<X11Connection>();
    if (!connection->isOpen())
        return;
    Display* dpy = connection->display();
    int errorBase = 0;
    if (!XFixesQueryExtension(dpy, &xfixesEventBase, &errorBase))
        return;
    clipboardAtom = connection->internAtom("CLIPBOARD");
    writer = std::make_unique<X11ClipboardWriter>(connection.get(), clipboardAtom);
    primaryWriter = std::make_unique<X11ClipboardWriter>(connection.get(), XA_PRIMARY, QClipboard::Selection);
    // Never mapped: it only receives selection traffic.
    window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, window, PropertyChangeMask);
    XFixesSelectSelectionInput(dpy, window, clipboardAtom,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    reader = std::make_unique<X11ClipboardReader>(*connection, window, clipboardAtom);
    reader->setTimeout(options.targetTimeoutMs);
    reader->setMaxBytes(options.maxTargetBytes);
    primaryWindow = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, primaryWindow, PropertyChangeMask);
    primaryReader = std::make_unique<X11ClipboardReader>(*connection, primaryWindow, XA_PRIMARY);
    // A selection the user made is short: one that is slow or huge is not
    // worth holding a paste for.
    primaryReader->setTimeout(std::min(options.targetTimeoutMs, 1000));
    primaryReader->setMaxBytes(std::min(options.maxTargetBytes, qint64(4) << 20));
    selectionReads = std::make_unique<SelectionReads>(
        connection->internAtom("TARGETS"), connection->internAtom("TIMESTAMP"), [this](unsigned long selection) {
            if (selection == XA_PRIMARY)
                primaryRead();
            if (selection == clipboardAtom || (selection == XA_PRIMARY && lendingPrimary))
                Q_EMIT this->q->readByAnotherProgram();
        });
    primaryBack.setSingleShot(true);
    primaryBack.setInterval(options.primaryBackAfterReadMs);
    QObject::connect(&primaryBack, &QTimer::timeout, q, [this] { putPrimaryBack(); });
    primaryBackAtLatest.setSingleShot(true);
    primaryBackAtLatest.setInterval(options.primaryBackAtLatestMs);
    QObject::connect(&primaryBackAtLatest, &QTimer::timeout, q, [this] { putPrimaryBack(); });
    keeper = std::make_unique<X11ClipboardKeeper>(*connection, window, xfixesEventBase);
    keeper->setSaveHandler([this](std::function<void()> reply) { onSaveRequest(std::move(reply)); });
    connection->setEventHandler([this](XEvent* event) { handleEvent(event); });
    available = true;

    if (options.keepContents) {
        keeper->enable();
        // Qt asks the manager to save its clipboard when the application
        // quits; that manager must not be us, as we could not answer then.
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
    selectionReads.reset();
    primaryReader.reset();
    writer.reset();
    primaryWriter.reset();
    XDestroyWindow(connection->display(), primaryWindow);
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
    if (primaryReader->handleEvent(event))
        return;
    reader->handleEvent(event);
}

void X11Pasteboard::Private::lendPrimary(const QString& text, std::function<void(bool)> ready)
{
    if (!available) {
        claimPrimary(text, ready);
        return;
    }
    // Lent already and not yet read: what goes back stays the user's.
    if (lendingPrimary || primaryReader->isReading()) {
        primaryReader->abort();
        claimPrimary(text, ready);
        return;
    }
    const Window owner = XGetSelectionOwner(connection->display(), XA_PRIMARY);
    if (owner == None) {
        primaryBefore.reset();
        claimPrimary(text, ready);
        return;
    }
    if (QGuiApplication::clipboard()->ownsSelection()) {
        // Ours (a selection in one of our fields): Qt answers at once.
        const QString own = QGuiApplication::clipboard()->text(QClipboard::Selection);
        primaryBefore = own.isEmpty() ? std::nullopt : std::optional<QString>(own);
        claimPrimary(text, ready);
        return;
    }
    primaryReader->start(CurrentTime, readMarked, [this, text, ready](const X11ClipboardReader::Read& read) {
        const PasteboardContents& before = read.contents;
        primaryBefore = before.text && !before.text->isEmpty() ? before.text : std::nullopt;
        claimPrimary(text, ready);
    });
}

void X11Pasteboard::Private::claimPrimary(const QString& text, const std::function<void(bool)>& ready)
{
    const QByteArray utf8 = text.toUtf8();
    PasteboardPayload payload;
    payload.set(QStringLiteral("text/plain;charset=utf-8"), utf8);
    payload.set(QStringLiteral("text/plain"), utf8);
    const bool held = primaryWriter->write(payload);
    if (available) {
        lendingPrimary = true;
        primaryBack.stop();
        primaryBackAtLatest.start();
    }
    ready(held);
}

void X11Pasteboard::Private::primaryRead()
{
    // Put back a moment after the last request: a long text comes in parts.
    if (lendingPrimary)
        primaryBack.start();
}

void X11Pasteboard::Private::putPrimaryBack()
{
    if (!std::exchange(lendingPrimary, false))
        return;
    primaryBack.stop();
    primaryBackAtLatest.stop();
    const std::optional<QString> before = std::exchange(primaryBefore, std::nullopt);
    // The user selected something else meanwhile: that stays.
    if (primaryWriter->isPending() || !QGuiApplication::clipboard()->ownsSelection())
        return;
    if (!before) {
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        return;
    }
    const QByteArray utf8 = before->toUtf8();
    PasteboardPayload payload;
    payload.set(QStringLiteral("text/plain;charset=utf-8"), utf8);
    payload.set(QStringLiteral("text/plain"), utf8);
    primaryWriter->write(payload);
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
        // Our claim, still being repeated, is newer than the owner that
        // just went away: the clipboard is about to be ours.
        if (writer->isPending())
            return;
        const bool ownerVanished = e.subtype == XFixesSelectionWindowDestroyNotify
            || e.subtype == XFixesSelectionClientCloseNotify;
        if (ownerVanished && keeper->isManager() && !previousWasUs && previousOwner != None
            && previousOwner == contentsOwner) {
            if (!keptPayload.formats.isEmpty()) {
                writer->restoreSoon(keptPayload); // the same contents stay: no change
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
    writer->cancel(); // a newer owner than any claim of ours still repeated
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
    reader->start(time, readMarked, [this, owner, counted, origin](const X11ClipboardReader::Read& read) {
        onReadDone(owner, counted, read, origin);
    });
}

void X11Pasteboard::Private::onReadDone(Window owner, bool counted, const X11ClipboardReader::Read& read,
                                        const std::optional<PasteboardOrigin>& origin)
{
    PasteboardContents withOrigin = read.contents;
    withOrigin.origin = origin;
    contentsOwner = owner;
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
    // The owner waits for our answer, so the claim must be made now.
    if (!keptPayload.formats.isEmpty())
        writer->write(keptPayload);
}

qint64 X11Pasteboard::Private::write(const PasteboardPayload& payload)
{
    if (!available) {
        writer->write(payload);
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
    writer->write(payload);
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
    // Without X-Resource, Qt knows whether it holds the selection itself.
    return QGuiApplication::clipboard()->ownsClipboard();
}

X11Pasteboard::X11Pasteboard(QObject* parent)
    : X11Pasteboard(X11PasteboardOptions(), parent)
{
}

X11Pasteboard::X11Pasteboard(const X11PasteboardOptions& options, QObject* parent)
    : Pasteboard(parent)
    , d(std::make_unique<Private>(this, options))
{
}

X11Pasteboard::~X11Pasteboard() = default;

qint64 X11Pasteboard::changeCount() const { return d->changeCount; }

PasteboardContents X11Pasteboard::contents() const { return d->contents; }

qint64 X11Pasteboard::write(const PasteboardPayload& payload) { return d->write(payload); }

void X11Pasteboard::lendPrimarySelection(const QString& text, std::function<void(bool)> ready)
{
    d->lendPrimary(text, std::move(ready));
}

void X11Pasteboard::setReadMarkedContents(bool read)
{
    d->readMarked = read;
    if (d->reader)
        d->reader->setReadMarked(read);
}

bool X11Pasteboard::isAvailable() const { return d->available; }

bool X11Pasteboard::reportsEveryChange() const { return d->available; }

std::optional<qint64> X11Pasteboard::lastOwnerPid() const { return d->lastOwnerPid; }

bool X11Pasteboard::isKeepingContents() const { return d->available && d->keeper->isManager(); }

} // namespace quorvane

/*
 * Claims the CLIPBOARD_MANAGER selection for one window and answers the requests sent to it.
 * enable() subscribes to owner changes and tries to claim; from then on handleEvent() claims again
 * when the owner becomes None, notes a takeover and serves requests. A SAVE_TARGETS request is
 * parked in m_pending until the save handler calls back with its id or the shared deadline fires.
 * Both ways end in sendReply(), which removes the entry, so that a request is answered once.
 */
#include "platform/x11/X11ClipboardKeeper.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace quorvane {

X11ClipboardKeeper::X11ClipboardKeeper(X11Connection& connection, unsigned long window, int xfixesEventBase)
    : m_connection(connection)
    , m_window(window)
    , m_xfixesEventBase(xfixesEventBase)
    , m_managerAtom(connection.internAtom("CLIPBOARD_MANAGER"))
    , m_saveTargetsAtom(connection.internAtom("SAVE_TARGETS"))
    , m_targetsAtom(connection.internAtom("TARGETS"))
    , m_timestampAtom(connection.internAtom("TIMESTAMP"))
    , m_nullAtom(connection.internAtom("NULL"))
    , m_timeProbeAtom(connection.internAtom("QUORVANE_TIME_PROBE"))
{
    m_deadline.setSingleShot(true);
    m_deadline.callOnTimeout([this] { answerAllPending(); });
}

X11ClipboardKeeper::~X11ClipboardKeeper() { disable(); }

void X11ClipboardKeeper::enable()
{
    if (m_enabled)
        return;
    m_enabled = true;
    // Watch the manager selection, to step in when its holder goes away.
    XFixesSelectSelectionInput(m_connection.display(), m_window, m_managerAtom,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    tryAcquire();
}

void X11ClipboardKeeper::disable()
{
    if (!m_enabled)
        return;
    // Cleared before the release below: an owner notification still in the queue must not make
    // handleEvent() claim the selection again.
    m_enabled = false;
    // Requests still waiting get their reply now, whether or not the handler is done; a later
    // callback finds no entry with its id and sends nothing.
    answerAllPending();
    Display* dpy = m_connection.display();
    XFixesSelectSelectionInput(dpy, m_window, m_managerAtom, 0);
    if (m_manager) {
        X11ErrorTrap trap(dpy);
        // Released as of the time we took it, so the server ignores this if another client has
        // claimed the selection since.
        XSetSelectionOwner(dpy, m_managerAtom, None, m_ownedSince);
        m_manager = false;
    }
    // Our own Qt connection asks the manager to save the clipboard when the
    // application quits; it must see that we are no manager any more.
    XSync(dpy, False);
    m_connection.drainSoon();
}

bool X11ClipboardKeeper::tryAcquire(unsigned long asOf)
{
    Display* dpy = m_connection.display();
    if (XGetSelectionOwner(dpy, m_managerAtom) != None) {
        // The round trip may have moved events into Xlib's own queue, where the socket no longer
        // announces them.
        m_connection.drainSoon();
        return false;
    }
    const unsigned long time = asOf != CurrentTime ? asOf : serverTime();
    XSetSelectionOwner(dpy, m_managerAtom, m_window, time);
    // The server drops a claim with an outdated time without an error, so the owner is asked back
    // to learn the outcome.
    m_manager = XGetSelectionOwner(dpy, m_managerAtom) == m_window;
    if (m_manager) {
        m_ownedSince = time;
        // Announce the new manager as the manager-selection convention asks.
        XEvent announce{};
        announce.xclient.type = ClientMessage;
        announce.xclient.window = DefaultRootWindow(dpy);
        announce.xclient.message_type = m_connection.internAtom("MANAGER");
        announce.xclient.format = 32;
        announce.xclient.data.l[0] = long(time);
        announce.xclient.data.l[1] = long(m_managerAtom);
        announce.xclient.data.l[2] = long(m_window);
        XSendEvent(dpy, DefaultRootWindow(dpy), False, StructureNotifyMask, &announce);
        XFlush(dpy);
    }
    m_connection.drainSoon();
    return m_manager;
}

unsigned long X11ClipboardKeeper::serverTime()
{
    // A zero-length append changes nothing but yields a PropertyNotify
    // carrying the server's time, which selection ownership should use.
    Display* dpy = m_connection.display();
    XChangeProperty(dpy, m_window, m_timeProbeAtom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    const auto isProbe = [](Display*, XEvent* e, XPointer arg) -> Bool {
        return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom*>(arg);
    };
    // Blocks until the probe's event arrives and removes just that one; other events stay queued
    // in their order. The window must have PropertyChangeMask selected, or the wait has no end.
    XIfEvent(dpy, &event, isProbe, reinterpret_cast<XPointer>(&m_timeProbeAtom));
    m_connection.drainSoon();
    return event.xproperty.time;
}

// True means the event is consumed. That covers each request addressed to our window, including
// the ones that are refused.
bool X11ClipboardKeeper::handleEvent(XEvent* event)
{
    if (event->type == m_xfixesEventBase + XFixesSelectionNotify) {
        const auto* e = reinterpret_cast<XFixesSelectionNotifyEvent*>(event);
        if (e->selection != m_managerAtom)
            return false;
        if (m_enabled && !m_manager && e->owner == None)
            tryAcquire(e->timestamp);
        return true;
    }
    if (event->type == SelectionClear && event->xselectionclear.window == m_window
        && event->xselectionclear.selection == m_managerAtom) {
        m_manager = false; // another manager took over
        return true;
    }
    if (event->type != SelectionRequest || event->xselectionrequest.owner != m_window)
        return false;

    const XSelectionRequestEvent& r = event->xselectionrequest;
    // Obsolete requestors leave the property out: the target names it.
    const PendingReply request{m_nextId++, r.requestor, r.selection, r.property != None ? r.property : r.target, r.target, r.time};
    Display* dpy = m_connection.display();
    if (r.selection != m_managerAtom || !m_manager) {
        answer(request, false);
    } else if (r.target == m_saveTargetsAtom) {
        // Parked before the handler runs, because the handler may reply at once and sendReply()
        // looks the request up by id.
        m_pending.append(request);
        // The timer runs from the first parked request and is not restarted: with 3000 ms, a
        // request that joins after 2000 ms waits 1000 ms at most.
        if (!m_deadline.isActive())
            m_deadline.start(m_replyDeadlineMs);
        const int id = request.id;
        // The callback carries the id, not a position, as entries before it may be taken out
        // meanwhile.
        if (m_saveHandler)
            m_saveHandler([this, id] { sendReply(id); });
        else
            sendReply(id);
    } else if (r.target == m_targetsAtom) {
        const Atom targets[] = {Atom(m_targetsAtom), Atom(m_saveTargetsAtom), Atom(m_timestampAtom)};
        X11ErrorTrap trap(dpy);
        XChangeProperty(dpy, r.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        answer(request, true);
    } else if (r.target == m_timestampAtom) {
        const long time = long(m_ownedSince);
        X11ErrorTrap trap(dpy);
        XChangeProperty(dpy, r.requestor, request.property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        answer(request, true);
    } else {
        answer(request, false);
    }
    return true;
}

void X11ClipboardKeeper::sendReply(int id)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].id != id)
            continue;
        const PendingReply request = m_pending.takeAt(i);
        // SAVE_TARGETS is answered with an empty property of type NULL.
        Display* dpy = m_connection.display();
        X11ErrorTrap trap(dpy);
        XChangeProperty(dpy, request.requestor, request.property, m_nullAtom, 32, PropModeReplace, nullptr, 0);
        answer(request, true);
        break;
    }
    if (m_pending.isEmpty())
        m_deadline.stop();
}

void X11ClipboardKeeper::answerAllPending()
{
    while (!m_pending.isEmpty())
        sendReply(m_pending.first().id);
}

void X11ClipboardKeeper::answer(const PendingReply& request, bool accepted)
{
    Display* dpy = m_connection.display();
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    // A property of None is how the requestor learns that it was refused.
    notify.xselection.property = accepted ? request.property : None;
    notify.xselection.time = request.time;
    // The requestor may have gone meanwhile.
    X11ErrorTrap trap(dpy);
    XSendEvent(dpy, request.requestor, False, NoEventMask, &notify);
    XFlush(dpy);
}

} // namespace quorvane

#include "platform/x11/X11SelectionTransfer.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

namespace quorvane {

X11SelectionTransfer::X11SelectionTransfer(X11Connection& connection, unsigned long window, unsigned long selection)
    : m_connection(connection)
    , m_window(window)
    , m_selection(selection)
{
    for (int i = 0; i < 4; ++i)
        m_properties[i] = connection.internAtom(QByteArray("QUORVANE_TRANSFER_" + QByteArray::number(i)).constData());
    m_incrAtom = connection.internAtom("INCR");
    m_timer.setSingleShot(true);
    m_timer.callOnTimeout([this] { finish(false); });
    m_nextPiece.setSingleShot(true);
    m_nextPiece.callOnTimeout([this] {
        if (m_state == State::Reading)
            readPiece();
    });
}

void X11SelectionTransfer::start(unsigned long target, unsigned long time, Done done)
{
    if (m_state != State::Idle)
        abort();
    m_target = target;
    m_requestTime = time;
    m_result = Result();
    m_bytes = 0;
    m_incremental = false;
    m_done = std::move(done);
    m_state = State::Waiting;
    Display* dpy = m_connection.display();
    XConvertSelection(dpy, m_selection, target, m_properties[m_propertyIndex], m_window, time);
    XFlush(dpy);
    m_timer.start(m_timeoutMs);
}

void X11SelectionTransfer::abort()
{
    if (m_state == State::Idle)
        return;
    m_timer.stop();
    m_nextPiece.stop();
    m_state = State::Idle;
    m_done = nullptr;
    m_result = Result();
    m_incrValue.clear();
    retireProperty();
}

void X11SelectionTransfer::retireProperty()
{
    m_propertyIndex = (m_propertyIndex + 1) % 4;
}

bool X11SelectionTransfer::handleEvent(XEvent* event)
{
    const unsigned long property = m_properties[m_propertyIndex];
    if (event->type == SelectionNotify) {
        const XSelectionEvent& e = event->xselection;
        if (e.requestor != m_window || e.selection != m_selection)
            return false;
        // A late answer to an abandoned request names its own property or
        // carries the time of its own change.
        const bool stale = m_state != State::Waiting || e.target != m_target
            || (e.property != None && e.property != property)
            || (e.time != CurrentTime && m_requestTime != CurrentTime && e.time != m_requestTime);
        if (stale)
            return true;
        if (e.property == None) {
            finish(false); // the owner refused this target
            return true;
        }
        readProperty();
        return true;
    }
    if (event->type == PropertyNotify) {
        const XPropertyEvent& e = event->xproperty;
        if (e.window != m_window)
            return false;
        if (m_state != State::Incremental || e.atom != property || e.state != PropertyNewValue)
            return e.atom == property;
        readProperty();
        return true;
    }
    return false;
}

void X11SelectionTransfer::readProperty()
{
    m_state = State::Reading;
    m_valueOffset = 0;
    m_valueBytes = 0;
    m_timer.start(m_timeoutMs);
    // Not from the event: the events of one turn may announce many chunks.
    m_nextPiece.start(0);
}

void X11SelectionTransfer::readPiece()
{
    Display* dpy = m_connection.display();
    const unsigned long property = m_properties[m_propertyIndex];
    // Past the cap, one more unit than there is room for tells it is over.
    const qint64 room = qMax<qint64>(0, m_maxBytes - m_bytes - m_valueBytes);
    const long length = long(qMin(room, pieceBytes) / 4 + 1);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, m_window, property, m_valueOffset, length, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data);
    // The round trip may have brought in events, which wake nothing.
    m_connection.drainSoon();
    if (status != Success || type == None) {
        if (data)
            XFree(data);
        finish(false);
        return;
    }
    const int unit = format == 32 ? int(sizeof(long)) : format / 8;
    const qint64 bytes = qint64(items) * qMax(unit, 1);
    const QByteArray piece(reinterpret_cast<const char*>(data), bytes);
    XFree(data);
    const bool announcesChunks = !m_incremental && type == m_incrAtom;
    if (announcesChunks) {
        m_incrValue.append(piece);
    } else {
        // An owner may well send nothing: that is what it has.
        if (m_result.type == 0 && (bytes > 0 || !m_incremental)) {
            m_result.type = type;
            m_result.format = format;
        }
        if (bytes > 0)
            m_result.pieces.append(piece);
        m_bytes += bytes;
    }
    m_valueBytes += bytes;
    m_valueOffset += long(qint64(items) * format / 32);
    if (m_bytes + qint64(after) > m_maxBytes) {
        // Larger than the cap: an incremental owner waits for the delete.
        XDeleteProperty(dpy, m_window, property);
        XFlush(dpy);
        finish(false);
        return;
    }
    if (after > 0) {
        m_timer.start(m_timeoutMs);
        m_nextPiece.start(0);
        return;
    }
    XDeleteProperty(dpy, m_window, property);
    XFlush(dpy);
    propertyRead(type);
}

void X11SelectionTransfer::propertyRead(unsigned long type)
{
    if (!m_incremental && type == m_incrAtom) {
        // The value is a lower bound of the size; the chunks follow as
        // PropertyNotify events now that the property is deleted.
        const QByteArray value = std::exchange(m_incrValue, QByteArray());
        const auto* bound = reinterpret_cast<const unsigned long*>(value.constData());
        if (value.size() >= qsizetype(sizeof(unsigned long)) && qint64(*bound) > m_maxBytes) {
            finish(false);
            return;
        }
        m_incremental = true;
        m_state = State::Incremental;
        m_timer.start(m_timeoutMs);
        return;
    }
    // A property read whole, or the empty chunk that ends the chunks.
    if (!m_incremental || m_valueBytes == 0) {
        finish(true);
        return;
    }
    m_state = State::Incremental;
    m_timer.start(m_timeoutMs); // the time-out counts from the last sign of progress
}

void X11SelectionTransfer::finish(bool ok)
{
    m_timer.stop();
    m_nextPiece.stop();
    const bool abandoned = !ok;
    m_state = State::Idle;
    m_result.ok = ok;
    Result result = std::move(m_result);
    m_result = Result();
    m_incrValue.clear();
    if (abandoned)
        retireProperty();
    // `done` may start the next transfer on this object.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

} // namespace quorvane

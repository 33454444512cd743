#include "platform/x11/X11SelectionTransfer.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>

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
}

void X11SelectionTransfer::start(unsigned long target, unsigned long time, Done done)
{
    if (m_state != State::Idle)
        abort();
    m_target = target;
    m_requestTime = time;
    m_result = Result();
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
    m_state = State::Idle;
    m_done = nullptr;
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
        QByteArray chunk;
        unsigned long type = 0;
        int format = 0;
        if (!takeProperty(&chunk, &type, &format)) {
            finish(false);
            return true;
        }
        if (type == m_incrAtom) {
            // The value is a lower bound of the size; the chunks follow as
            // PropertyNotify events once the property was deleted.
            const auto* bound = reinterpret_cast<const unsigned long*>(chunk.constData());
            if (chunk.size() >= int(sizeof(unsigned long)) && qint64(*bound) > m_maxBytes) {
                finish(false);
                return true;
            }
            m_state = State::Incremental;
            m_timer.start(m_timeoutMs);
            return true;
        }
        m_result.data = chunk;
        m_result.type = type;
        m_result.format = format;
        finish(true);
        return true;
    }
    if (event->type == PropertyNotify) {
        const XPropertyEvent& e = event->xproperty;
        if (e.window != m_window)
            return false;
        if (m_state != State::Incremental || e.atom != property || e.state != PropertyNewValue)
            return e.atom == property;
        QByteArray chunk;
        unsigned long type = 0;
        int format = 0;
        if (!takeProperty(&chunk, &type, &format)) {
            finish(false);
            return true;
        }
        if (chunk.isEmpty()) {
            finish(true);
            return true;
        }
        if (m_result.type == 0) {
            m_result.type = type;
            m_result.format = format;
        }
        if (m_result.data.size() + chunk.size() > m_maxBytes) {
            finish(false);
            return true;
        }
        m_result.data.append(chunk);
        m_timer.start(m_timeoutMs); // the time-out counts from the last sign of progress
        return true;
    }
    return false;
}

bool X11SelectionTransfer::takeProperty(QByteArray* chunk, unsigned long* type, int* format)
{
    Display* dpy = m_connection.display();
    const unsigned long property = m_properties[m_propertyIndex];
    const qint64 room = qMax<qint64>(0, m_maxBytes - m_result.data.size());
    const long lengthInLongs = long(qMin<qint64>(room / 4 + 1, LONG_MAX / 4));
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, m_window, property, 0, lengthInLongs, True, AnyPropertyType,
                                          &actualType, &actualFormat, &items, &after, &data);
    if (status != Success || actualType == None) {
        if (data)
            XFree(data);
        return false;
    }
    const int unit = actualFormat == 32 ? int(sizeof(long)) : actualFormat / 8;
    const qint64 bytes = qint64(items) * qMax(unit, 1);
    *chunk = QByteArray(reinterpret_cast<const char*>(data), bytes);
    *type = actualType;
    *format = actualFormat;
    if (data)
        XFree(data);
    if (after > 0) {
        // Larger than the cap: Xlib did not delete what it did not read.
        XDeleteProperty(dpy, m_window, property);
        return false;
    }
    return true;
}

void X11SelectionTransfer::finish(bool ok)
{
    m_timer.stop();
    const bool abandoned = !ok;
    m_state = State::Idle;
    m_result.ok = ok;
    Result result = std::move(m_result);
    m_result = Result();
    if (abandoned)
        retireProperty();
    // `done` may start the next transfer on this object.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

} // namespace quorvane

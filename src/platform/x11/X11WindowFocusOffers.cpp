#include "platform/x11/X11WindowFocusOffers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

// The major opcode of the XInput extension; 0 without it.
quint8 xinputOpcode(xcb_connection_t* connection)
{
    const char name[] = "XInputExtension";
    const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, uint16_t(strlen(name)), name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const quint8 opcode = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

// The head of an XInput 2 device event, as the protocol lays it out.
struct XiDeviceEventHead {
    quint8 responseType;
    quint8 extension;
    quint16 sequence;
    quint32 length;
    quint16 eventType;
    quint16 deviceId;
    quint32 time;
};
constexpr quint16 xiButtonPress = 4;

// Whether `windowId` is a window of ours that lets the manager give it the
// keyboard (WM_HINTS input True).
bool acceptsFocus(quint64 windowId)
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && quint64(window->winId()) == windowId)
            return !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
    return false;
}

} // namespace

X11WindowFocusOffers::X11WindowFocusOffers(QObject* parent)
    : WindowFocusOffers(parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    m_protocols = atom(connection, "WM_PROTOCOLS");
    m_takeFocus = atom(connection, "WM_TAKE_FOCUS");
    m_wmState = atom(connection, "WM_STATE");
    m_activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    m_xinput = xinputOpcode(connection);
    if (m_protocols == XCB_ATOM_NONE || m_takeFocus == XCB_ATOM_NONE)
        return;
    m_decide = new QTimer(this);
    m_decide->setSingleShot(true);
    connect(m_decide, &QTimer::timeout, this, &X11WindowFocusOffers::decide);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowFocusOffers::~X11WindowFocusOffers()
{
    if (m_decide && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowFocusOffers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_protocols || client->format != 32 || client->data.data32[0] != m_takeFocus)
            break;
        const quint32 time = client->data.data32[1];
        // A window that takes the keyboard was given it by the manager
        // itself (at its own request, or for a click): nothing is offered,
        // and an offer still waiting is out of date.
        if (acceptsFocus(client->window)) {
            m_pending.reset();
            m_decide->stop();
            break;
        }
        // The press of a click may come first; then it was a click.
        if (m_lastPressTime && *m_lastPressTime == time && time != XCB_CURRENT_TIME) {
            m_pending.reset();
            break;
        }
        m_pending = Pending{client->window, time, !programHoldsKeyboard()};
        m_decide->start(clickGraceMs);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        // Qt follows the root's properties: the manager's changes of the
        // active window come here too.
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->atom == m_activeWindow && m_activeWindow != XCB_ATOM_NONE)
            m_lastActiveChange = change->time;
        break;
    }
    case XCB_BUTTON_PRESS:
        notePress(static_cast<const xcb_button_press_event_t*>(message)->time);
        break;
    case XCB_GE_GENERIC: {
        // Qt takes the pointer through XInput 2: its presses come as
        // XInput events, never as core ones.
        const auto* head = static_cast<const XiDeviceEventHead*>(message);
        if (m_xinput != 0 && head->extension == m_xinput && head->eventType == xiButtonPress)
            notePress(head->time);
        break;
    }
    default:
        break;
    }
    return false;
}

void X11WindowFocusOffers::notePress(quint32 time)
{
    m_lastPressTime = time;
    if (m_pending && m_pending->time == time) {
        m_pending.reset();
        m_decide->stop();
    }
}

void X11WindowFocusOffers::decide()
{
    const std::optional<Pending> pending = std::exchange(m_pending, std::nullopt);
    if (!pending)
        return;
    // A program got the keyboard only after the manager made the offer (the
    // one beneath a window of ours that went, handed it back): when the
    // offer was made no program held it, and the manager was falling back.
    const bool programCameAfter = m_lastActiveChange && pending->time != XCB_CURRENT_TIME
                                  && qint32(*m_lastActiveChange - pending->time) > 0 && programHoldsKeyboard();
    if (pending->fallback || programCameAfter)
        Q_EMIT fellBackTo(pending->window);
    else
        Q_EMIT offered(pending->window);
}

bool X11WindowFocusOffers::programHoldsKeyboard() const
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    xcb_window_t window = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    // None and PointerRoot name no window; up from any other to the root.
    for (int depth = 0; window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 64; ++depth) {
        xcb_get_property_reply_t* state = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        const bool client = state && state->type != XCB_NONE;
        std::free(state);
        if (client)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // The root is its own top: reached, no program holds the keyboard.
        const xcb_window_t parent = tree && tree->root != window ? tree->parent : xcb_window_t(XCB_NONE);
        std::free(tree);
        window = parent;
    }
    return false;
}

} // namespace quorvane

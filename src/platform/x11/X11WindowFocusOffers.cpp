#include "platform/x11/X11WindowFocusOffers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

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
        // The press of a click may come first; then it was a click.
        if (m_lastPressTime && *m_lastPressTime == time && time != XCB_CURRENT_TIME) {
            m_pending.reset();
            break;
        }
        m_pending = Pending{client->window, time};
        m_decide->start(clickGraceMs);
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto* press = static_cast<const xcb_button_press_event_t*>(message);
        m_lastPressTime = press->time;
        if (m_pending && m_pending->time == press->time) {
            m_pending.reset();
            m_decide->stop();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void X11WindowFocusOffers::decide()
{
    if (const std::optional<Pending> pending = std::exchange(m_pending, std::nullopt))
        Q_EMIT offered(pending->window);
}

} // namespace quorvane

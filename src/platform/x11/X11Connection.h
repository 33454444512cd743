#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

class QSocketNotifier;

namespace quorvane {

// A connection of our own to the X server of the session, its events
// delivered on the Qt event loop of the thread that made it.
//
// Xlib keeps the events it reads during a round trip (XSync, any call
// with a reply) in its queue, and those never wake the socket notifier
// again. So the queue is also drained whenever the event loop is about to
// sleep, and code that made round trips outside the event handler calls
// drainSoon().
class X11Connection : public QObject {
    Q_OBJECT
public:
    // Opens the display named by DISPLAY, or `displayName` when given;
    // isOpen() tells whether it worked.
    explicit X11Connection(QObject* parent = nullptr, const QByteArray& displayName = {});
    ~X11Connection() override;

    bool isOpen() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // Receives every event read from the connection.
    void setEventHandler(std::function<void(XEvent*)> handler) { m_handler = std::move(handler); }

    // Handles the queued events now (not from inside the handler).
    void drain();
    // Handles the queued events on the next turn of the event loop.
    void drainSoon();

    unsigned long internAtom(const char* name);

private:
    Display* m_display = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(XEvent*)> m_handler;
    bool m_draining = false;
    bool m_drainQueued = false;
};

} // namespace quorvane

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
//
// A turn of the event loop handles a bounded number of events, the rest
// on the next turns: another client can make the server send us events
// faster than we handle them, and the event loop must keep answering
// everything else meanwhile.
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

    // Handles the queued events now (not from inside the handler), as
    // many as one turn of the event loop takes; the rest on the next turns.
    void drain();
    // Handles every event already read from the server, and no more: what
    // a round trip brought in before the caller goes on (not from inside
    // the handler).
    void drainQueued();
    // Handles the queued events on the next turn of the event loop.
    void drainSoon();

    unsigned long internAtom(const char* name);

    // Events one turn of the event loop handles at most.
    static constexpr int eventsPerTurn = 128;

private:
    void handle(int maxEvents, bool readMore);

    Display* m_display = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(XEvent*)> m_handler;
    bool m_draining = false;
    bool m_drainQueued = false;
};

} // namespace quorvane

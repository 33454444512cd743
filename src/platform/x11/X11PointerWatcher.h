#pragma once

#include "platform/PointerWatcher.h"

#include <memory>

typedef union _XEvent XEvent;

namespace quorvane {

class X11Connection;

// Button presses anywhere on the desktop, from XInput2 raw events selected
// on the root window of a connection of our own. Raw events reach every
// client that asks for them, whichever window is clicked and whoever holds
// a pointer grab, which an ordinary ButtonPress selection on the root
// window would not: the window under the pointer takes those.
class X11PointerWatcher : public PointerWatcher {
    Q_OBJECT
public:
    explicit X11PointerWatcher(QObject* parent = nullptr);
    ~X11PointerWatcher() override;

    // False when there is no X display or it lacks XInput 2.
    bool isAvailable() const { return m_opcode >= 0; }

    bool start() override;
    void stop() override;
    bool isWatching() const override { return m_watching; }

private:
    void handle(XEvent* event);
    bool select(bool on);

    std::unique_ptr<X11Connection> m_connection;
    int m_opcode = -1;
    bool m_watching = false;
};

} // namespace quorvane

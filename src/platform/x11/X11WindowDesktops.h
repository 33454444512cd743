#pragma once

#include "platform/WindowDesktops.h"

typedef struct _XDisplay Display;

namespace quorvane {

// EWMH: _NET_WM_DESKTOP 0xFFFFFFFF (all desktops) or _NET_CURRENT_DESKTOP's
// value (the one shown now), and for all desktops the sticky state,
// both as properties, which a manager reads when it takes a window on, and
// as requests to the manager, which it obeys for a window it already
// manages. Outside an X11 session it does nothing.
class X11WindowDesktops : public WindowDesktops {
public:
    X11WindowDesktops();
    ~X11WindowDesktops() override;
    X11WindowDesktops(const X11WindowDesktops&) = delete;
    X11WindowDesktops& operator=(const X11WindowDesktops&) = delete;

    void showOnAllDesktops(quint64 windowId) override;
    void moveToCurrentDesktop(quint64 windowId) override;

private:
    Display* m_display = nullptr;
};

} // namespace quorvane

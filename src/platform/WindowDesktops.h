#pragma once

#include <QtGlobal>

namespace quorvane {

// Which virtual desktops a window of ours shows on. The picker and the
// paste-queue badge belong to whatever desktop the user is on, so they show
// on all of them; a window brought forward on request comes to the desktop
// the user is on.
class WindowDesktops {
public:
    virtual ~WindowDesktops() = default;
    // Asks the window manager to show the top-level `windowId` on every
    // desktop. Window managers forget this when a window is hidden, so it
    // is asked again each time the window is shown, right after showing it.
    virtual void showOnAllDesktops(quint64 windowId) = 0;
    // Asks the window manager to move the top-level `windowId` to the
    // desktop shown now, so that a window left open on another desktop is
    // in sight when it is asked for.
    virtual void moveToCurrentDesktop(quint64 windowId) = 0;
};

} // namespace quorvane

#pragma once

#include <QtGlobal>

namespace quorvane {

// Which virtual desktops a window of ours shows on. The picker and the
// paste-queue badge belong to whatever desktop the user is on, so they show
// on all of them.
class WindowDesktops {
public:
    virtual ~WindowDesktops() = default;
    // Asks the window manager to show the top-level `windowId` on every
    // desktop. Window managers forget this when a window is hidden, so it
    // is asked again each time the window is shown, right after showing it.
    virtual void showOnAllDesktops(quint64 windowId) = 0;
};

} // namespace quorvane

#pragma once

#include <QString>

namespace quorvane {

// What the desktop session lets us do. The keyboard gesture, the synthetic
// paste and window titles need an X11 session with the XTEST, XFIXES and
// XKB extensions; that stands for the permission a user would otherwise
// have to grant. Under Wayland it is not available.
class SessionInfo {
public:
    virtual ~SessionInfo() = default;
    virtual bool isInputControlGranted() = 0;
    // A plain sentence for the user when not granted.
    virtual QString explanation() = 0;

    static SessionInfo& system();
};

} // namespace quorvane

#pragma once

#include <QRect>
#include <QString>
#include <optional>

namespace quorvane {

// The application whose window is active. On X11: _NET_ACTIVE_WINDOW when a
// valid EWMH window manager runs, else the input focus.
struct FrontApp {
    quint64 windowId = 0;
    QString name;      // display name: from the matching .desktop file, else the class
    QString bundleId;  // WM_CLASS class name; stands for the bundle identifier
    QString instanceName; // WM_CLASS instance name
    std::optional<qint64> pid; // _NET_WM_PID
    QRect geometry;    // the window on the root window, in X pixels; empty when unknown
};

class FrontApplication {
public:
    virtual ~FrontApplication() = default;
    virtual std::optional<FrontApp> frontmost() = 0;
    // Title of the window (_NET_WM_NAME, else WM_NAME).
    virtual std::optional<QString> windowTitle(quint64 windowId) = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual bool activate(quint64 windowId) = 0;
};

} // namespace quorvane

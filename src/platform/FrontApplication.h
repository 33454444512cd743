#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// The application whose window is active. On X11: the managed client window
// with the input focus, else _NET_ACTIVE_WINDOW when a valid EWMH window
// manager runs, else whatever window holds the input focus.
struct FrontApp {
    quint64 windowId = 0;
    QString name;      // display name: from the matching .desktop file, else the class
    QString bundleId;  // WM_CLASS class name; stands for the bundle identifier
    QString instanceName; // WM_CLASS instance name
    std::optional<qint64> pid; // _NET_WM_PID
    QRect geometry;    // the window on the root window, in X pixels; empty when unknown
    // Every name the application goes by (applicationNames()): what a
    // choice from the installed applications may have stored for it.
    QStringList names;
};

class FrontApplication {
public:
    virtual ~FrontApplication() = default;
    virtual std::optional<FrontApp> frontmost() = 0;
    // Title of the window (_NET_WM_NAME, else WM_NAME).
    virtual std::optional<QString> windowTitle(quint64 windowId) = 0;
    // Brings the window to the front and gives it the keyboard. The
    // window manager may take its time, or drop the request: activeWindow()
    // tells when it is done.
    virtual bool activate(quint64 windowId) = 0;
    // The window that holds the keyboard now, as the display server says
    // (ours included); 0 when none does; nothing when it cannot tell.
    virtual std::optional<quint64> activeWindow() = 0;
    // Whether the window still exists and shows.
    virtual bool isShowing(quint64 windowId) = 0;
    // The application of a client window, described as frontmost() would
    // describe it; none when the window is gone.
    virtual std::optional<FrontApp> applicationOf(quint64 windowId) = 0;

    // Where another program's copy came from. Both answers leave out our
    // own windows and the window manager's, which never make the copies
    // the history records.

    // The application behind the window that took the clipboard
    // (`ownerPid`: its client's process, when known), without the
    // window's geometry. Toolkits take the clipboard with a hidden window
    // of their own, so the owner is traced to the program's client window.
    // None when the owner belongs to no client window (a command-line
    // tool's) or to us.
    virtual std::optional<FrontApp> applicationOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) = 0;
    // The program that took the clipboard, named by its process, for when
    // it shows no window (a password manager living in the tray, a
    // command run in a terminal): no window id, no geometry. None when its
    // process is unknown or gone, or is ours or the window manager's.
    virtual std::optional<FrontApp> processOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) = 0;
    // The application whose window was active at the display server's
    // `time` (none: now). None while one of our windows, the window
    // manager's or no window was active: an application left behind, or
    // closed since, made no copy then.
    virtual std::optional<FrontApp> foreignFrontAt(std::optional<quint64> time) = 0;
    // The application most recently active, other than us and the window
    // manager, whose window still shows: where the keyboard goes back to
    // when one of our windows goes and the user chose no other. None when
    // there is none.
    virtual std::optional<FrontApp> lastForeign() = 0;
};

} // namespace quorvane

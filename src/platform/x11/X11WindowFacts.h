#pragma once

#include "platform/x11/X11WindowQueries.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace quorvane {

// What tells one program's windows from another's, read of other clients'
// windows once and kept until the server reports a change: a window that
// goes, moves in the tree or has one of these properties changed. Tracing
// a copy to its program reads the same few facts of the same windows
// copy after copy (the clipboard's hidden window, the program's client
// windows, the window manager's), and each read is a round trip on the
// GUI thread.
//
// Kept: WM_STATE, WM_CLASS, WM_CLIENT_LEADER, _NET_WM_PID, the toolkits'
// application names, the manager's check window and its client list, a
// window's parent and its client's process. Whatever changes all the time
// (titles, the active window, where a window lies) is read each time.
//
// A kept read holds only once the events the server sent before it are
// handled: whoever asks syncs the connection and hands every event to
// handleEvent() first (one round trip for any number of reads). The
// root window's property changes must be selected by the owner.
class X11WindowFacts {
public:
    explicit X11WindowFacts(Display* display);

    // As x11::readProperty() would read it (`type` 0: any type).
    std::optional<x11::Property> property(unsigned long window, unsigned long property, unsigned long type = 0);
    bool hasProperty(unsigned long window, unsigned long property);
    std::optional<unsigned long> windowProperty(unsigned long window, unsigned long property);
    QList<unsigned long> windowListProperty(unsigned long window, unsigned long property);
    // A text property (UTF8_STRING or STRING); empty when absent.
    QString textProperty(unsigned long window, const char* name);
    // _NET_WM_PID as the client set it.
    std::optional<qint64> claimedPid(unsigned long window);
    // The process of the window's client, as the server tells it.
    std::optional<qint64> clientPid(unsigned long window);
    // Nothing once the window is gone.
    std::optional<unsigned long> parentOf(unsigned long window);
    bool exists(unsigned long window);

    // As x11::windowManagerCheckWindow() and x11::isWindowManagersOwn().
    unsigned long windowManagerCheckWindow();
    bool isWindowManagersOwn(unsigned long window);

    // Drops what an event of the connection makes stale.
    void handleEvent(const XEvent* event);

private:
    struct Kept {
        // By atom; an absent property is kept as absent.
        QHash<unsigned long, std::optional<x11::Property>> properties;
        std::optional<std::optional<unsigned long>> parent;
        std::optional<std::optional<qint64>> clientPid;
    };

    // The facts kept of a window known to exist, watched from now on;
    // none when it is gone.
    Kept* watched(unsigned long window);
    bool isKeptAtom(unsigned long atom) const;

    Display* m_display;
    unsigned long m_root;
    QList<unsigned long> m_keptAtoms;
    QHash<unsigned long, Kept> m_windows;
};

} // namespace quorvane

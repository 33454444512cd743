#pragma once

#include <QObject>

namespace quorvane {

// The window manager's offers of the keyboard to a window of ours that
// never takes it by itself (it tells the manager not to focus it on a
// click): the user chose that window with the manager's window switcher.
// An offer that comes with a click on the window is no offer: a click
// never moves the keyboard into such a window.
//
// The manager also hands such a window the keyboard by itself, when the
// window that had it went (one of ours closing) and this one is next in
// its order: no user chose it, and that is reported apart.
class WindowFocusOffers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // `windowId`: the native id of the top-level window the user chose.
    void offered(quint64 windowId);
    // The manager handed `windowId` the keyboard while no program's window
    // held it: the one that had it went.
    void fellBackTo(quint64 windowId);
};

} // namespace quorvane

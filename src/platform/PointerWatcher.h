#pragma once

#include <QObject>
#include <QPoint>

namespace quorvane {

// Mouse button presses anywhere on the desktop, in other programs' windows
// as much as in ours. The picker closes itself on a click outside its
// window with it.
class PointerWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reporting presses; false when the session cannot report them.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

Q_SIGNALS:
    // `button` counts as X11 does: 1 left, 2 middle, 3 right. `globalPos` is
    // where the pointer was, in the device-independent pixels of the
    // application's screens. `serverTime` is the display server's time of
    // the press (0 when unknown): the same press reaching one of our own
    // windows carries the same time in its QInputEvent::timestamp(), which
    // tells a press on our own (perhaps already closed) menu from one on
    // another program.
    void buttonPressed(int button, QPoint globalPos, quint64 serverTime);
};

} // namespace quorvane

#pragma once

#include <QObject>

#include <functional>

typedef struct _XDisplay Display;

namespace quorvane {

// The X server going away under the running program: the session ended, or
// its display was closed.
//
// Xlib answers a broken connection by ending the process from whichever
// thread noticed it, and Qt does the same on the main thread for its own
// connection. Two threads running the exit handlers at once crash, and the
// history still waiting to be saved is lost either way. A watched
// connection instead fails every call from then on, and the loss is told
// once on the main thread, where the program can end in order. When Qt ends
// the process for its own connection before that, the last words still run
// on the main thread, and the process then ends with status 0: a closed
// display is an ordinary end for a desktop program.
class X11ConnectionLoss : public QObject {
    Q_OBJECT
public:
    static X11ConnectionLoss& shared();

    // Reports the loss of `display` instead of ending the process. `onLost`
    // runs on the thread that noticed, from inside Xlib: it may set a flag
    // or wake a thread, nothing more. Unwatch before closing the display.
    static void watch(Display* display, std::function<void()> onLost = {});
    static void unwatch(Display* display);

    // Qt's own connection, when Qt talks to the server through Xlib.
    void watchApplicationConnection();

    // The server is gone, as seen by a connection of ours or by Qt's.
    bool isLost() const;

    // What has to happen before the process ends once the server is gone,
    // also when Qt ends the process by itself. Runs at most once, on the
    // main thread. Set it as late as possible before the event loop runs,
    // and clear it once they were said, before what it uses is gone.
    void setLastWords(std::function<void()> lastWords);

Q_SIGNALS:
    // The server is gone. Emitted once, on the main thread.
    void lost();

private:
    X11ConnectionLoss() = default;
};

} // namespace quorvane

#pragma once

typedef struct _XDisplay Display;

namespace quorvane {

// Catches the X protocol errors of one connection raised by the requests
// made while the trap lives.
//
// Xlib's default error handler prints the error and exits the process, and
// on X11 plenty of errors are routine: a window that closes while we read
// its properties (BadWindow), a key another program has grabbed
// (BadAccess). The first trap installs one process-wide handler that hands
// each error to the innermost live trap of its connection, by request
// serial; errors that no trap claims are counted and otherwise ignored.
//
//     X11ErrorTrap trap(display);
//     XGetWindowProperty(display, window, ...);
//     if (trap.sync() == BadWindow) ...
//
// Traps of different connections may live on different threads. The
// handler never calls back into Xlib. Destroying a trap does not wait for
// the server: errors of its requests that arrive later are strays.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has processed every request made so far
    // (XSync) and returns the code of the first error caught, 0 for none.
    int sync();

    // The first error code caught so far, without a round trip. Errors of
    // requests that had no reply yet may still be on their way.
    int errorCode() const;
    // Major opcode of the request that failed first (0 for none).
    int requestCode() const;
    bool hasError() const { return errorCode() != 0; }

    // Installs the process-wide handler; traps do it themselves. Call it
    // once early for connections used without a trap, so that a stray
    // error never ends the process.
    static void installHandler();

    // Errors that arrived while no trap of their connection covered them.
    static unsigned long untrappedErrorCount();

    struct Record; // opaque; shared with the process-wide handler

private:
    Record* m_record;
};

} // namespace quorvane

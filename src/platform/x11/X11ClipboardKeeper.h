#pragma once

#include <QList>
#include <QTimer>

#include <functional>

typedef union _XEvent XEvent;

namespace quorvane {

class X11Connection;

// Acts as the session's clipboard manager: owns CLIPBOARD_MANAGER, unless
// another client already does, and answers SAVE_TARGETS, the request an
// exiting program makes so that its clipboard outlives it.
//
// Every request is answered: an exiting Qt program waits five seconds for
// a manager that stays silent. The save handler may take its time (a read
// of the exiting owner still in progress), but after `replyDeadline` the
// reply goes out regardless.
class X11ClipboardKeeper {
public:
    // Keeps the contents, then calls `reply` (at once or later).
    using SaveHandler = std::function<void(std::function<void()> reply)>;

    X11ClipboardKeeper(X11Connection& connection, unsigned long window, int xfixesEventBase);
    ~X11ClipboardKeeper();

    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    void setReplyDeadline(int ms) { m_replyDeadlineMs = ms; }

    // Takes CLIPBOARD_MANAGER when nobody holds it, and takes it later
    // whenever its holder lets go.
    void enable();
    // Lets go of CLIPBOARD_MANAGER and answers what is still pending.
    void disable();
    bool isManager() const { return m_manager; }

    bool handleEvent(XEvent* event);

private:
    struct PendingReply {
        int id;
        unsigned long requestor;
        unsigned long selection;
        unsigned long property;
        unsigned long target;
        unsigned long time;
    };

    // Taken as of `asOf` (the server's time when its holder let go), so that
    // a manager that took it since keeps it; 0: as of now.
    bool tryAcquire(unsigned long asOf = 0);
    unsigned long serverTime();
    void answer(const PendingReply& request, bool accepted);
    void sendReply(int id);
    void answerAllPending();

    X11Connection& m_connection;
    unsigned long m_window;
    int m_xfixesEventBase;
    unsigned long m_managerAtom;
    unsigned long m_saveTargetsAtom;
    unsigned long m_targetsAtom;
    unsigned long m_timestampAtom;
    unsigned long m_nullAtom;
    unsigned long m_timeProbeAtom;

    bool m_enabled = false;
    bool m_manager = false;
    unsigned long m_ownedSince = 0;
    SaveHandler m_saveHandler;
    int m_replyDeadlineMs = 3000;
    int m_nextId = 1;
    QList<PendingReply> m_pending;
    QTimer m_deadline;
};

} // namespace quorvane

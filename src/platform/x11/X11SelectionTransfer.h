#pragma once

#include <QByteArray>
#include <QTimer>

#include <functional>

typedef union _XEvent XEvent;

namespace quorvane {

class X11Connection;

// Fetches one target of a selection from its owner without blocking:
// XConvertSelection, then the owner's SelectionNotify, then the property,
// in chunks when the owner sends it incrementally (INCR).
//
// An owner that stops answering for longer than the time-out, or data
// larger than the size cap, ends the transfer as failed. A property that
// an abandoned request may still be written to is not used again until
// three other requests have gone by, so that a late answer cannot mix
// into a later transfer.
class X11SelectionTransfer {
public:
    struct Result {
        bool ok = false;
        QByteArray data;        // format 32 data holds native unsigned longs
        unsigned long type = 0; // the property type the owner chose
        int format = 0;
    };
    using Done = std::function<void(const Result&)>;

    X11SelectionTransfer(X11Connection& connection, unsigned long window, unsigned long selection);

    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Asks for `target` as of the owner's `time`. `done` is called exactly
    // once unless the transfer is aborted or restarted first; it may start
    // the next transfer.
    void start(unsigned long target, unsigned long time, Done done);
    void abort();
    bool isActive() const { return m_state != State::Idle; }

    // Returns true when the event belonged to this transfer.
    bool handleEvent(XEvent* event);

private:
    enum class State { Idle, Waiting, Incremental };

    // Reads the property (deleting it); false when it is gone or over the cap.
    bool takeProperty(QByteArray* chunk, unsigned long* type, int* format);
    void finish(bool ok);
    void retireProperty();

    X11Connection& m_connection;
    unsigned long m_window;
    unsigned long m_selection;
    unsigned long m_properties[4] = {};
    int m_propertyIndex = 0;
    unsigned long m_incrAtom = 0;
    int m_timeoutMs = 1500;
    qint64 m_maxBytes = qint64(256) << 20;

    State m_state = State::Idle;
    unsigned long m_target = 0;
    unsigned long m_requestTime = 0;
    Result m_result;
    Done m_done;
    QTimer m_timer;
};

} // namespace quorvane

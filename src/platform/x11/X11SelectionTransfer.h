#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTimer>
#include <QtGlobal>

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
//
// The data is read a bounded piece at a time, one piece per turn of the
// event loop, so that a copy of many megabytes never holds the loop for
// longer than one piece takes; the events that announce data only ask for
// the next piece.
class X11SelectionTransfer {
public:
    struct Result {
        bool ok = false;
        // The data as it came, in pieces: joined where a few megabytes of
        // fresh memory cost the event loop nothing. Format 32 data holds
        // native unsigned longs.
        QByteArrayList pieces;
        unsigned long type = 0; // the property type the owner chose
        int format = 0;

        QByteArray joined() const { return pieces.join(); }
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

    // The most one turn of the event loop reads.
    static constexpr qint64 pieceBytes = qint64(256) << 10;

private:
    enum class State {
        Idle,
        Waiting,     // for the owner's SelectionNotify
        Reading,     // the property, a piece per turn
        Incremental, // for the owner's next chunk
    };

    // Reads the property from the next turn on, a piece each turn.
    void readProperty();
    void readPiece();
    // The property as a whole has been read, and deleted, which asks an
    // incremental owner for its next chunk.
    void propertyRead(unsigned long type);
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
    bool m_incremental = false;   // chunks follow the first reply
    qint64 m_bytes = 0;           // of the data so far
    QByteArray m_incrValue;       // the first reply's, when it announces chunks
    long m_valueOffset = 0;       // of the property being read, in 32-bit units as the server counts
    qint64 m_valueBytes = 0;      // of the property being read
    unsigned long m_target = 0;
    unsigned long m_requestTime = 0;
    Result m_result;
    Done m_done;
    QTimer m_timer;
    QTimer m_nextPiece;
};

} // namespace quorvane

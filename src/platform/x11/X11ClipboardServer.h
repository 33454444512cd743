#pragma once

#include "platform/ClipboardServer.h"

#include <QByteArray>

#include <memory>

namespace quorvane {

struct X11ClipboardServerOptions {
    // A program that takes no chunk of a large transfer for this long is
    // dropped; the transfer is not delivered.
    int transferTimeoutMs = 5000;
    // lendPrimary() waits this long at most for the user's own selection,
    // and takes no more than this many bytes of it: a selection that is
    // slow or huge is not worth holding a paste for.
    int primaryReadTimeoutMs = 300;
    qint64 primaryReadMaxBytes = qint64(4) << 20;
    // At shutdown, how long the session's clipboard manager is served
    // while it saves what we hold on the clipboard.
    int managerSaveTimeoutMs = 2000;
};

// The clipboard server of an X11 session: owns the selections on an X
// connection of its own and answers the programs that paste them on a
// thread of its own.
//
// The thread sleeps in poll() on the connection and an eventfd that the
// callers wake it with; it sets no time-out while no transfer is in
// progress. The connection is shared by the thread and the callers one at
// a time, under one lock; every signal is emitted by the thread, after it
// has let go of the lock, so a slot connected directly may call back.
//
// What it serves: TARGETS, TIMESTAMP, MULTIPLE, and every target of
// ClipboardTargets; data above the server's request size goes in chunks
// (INCR). `delivered` comes after an XSync, once the last byte (for a
// chunked transfer the closing empty chunk) is with the display server.
//
// When it is destroyed while it holds the clipboard and another program is
// the session's clipboard manager, it asks that manager to save the
// clipboard (SAVE_TARGETS) and serves it until it answers or the time-out
// passes; a manager in this process (ours) is not asked. Destroy it on
// another thread than its own, never from a slot run by it.
class X11ClipboardServer : public ClipboardServer {
    Q_OBJECT
public:
    // Connects to $DISPLAY (or `displayName`) and starts the thread. Off
    // X11, or without a display, it is unavailable and offers nothing.
    explicit X11ClipboardServer(const QByteArray& displayName = {}, QObject* parent = nullptr);
    explicit X11ClipboardServer(const X11ClipboardServerOptions& options, const QByteArray& displayName = {},
                                QObject* parent = nullptr);
    ~X11ClipboardServer() override;

    bool isAvailable() const override;
    quint64 offer(Selection selection, const PasteboardPayload& payload, quint64 asOf = 0) override;
    std::optional<Offer> current(Selection selection) const override;
    void withdraw(Selection selection, quint64 id) override;
    quint64 lendPrimary(const QString& text) override;
    void giveBackPrimary(quint64 id) override;

    // Chunked transfers still going on: finished, or dropped once their
    // program stopped taking chunks, they leave this count.
    int transfersInProgress() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvane

#pragma once

#include "platform/Pasteboard.h"

#include <memory>
#include <optional>

namespace quorvane {

struct X11PasteboardOptions {
    // Act as clipboard manager: keep the contents when their owner exits.
    // Off when the desktop runs a manager of its own (one that already
    // holds CLIPBOARD_MANAGER is never displaced either way).
    bool keepContents = true;
    // A target whose owner shows no progress for this long is left out.
    int targetTimeoutMs = 1500;
    // A target larger than this is left out.
    qint64 maxTargetBytes = qint64(256) << 20;
    // How long the server's lending of PRIMARY for a paste waits at most to
    // read the user's own selection first (for the clipboard server the
    // pasteboard makes itself).
    int primaryReadTimeoutMs = 300;
};

class ClipboardServer;

// The CLIPBOARD selection of the X11 session.
//
// Changes are watched and read on an X connection of our own, without
// blocking the GUI thread: XFixes reports each new owner, and only the
// targets capture needs are read. Writes and the contents kept when an
// owner exits go through the clipboard server, which serves them to other
// programs off the GUI thread (the paste line writes there directly, and
// lends PRIMARY there for a paste). The contents read at start are kept
// for the clipboard manager's sake but are not a change.
//
// Off X11 writes go to QClipboard, the clipboard Qt has there.
//
// changed() is emitted for changes made by other programs (and for the
// clipboard going empty), never for write(), whose caller already has the
// new count.
class X11Pasteboard : public Pasteboard {
    Q_OBJECT
public:
    // These make a clipboard server of their own.
    explicit X11Pasteboard(QObject* parent = nullptr);
    explicit X11Pasteboard(const X11PasteboardOptions& options, QObject* parent = nullptr);
    // Writes through `server`, which must outlive the pasteboard.
    explicit X11Pasteboard(ClipboardServer& server, const X11PasteboardOptions& options = {},
                           QObject* parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override;
    PasteboardContents contents() const override;
    // Asks the X server who owns the clipboard (one round trip).
    std::optional<PasteboardContents> currentContents() const override;
    qint64 write(const PasteboardPayload& payload) override;
    void setReadMarkedContents(bool read) override;
    bool isAvailable() const override;
    // XFixes reports every owner change while the clipboard is watched.
    bool reportsEveryChange() const override;
    ClipboardServer* server() override;

    // Process ID of the program that owned the clipboard at the last change
    // made by another program, when the X server can tell.
    std::optional<qint64> lastOwnerPid() const;
    // True while we act as the session's clipboard manager.
    bool isKeepingContents() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvane

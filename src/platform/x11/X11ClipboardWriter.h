#pragma once

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QTimer>

namespace quorvane {

class X11Connection;

// Puts contents on the clipboard (or on the PRIMARY selection) through
// QClipboard, which then serves them to other programs, and makes sure the
// X server really made us the owner.
//
// Qt claims the selection with the last server time its own connection
// has seen. Right after another program took the clipboard, Qt may not
// have seen that yet, and the server then ignores Qt's claim as older than
// the owner's. So the claim is checked on our own connection and repeated
// until Qt has caught up.
class X11ClipboardWriter {
public:
    // Without a connection (no X11) writes go to QClipboard unchecked.
    // `selectionAtom` names the selection that `mode` stands for.
    X11ClipboardWriter(X11Connection* connection, unsigned long selectionAtom,
                       QClipboard::Mode mode = QClipboard::Clipboard);

    // Claims the clipboard for `payload` (empty: clears it) now; true when
    // the claim held at once, else it is tried again shortly.
    bool write(const PasteboardPayload& payload);
    // Claims the clipboard for `payload` only while nobody owns it: to put
    // back what an owner that went away held, never over a newer owner.
    // First tried on the next turn of the event loop, by which time Qt has
    // usually seen the latest owner change.
    void restoreSoon(const PasteboardPayload& payload);
    // A newer owner came: stop trying.
    void cancel();
    bool isPending() const { return m_retry.isActive(); }

private:
    bool attempt();
    bool claimHeld();
    bool ownedByAnyone();

    X11Connection* m_connection;
    unsigned long m_selectionAtom;
    QClipboard::Mode m_mode;
    PasteboardPayload m_payload;
    bool m_onlyIfUnowned = false;
    int m_attemptsLeft = 0;
    QTimer m_retry;
};

} // namespace quorvane

#pragma once

#include "platform/Pasteboard.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

// Serves what we put on the clipboard (and, for one paste into a terminal,
// on the PRIMARY selection) to the programs that paste it, on a connection
// and a thread of its own: a paste of ours is answered however busy the
// main thread is, and we learn when a program has been sent, in full, a
// type of content we offer. That is the moment a paste has landed, and
// what the user typed after it may follow.
//
// Every function may be called from any thread and returns without waiting
// for the main thread. Signals are emitted on the server's own thread:
// connect them with a queued connection to reach another thread.
class ClipboardServer : public QObject {
    Q_OBJECT
public:
    enum class Selection { clipboard, primary };

    // What holds a selection for us.
    struct Offer {
        quint64 id = 0;
        PasteboardPayload payload;
    };

    using QObject::QObject;
    ~ClipboardServer() override = default;

    // False when there is no display to serve on.
    virtual bool isAvailable() const = 0;

    // Takes `selection` for `payload` now and serves it until another
    // program takes the selection, a newer offer replaces it or it is
    // withdrawn. Returns the offer's number (rising, never 0); 0 when the
    // selection could not be taken. An empty payload gives the selection
    // up, whoever holds it, and returns 0. With `asOf`, a time by the
    // display server's clock, the selection is taken as of then: a program
    // that took it later keeps it (and 0 is returned).
    virtual quint64 offer(Selection selection, const PasteboardPayload& payload, quint64 asOf = 0) = 0;

    // The offer that holds `selection` now; none while another program
    // holds it, or nobody does.
    virtual std::optional<Offer> current(Selection selection) const = 0;

    // Gives `selection` up, when offer `id` still holds it.
    virtual void withdraw(Selection selection, quint64 id) = 0;

    // Lends `text` as the PRIMARY selection for one paste (xterm and its kin
    // paste PRIMARY with Shift+Insert). What PRIMARY held before, the user's
    // own selection, is read first (within a short bound) so that
    // giveBackPrimary() can put it back. Returns the offer's number, 0 when
    // PRIMARY could not be taken.
    virtual quint64 lendPrimary(const QString& text) = 0;
    // Puts the user's own selection back as it was before the lend `id`
    // (we then hold PRIMARY with it; when there was none, PRIMARY is given
    // up), unless another program took PRIMARY since.
    virtual void giveBackPrimary(quint64 id) = 0;

Q_SIGNALS:
    // A program asked offer `offer` for `target` (an X target name such as
    // "TARGETS", "UTF8_STRING" or "text/html"), whether or not we have it;
    // for MULTIPLE, once for it and once for each target it names.
    void requested(quint64 offer, const QString& target);
    // A program was sent, in full, a type of content of offer `offer`
    // (never for TARGETS, TIMESTAMP, MULTIPLE itself or a type refused).
    // Emitted only once the display server has taken every byte of it, so
    // that whatever we send the program afterwards, on any connection,
    // reaches it after the content.
    void delivered(quint64 offer, const QString& target);
    // Offer `offer` no longer holds its selection: another program took it,
    // a newer offer replaced it, or it was withdrawn. A transfer of it still
    // going on is finished all the same, and told with `delivered`.
    void lost(quint64 offer);
};

} // namespace quorvane

/*
 * Puts a payload on an X11 selection through Qt's clipboard, then asks the X server who owns the
 * selection, since the set call itself reports no result. write() tries at once and restoreSoon()
 * on a later turn of the event loop; both leave further tries to one shared timer, so a newer
 * request replaces the pending one. Each try goes through attempt(), whose true means "stop
 * retrying", not always "payload placed".
 */
#include "platform/x11/X11ClipboardWriter.h"

#include "platform/PasteboardFormats.h"
#include "platform/x11/X11ClientPid.h"
#include "platform/x11/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <unistd.h>

#include <X11/Xlib.h>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(lcWriter, "quorvane.clipboard.writer")
constexpr int kRetryIntervalMs = 10;
// write() makes one try outside this count, so it gives up after 51 tries, about 500 ms;
// restoreSoon() makes 50 in all.
constexpr int kAttempts = 50;
} // namespace

X11ClipboardWriter::X11ClipboardWriter(X11Connection* connection, unsigned long selectionAtom, QClipboard::Mode mode)
    : m_connection(connection)
    , m_selectionAtom(selectionAtom)
    , m_mode(mode)
{
    m_retry.setInterval(kRetryIntervalMs);
    m_retry.callOnTimeout([this] {
        if (m_retry.interval() != kRetryIntervalMs)
            m_retry.setInterval(kRetryIntervalMs); // after a first try on the next turn
        // A successful try skips the decrement, so a count of 0 below can only mean that the last
        // try failed.
        if (attempt() || --m_attemptsLeft <= 0) {
            if (m_attemptsLeft <= 0)
                qCWarning(lcWriter) << "could not take the clipboard: another program holds it";
            m_retry.stop();
        }
    });
}

bool X11ClipboardWriter::write(const PasteboardPayload& payload)
{
    m_retry.stop();
    // A restoreSoon() that has not fired yet leaves the interval at 0, which would make the first
    // retry immediate.
    m_retry.setInterval(kRetryIntervalMs);
    m_payload = payload;
    m_onlyIfUnowned = false;
    m_attemptsLeft = kAttempts;
    if (attempt())
        return true;
    m_retry.start();
    return false;
}

void X11ClipboardWriter::restoreSoon(const PasteboardPayload& payload)
{
    m_payload = payload;
    m_onlyIfUnowned = true;
    m_attemptsLeft = kAttempts;
    m_retry.start(0);
}

void X11ClipboardWriter::cancel()
{
    m_retry.stop();
    m_payload = PasteboardPayload();
}

bool X11ClipboardWriter::attempt()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return true;
    if (m_onlyIfUnowned && ownedByAnyone())
        return true; // someone newer has it: nothing left to restore
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_payload.formats.isEmpty())
        clipboard->clear(m_mode);
    else
        clipboard->setMimeData(PasteboardFormats::mimeDataFromPayload(m_payload), m_mode);
    return claimHeld();
}

bool X11ClipboardWriter::ownedByAnyone()
{
    // With no connection the owner is unknown, so a restore goes ahead.
    if (!m_connection || !m_connection->isOpen())
        return false;
    const bool owned = XGetSelectionOwner(m_connection->display(), m_selectionAtom) != None;
    m_connection->drainSoon();
    return owned;
}

bool X11ClipboardWriter::claimHeld()
{
    // Nothing can be checked without a connection; true keeps the timer from retrying blindly.
    if (!m_connection || !m_connection->isOpen())
        return true;
    Display* dpy = m_connection->display();
    const Window owner = XGetSelectionOwner(dpy, m_selectionAtom);
    bool held = false;
    if (m_payload.formats.isEmpty()) {
        held = owner == None;
    } else if (owner != None) {
        const auto pid = clientPidOfWindow(dpy, owner);
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const bool qtHolds =
            m_mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
        // The server's owner decides when its pid is known; Qt's own view is only the fallback.
        held = pid ? *pid == qint64(getpid()) : qtHolds;
    }
    m_connection->drainSoon();
    if (!held)
        qCDebug(lcWriter) << "claim not held yet; owner" << owner;
    return held;
}

} // namespace quorvane

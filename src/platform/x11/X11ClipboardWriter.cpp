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
constexpr int kAttempts = 50;
} // namespace

X11ClipboardWriter::X11ClipboardWriter(X11Connection* connection, unsigned long clipboardAtom)
    : m_connection(connection)
    , m_clipboardAtom(clipboardAtom)
{
    m_retry.setInterval(kRetryIntervalMs);
    m_retry.callOnTimeout([this] {
        if (m_retry.interval() != kRetryIntervalMs)
            m_retry.setInterval(kRetryIntervalMs); // after a first try on the next turn
        if (attempt() || --m_attemptsLeft <= 0) {
            if (m_attemptsLeft <= 0)
                qCWarning(lcWriter) << "could not take the clipboard: another program holds it";
            m_retry.stop();
        }
    });
}

void X11ClipboardWriter::write(const PasteboardPayload& payload)
{
    m_retry.stop();
    m_retry.setInterval(kRetryIntervalMs);
    m_payload = payload;
    m_onlyIfUnowned = false;
    m_attemptsLeft = kAttempts;
    if (!attempt())
        m_retry.start();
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
        clipboard->clear();
    else
        clipboard->setMimeData(PasteboardFormats::mimeDataFromPayload(m_payload));
    return claimHeld();
}

bool X11ClipboardWriter::ownedByAnyone()
{
    if (!m_connection || !m_connection->isOpen())
        return false;
    const bool owned = XGetSelectionOwner(m_connection->display(), m_clipboardAtom) != None;
    m_connection->drainSoon();
    return owned;
}

bool X11ClipboardWriter::claimHeld()
{
    if (!m_connection || !m_connection->isOpen())
        return true;
    Display* dpy = m_connection->display();
    const Window owner = XGetSelectionOwner(dpy, m_clipboardAtom);
    bool held = false;
    if (m_payload.formats.isEmpty()) {
        held = owner == None;
    } else if (owner != None) {
        const auto pid = clientPidOfWindow(dpy, owner);
        held = pid ? *pid == qint64(getpid()) : QGuiApplication::clipboard()->ownsClipboard();
    }
    m_connection->drainSoon();
    if (!held)
        qCDebug(lcWriter) << "claim not held yet; owner" << owner;
    return held;
}

} // namespace quorvane

/*
 * Keeps one slot of contents and one change count for both the program's own writes and the
 * simulated copies of others. write() also offers its payload to the in-memory server, and while
 * the server holds that offer currentContents() returns nothing. simulateCopy() takes the offer
 * away first, so the same call then returns the foreign copy.
 */
#include "platform/fake/FakePasteboard.h"

#include "platform/PasteboardFormats.h"

namespace quorvane {

FakePasteboard::FakePasteboard(QObject* parent)
    : Pasteboard(parent)
{
}

qint64 FakePasteboard::write(const PasteboardPayload& payload)
{
    m_contents = PasteboardFormats::contentsFromPayload(payload);
    m_lastWritten = payload;
    ++m_writeCount;
    m_server.offer(ClipboardServer::Selection::clipboard, payload);
    // The count after this write is returned: 1 for the first change.
    return ++m_changeCount;
}

void FakePasteboard::simulateCopy(const PasteboardContents& contents)
{
    m_server.takeSelection(); // another program holds the clipboard now
    // Origin is tested before markers, so a refused copy that is also marked keeps no types.
    if (contents.origin && !mayRead(*contents.origin)) {
        m_contents = PasteboardContents();
        m_contents.origin = contents.origin;
    } else if (!m_readMarked && PasteboardFormats::hasPrivacyMarker(contents.types)) {
        m_contents = PasteboardContents();
        m_contents.types = contents.types;
    } else {
        m_contents = contents;
    }
    ++m_changeCount;
    Q_EMIT changed();
}

void FakePasteboard::simulateUnreportedCopy(const PasteboardContents& contents)
{
    m_contents = contents;
    ++m_changeCount;
}

std::optional<PasteboardContents> FakePasteboard::currentContents() const
{
    // Our own contents are served, never read back.
    if (m_server.current(ClipboardServer::Selection::clipboard) || m_contents.isEmpty())
        return std::nullopt;
    return m_contents;
}

void FakePasteboard::simulateCleared()
{
    m_contents = PasteboardContents();
    ++m_changeCount;
    Q_EMIT changed();
}

} // namespace quorvane

#pragma once

#include "platform/Pasteboard.h"
#include "platform/PasteboardFormats.h"
#include "platform/x11/X11SelectionTransfer.h"

#include <QHash>

#include <functional>
#include <memory>
#include <utility>

template <typename T>
class QFutureWatcher;

namespace quorvane {

// Reads one change of a selection: its TARGETS, then only the targets
// capture needs, one after the other, into PasteboardContents.
//
// Privacy markers are seen in TARGETS before any data is read; the
// password-manager hint, whose meaning depends on its value, is read
// first. When marked contents are not to be read, a marked change ends
// with its types only. A target that fails (refused, too slow, too large)
// is left out and the read goes on with the next one; a TARGETS list far
// longer than any program offers is not read, and the change has no types.
// What was read is decoded on a worker thread (a copied text may run to
// many megabytes) and handed over on a later turn of the event loop.
class X11ClipboardReader {
public:
    struct Read {
        PasteboardContents contents;
        // The same, as the formats to serve should we keep it.
        PasteboardPayload payload;
    };
    using Done = std::function<void(const Read&)>;

    X11ClipboardReader(X11Connection& connection, unsigned long window, unsigned long selection);
    ~X11ClipboardReader();

    void setTimeout(int ms) { m_transfer.setTimeout(ms); }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Starts reading the selection as owned at `time`, dropping a read in
    // progress. `done` is called once, unless the read is aborted first.
    void start(unsigned long time, bool readMarked, Done done);
    void abort();
    // Applies to the read in progress too, as far as it has not got.
    void setReadMarked(bool read) { m_readMarked = read; }
    bool isReading() const { return m_done != nullptr; }

    bool handleEvent(XEvent* event) { return m_transfer.handleEvent(event); }

private:
    void onTargets(const X11SelectionTransfer::Result& result);
    void onHint(const X11SelectionTransfer::Result& result);
    void publishTypes(bool hintIsSecret);
    void readNext();
    void complete();
    QStringList atomNames(const QList<unsigned long>& atoms);

    X11Connection& m_connection;
    X11SelectionTransfer m_transfer;
    unsigned long m_targetsAtom;
    qint64 m_maxBytes = qint64(256) << 20;
    QHash<unsigned long, QString> m_nameCache;

    unsigned long m_time = 0;
    bool m_readMarked = true;
    QHash<QString, unsigned long> m_offered; // target name -> atom
    QStringList m_targetNames;
    QList<PasteboardFormats::PlannedRead> m_plan;
    int m_next = 0;
    PasteboardContents m_contents;
    QList<std::pair<PasteboardFormats::PlannedRead, QByteArrayList>> m_data; // as read, not yet decoded
    std::unique_ptr<QFutureWatcher<Read>> m_decoding;
    Done m_done;
};

} // namespace quorvane

#pragma once

#include "platform/Pasteboard.h"
#include "platform/PasteboardFormats.h"
#include "platform/x11/X11SelectionTransfer.h"

#include <QHash>

#include <functional>

namespace quorvane {

// Reads one change of a selection: its TARGETS, then only the targets
// capture needs, one after the other, into PasteboardContents.
//
// Privacy markers are seen in TARGETS before any data is read; the
// password-manager hint, whose meaning depends on its value, is read
// first. When marked contents are not to be read, a marked change ends
// with its types only. A target that fails (refused, too slow, too large)
// is left out and the read goes on with the next one.
class X11ClipboardReader {
public:
    using Done = std::function<void(const PasteboardContents&)>;

    X11ClipboardReader(X11Connection& connection, unsigned long window, unsigned long selection);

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
    Done m_done;
};

} // namespace quorvane

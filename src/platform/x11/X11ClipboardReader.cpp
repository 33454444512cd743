/*
 * Reads one selection change as a chain of callbacks on a single transfer. start() resets the
 * state of the read and asks for TARGETS; onTargets() and, if a hint is offered, onHint() lead to
 * publishTypes(), which fixes the plan. readNext() then fetches one planned target after the
 * other, and complete() hands the raw pieces to a worker thread and passes its result to m_done.
 * m_done is set for as long as a read is under way, the decoding included.
 */
#include "platform/x11/X11ClipboardReader.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane {

namespace {
// The hint's value is one word; anything longer is no hint.
constexpr qint64 kHintMaxBytes = 64;
// Programs offer a few dozen types. A longer TARGETS list is not read at
// all, so that what an owner lists costs us a bounded amount of work.
constexpr qint64 kMaxTargets = 1024;
// Names of atoms seen in TARGETS lists, kept for the next changes; an owner
// making up new ones at every change must not make the cache grow for good.
constexpr qsizetype kMaxCachedNames = 4096;
} // namespace

X11ClipboardReader::X11ClipboardReader(X11Connection& connection, unsigned long window, unsigned long selection)
    : m_connection(connection)
    , m_transfer(connection, window, selection)
    , m_targetsAtom(connection.internAtom("TARGETS"))
{
}

X11ClipboardReader::~X11ClipboardReader() = default;

void X11ClipboardReader::start(unsigned long time, bool readMarked, Done done)
{
    abort();
    m_time = time;
    m_readMarked = readMarked;
    m_contents = PasteboardContents();
    m_data.clear();
    m_offered.clear();
    m_targetNames.clear();
    m_plan.clear();
    m_next = 0;
    m_done = std::move(done);
    // Format 32 items are held as longs, so with 8-byte longs 1024 targets come to 8192 bytes.
    // onTargets() puts the normal limit back.
    m_transfer.setMaxBytes(kMaxTargets * qint64(sizeof(unsigned long)));
    m_transfer.start(m_targetsAtom, m_time, [this](const auto& r) { onTargets(r); });
}

void X11ClipboardReader::abort()
{
    m_transfer.abort();
    // A decoding still running finishes on its own; its result is dropped.
    m_decoding.reset();
    m_data.clear();
    m_done = nullptr;
}

// Keeps the order of `atoms` but leaves out those without a name, so the result can be shorter and
// must not be matched to them by index.
QStringList X11ClipboardReader::atomNames(const QList<unsigned long>& atoms)
{
    // Cleared before the new names go in, not after: onTargets() looks them up in the cache once
    // this returns. One list may thus carry the cache past its limit until the next call.
    if (m_nameCache.size() > kMaxCachedNames)
        m_nameCache.clear();
    QList<Atom> unknown;
    QSet<Atom> asked;
    for (unsigned long atom : atoms)
        if (atom != None && !m_nameCache.contains(atom) && !asked.contains(atom)) {
            asked.insert(atom);
            unknown.append(atom);
        }
    if (!unknown.isEmpty()) {
        std::vector<char*> names(unknown.size(), nullptr);
        X11ErrorTrap trap(m_connection.display()); // an owner may list atoms that do not exist
        XGetAtomNames(m_connection.display(), unknown.data(), int(unknown.size()), names.data());
        trap.sync();
        m_connection.drainSoon();
        for (qsizetype i = 0; i < unknown.size(); ++i) {
            if (names[i]) {
                m_nameCache.insert(unknown[i], QString::fromUtf8(names[i]));
                XFree(names[i]);
            }
        }
    }
    QStringList out;
    for (unsigned long atom : atoms)
        if (const auto it = m_nameCache.constFind(atom); it != m_nameCache.constEnd())
            out.append(*it);
    return out;
}

void X11ClipboardReader::onTargets(const X11SelectionTransfer::Result& result)
{
    m_transfer.setMaxBytes(m_maxBytes);
    QList<unsigned long> atoms;
    if (result.ok && result.format == 32) {
        const QByteArray data = result.joined();
        const auto* values = reinterpret_cast<const unsigned long*>(data.constData());
        for (qsizetype i = 0; i < data.size() / qsizetype(sizeof(unsigned long)); ++i)
            atoms.append(values[i]);
    }
    const QStringList names = atomNames(atoms);
    for (unsigned long atom : atoms)
        if (const QString name = m_nameCache.value(atom); !name.isEmpty())
            m_offered.insert(name, atom);
    m_targetNames = names;

    const QString hint = PasteboardFormats::passwordManagerHintType();
    if (m_offered.contains(hint)) {
        m_transfer.setMaxBytes(kHintMaxBytes);
        m_transfer.start(m_offered.value(hint), m_time, [this](const auto& r) { onHint(r); });
        return;
    }
    publishTypes(false);
}

void X11ClipboardReader::onHint(const X11SelectionTransfer::Result& result)
{
    m_transfer.setMaxBytes(m_maxBytes);
    publishTypes(result.ok && PasteboardFormats::isSecretHint(result.joined()));
}

void X11ClipboardReader::publishTypes(bool hintIsSecret)
{
    m_contents.types = PasteboardFormats::offeredTypes(m_targetNames, hintIsSecret);
    if (!m_readMarked && PasteboardFormats::hasPrivacyMarker(m_contents.types)) {
        complete();
        return;
    }
    m_plan = PasteboardFormats::readPlan(m_targetNames);
    m_next = 0;
    readNext();
}

void X11ClipboardReader::readNext()
{
    // Checked before each target, since setReadMarked(false) may come between two transfers. What
    // was read so far is then dropped and the types alone are kept.
    if (!m_readMarked && PasteboardFormats::hasPrivacyMarker(m_contents.types)) {
        const QStringList types = m_contents.types;
        m_contents = PasteboardContents();
        m_contents.types = types;
        m_data.clear();
        complete();
        return;
    }
    if (m_next >= m_plan.size()) {
        complete();
        return;
    }
    const auto& read = m_plan.at(m_next);
    m_transfer.start(m_offered.value(read.target), m_time, [this](const X11SelectionTransfer::Result& r) {
        // A failed target, or one whose format is not 8, adds nothing, but the plan still moves on
        // to the next.
        if (r.ok && r.format == 8)
            m_data.append({m_plan.at(m_next), r.pieces});
        ++m_next;
        readNext();
    });
}

void X11ClipboardReader::complete()
{
    m_decoding = std::make_unique<QFutureWatcher<Read>>();
    QFutureWatcher<Read>* watcher = m_decoding.get();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
        const Read read = watcher->result();
        // Both members are emptied before `done` is called, because it may call start() again,
        // which resets m_decoding and sets a new m_done.
        m_decoding.release()->deleteLater(); // it is still emitting
        Done done = std::exchange(m_done, nullptr);
        if (done)
            done(read);
    });
    // Set after the connection above, so that a decoding that ends at once is still noticed. The
    // worker gets its own contents and data and touches no member.
    watcher->setFuture(QtConcurrent::run([contents = m_contents, data = std::exchange(m_data, {})]() mutable {
        for (const auto& [read, pieces] : data)
            PasteboardFormats::storeRead(contents, read, pieces.join());
        return Read{contents, PasteboardFormats::payloadFromContents(contents)};
    }));
}

} // namespace quorvane

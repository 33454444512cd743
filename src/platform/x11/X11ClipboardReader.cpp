#include "platform/x11/X11ClipboardReader.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane {

namespace {
// The hint's value is one word; anything longer is no hint.
constexpr qint64 kHintMaxBytes = 64;
} // namespace

X11ClipboardReader::X11ClipboardReader(X11Connection& connection, unsigned long window, unsigned long selection)
    : m_connection(connection)
    , m_transfer(connection, window, selection)
    , m_targetsAtom(connection.internAtom("TARGETS"))
{
}

void X11ClipboardReader::start(unsigned long time, bool readMarked, Done done)
{
    abort();
    m_time = time;
    m_readMarked = readMarked;
    m_contents = PasteboardContents();
    m_offered.clear();
    m_targetNames.clear();
    m_plan.clear();
    m_next = 0;
    m_done = std::move(done);
    m_transfer.setMaxBytes(m_maxBytes);
    m_transfer.start(m_targetsAtom, m_time, [this](const auto& r) { onTargets(r); });
}

void X11ClipboardReader::abort()
{
    m_transfer.abort();
    m_done = nullptr;
}

QStringList X11ClipboardReader::atomNames(const QList<unsigned long>& atoms)
{
    QList<Atom> unknown;
    for (unsigned long atom : atoms)
        if (atom != None && !m_nameCache.contains(atom) && !unknown.contains(atom))
            unknown.append(atom);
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
    QList<unsigned long> atoms;
    if (result.ok && result.format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(result.data.constData());
        for (qsizetype i = 0; i < result.data.size() / qsizetype(sizeof(unsigned long)); ++i)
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
    publishTypes(result.ok && PasteboardFormats::isSecretHint(result.data));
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
    if (!m_readMarked && PasteboardFormats::hasPrivacyMarker(m_contents.types)) {
        const QStringList types = m_contents.types;
        m_contents = PasteboardContents();
        m_contents.types = types;
        complete();
        return;
    }
    if (m_next >= m_plan.size()) {
        complete();
        return;
    }
    const auto& read = m_plan.at(m_next);
    m_transfer.start(m_offered.value(read.target), m_time, [this](const X11SelectionTransfer::Result& r) {
        if (r.ok && r.format == 8)
            PasteboardFormats::storeRead(m_contents, m_plan.at(m_next), r.data);
        ++m_next;
        readNext();
    });
}

void X11ClipboardReader::complete()
{
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(m_contents);
}

} // namespace quorvane

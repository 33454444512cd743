/*
 * Plays a clipboard server in memory: a selection slot holds at most one offer, and the test acts
 * as the other programs that request, paste or take over. New holdings pass through take, which
 * logs the attempt, drops the former holder with a lost signal and installs the new one under a
 * rising id. Text that another program put in the primary selection is kept apart and read only
 * while no offer of ours is held there.
 */
#include "platform/fake/FakeClipboardServer.h"

#include "platform/ClipboardTargets.h"
#include "platform/PasteboardFormats.h"

namespace quorvane {

quint64 FakeClipboardServer::offer(Selection selection, const PasteboardPayload& payload, quint64 /*asOf*/)
{
    if (!m_available)
        return 0;
    // An empty payload clears the selection: it is logged with id 0, and the former offer is
    // reported lost.
    if (payload.formats.isEmpty()) {
        m_offers[slot(selection)].append(Offer{0, payload});
        drop(selection);
        if (selection == Selection::primary)
            m_foreignPrimary.reset();
        return 0;
    }
    return take(selection, payload);
}

quint64 FakeClipboardServer::take(Selection selection, const PasteboardPayload& payload)
{
    // While refusing, the attempt is logged with id 0 and the former offer is lost all the same,
    // leaving the slot empty.
    const quint64 id = m_refusing ? 0 : ++m_lastId;
    m_offers[slot(selection)].append(Offer{id, payload});
    drop(selection);
    if (id == 0)
        return 0;
    m_held[slot(selection)] = Held{Offer{id, payload}, false, std::nullopt};
    return id;
}

void FakeClipboardServer::drop(Selection selection)
{
    // The slot is emptied before lost is emitted, so a handler called directly already finds the
    // selection free.
    if (auto held = std::exchange(m_held[slot(selection)], std::nullopt))
        Q_EMIT lost(held->offer.id);
}

std::optional<ClipboardServer::Offer> FakeClipboardServer::current(Selection selection) const
{
    if (const auto& held = m_held[slot(selection)])
        return held->offer;
    return std::nullopt;
}

void FakeClipboardServer::withdraw(Selection selection, quint64 id)
{
    const auto& held = m_held[slot(selection)];
    if (held && held->offer.id == id)
        drop(selection);
}

quint64 FakeClipboardServer::lendPrimary(const QString& text)
{
    if (!m_available)
        return 0;
    const std::optional<QString> before = primaryText();
    const auto& held = m_held[slot(Selection::primary)];
    // A loan on top of a loan keeps the user's own text: with "A" selected, lending "B" and then
    // "C" still remembers "A", not "B".
    const std::optional<QString> userText = held && held->lent ? held->before : before;
    PasteboardPayload payload;
    payload.setPlainText(text);
    const quint64 id = take(Selection::primary, payload);
    if (id) {
        m_held[slot(Selection::primary)]->lent = true;
        m_held[slot(Selection::primary)]->before = userText && !userText->isEmpty() ? userText : std::nullopt;
        m_foreignPrimary.reset();
    }
    return id;
}

void FakeClipboardServer::giveBackPrimary(quint64 id)
{
    const auto& held = m_held[slot(Selection::primary)];
    // A stale id, from a loan already replaced or lost, must not touch whatever is held now.
    if (!held || held->offer.id != id || !held->lent)
        return;
    if (const std::optional<QString> before = held->before) {
        PasteboardPayload payload;
        payload.setPlainText(*before);
        // The text comes back as a fresh offer under a new id, even if another program owned it
        // before the loan.
        take(Selection::primary, payload);
    } else {
        drop(Selection::primary);
    }
}

std::optional<QByteArray> FakeClipboardServer::request(const QString& target, Selection selection)
{
    const auto& held = m_held[slot(selection)];
    if (!held)
        return std::nullopt;
    const quint64 id = held->offer.id;
    const ClipboardTargets targets(held->offer.payload);
    Q_EMIT requested(id, target);
    if (target == QLatin1String("TARGETS"))
        return (QStringList{QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("MULTIPLE")}
                + targets.names()).join(QLatin1Char('\n')).toUtf8();
    if (ClipboardTargets::isMetaTarget(target))
        return QByteArray();
    if (const auto reply = targets.reply(target))
        return reply->data;
    return std::nullopt;
}

bool FakeClipboardServer::deliver(const QString& target, Selection selection)
{
    const auto& held = m_held[slot(selection)];
    if (!held)
        return false;
    const quint64 id = held->offer.id;
    // Only content counts as delivered: a meta target still emits requested, but yields false
    // here.
    if (!request(target, selection) || ClipboardTargets::isMetaTarget(target))
        return false;
    Q_EMIT delivered(id, target);
    return true;
}

void FakeClipboardServer::takeSelection(Selection selection, const std::optional<QString>& text)
{
    drop(selection);
    if (selection == Selection::primary)
        m_foreignPrimary = text;
}

void FakeClipboardServer::setForeignPrimary(const std::optional<QString>& text)
{
    takeSelection(Selection::primary, text);
}

std::optional<QString> FakeClipboardServer::primaryText() const
{
    if (const auto& held = m_held[slot(Selection::primary)]) {
        const PasteboardPayload& payload = held->offer.payload;
        return payload.plainText ? payload.plainText : PasteboardFormats::contentsFromPayload(payload).text;
    }
    return m_foreignPrimary;
}

} // namespace quorvane

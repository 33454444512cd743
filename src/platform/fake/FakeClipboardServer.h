#pragma once

#include "platform/ClipboardServer.h"

#include <QList>

#include <optional>

namespace quorvane {

// An in-memory clipboard server for logic tests. Offers are recorded; a
// test plays the pasting program with request() and deliver(), another
// program taking a selection with takeSelection(), and the user's own
// PRIMARY selection with setForeignPrimary(). Every signal is emitted at
// once, on the test's thread, by the rules of the real server: what is
// offered and refused follows ClipboardTargets.
class FakeClipboardServer : public ClipboardServer {
    Q_OBJECT
public:
    using ClipboardServer::ClipboardServer;

    bool isAvailable() const override { return m_available; }
    quint64 offer(Selection selection, const PasteboardPayload& payload, quint64 asOf = 0) override;
    std::optional<Offer> current(Selection selection) const override;
    void withdraw(Selection selection, quint64 id) override;
    quint64 lendPrimary(const QString& text) override;
    void giveBackPrimary(quint64 id) override;

    // What the desktop does.
    void setAvailable(bool available) { m_available = available; }
    // Another program holds the selections for a later time than ours
    // could be: offers fail (return 0) while set.
    void setRefusingOffers(bool refusing) { m_refusing = refusing; }

    // A program asks what holds `selection` for `target`: requested, and
    // what it would be sent; none when refused or when nothing of ours
    // holds the selection (then nothing is emitted either).
    std::optional<QByteArray> request(const QString& target, Selection selection = Selection::clipboard);
    // A program asks for `target` and takes it whole: requested, then
    // delivered when it is a type of content offered. True when delivered.
    bool deliver(const QString& target, Selection selection = Selection::clipboard);
    // Another program takes `selection` (for PRIMARY: with `text` as the
    // user's selection): the offer holding it is lost.
    void takeSelection(Selection selection = Selection::clipboard, const std::optional<QString>& text = {});
    // Another program holds PRIMARY with `text` (none: nobody holds it).
    void setForeignPrimary(const std::optional<QString>& text);
    // The text PRIMARY holds now, ours or another program's.
    std::optional<QString> primaryText() const;

    // Every offer made, oldest first (empty payloads included, with id 0).
    QList<Offer> offers(Selection selection) const { return m_offers[slot(selection)]; }

private:
    struct Held {
        Offer offer;
        bool lent = false;
        std::optional<QString> before;
    };
    static int slot(Selection selection) { return selection == Selection::clipboard ? 0 : 1; }
    quint64 take(Selection selection, const PasteboardPayload& payload);
    void drop(Selection selection);

    bool m_available = true;
    bool m_refusing = false;
    quint64 m_lastId = 0;
    std::optional<Held> m_held[2];
    QList<Offer> m_offers[2];
    std::optional<QString> m_foreignPrimary;
};

} // namespace quorvane

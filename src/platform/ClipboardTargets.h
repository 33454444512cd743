#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The selection targets a payload is served as, and what a program that
// asks for one of them is sent.
//
// Each format of the payload is offered under its own MIME name, with its
// bytes as they are. Its plain text is offered as well under the names
// older programs ask for: UTF8_STRING and TEXT (both UTF-8), the MIME text
// types it lacks, and STRING, which is Latin-1 by definition, only when
// every character of the text fits Latin-1. Images are offered in the type
// they have and not converted: decoding a screenshot to convert it would
// cost more than a program that cannot read PNG is worth.
class ClipboardTargets {
public:
    // What a program asking for a target is sent: the bytes, and the type
    // the reply carries (the target's own name, or UTF8_STRING / STRING for
    // the text targets that name an encoding rather than a type).
    struct Reply {
        QString type;
        QByteArray data;
    };

    ClipboardTargets() = default;
    explicit ClipboardTargets(const PasteboardPayload& payload);

    // The content targets, in the order offered; never the meta-targets.
    QStringList names() const;
    bool offers(const QString& target) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The reply to `target`; none when it is not offered. A STRING reply is
    // converted now, so that offering a text of many megabytes costs no
    // conversion nobody asks for.
    std::optional<Reply> reply(const QString& target) const;

    // The targets a selection owner answers about itself: the list of
    // targets, the time it took the selection, and several at once.
    static bool isMetaTarget(const QString& target);
    // True when the UTF-8 text `utf8` is valid and every character fits
    // Latin-1.
    static bool fitsLatin1(const QByteArray& utf8);

private:
    struct Entry {
        QString name;
        QString type;
        QByteArray data;
        bool toLatin1 = false; // `data` is UTF-8, sent as Latin-1
    };
    void add(const QString& name, const QString& type, const QByteArray& data, bool toLatin1 = false);

    QList<Entry> m_entries;
};

} // namespace quorvane

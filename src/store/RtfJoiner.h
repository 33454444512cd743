#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// Builds the one RTF document offered when several texts are pasted
// together.
//
// Formatting is kept only where that is safe without a full RTF reader: a
// document's font, colour and style tables are referred to by number from
// its text, so bodies can share one document only when their tables are
// the same. Whenever that does not hold, the RTF is built from the plain
// texts, which is always correct.
class RtfJoiner {
public:
    // One document holding the items in order, with a paragraph break
    // between two items. `documents` and `plainTexts` run in parallel; an
    // item without RTF data has std::nullopt.
    static QByteArray join(const QList<std::optional<QByteArray>>& documents, const QStringList& plainTexts);

    // An RTF document of the texts: a paragraph break between two texts and
    // at every line break; \ { } escaped, characters beyond ASCII as \uN?.
    static QByteArray fromPlainTexts(const QStringList& texts);

    // A document split into its header (the opening brace, the leading
    // control words and the tables, with the metadata groups \info and
    // \*\generator left out) and its body (the rest, without the closing
    // brace). std::nullopt when the bytes are not one whole, balanced RTF
    // group.
    struct Parts {
        QByteArray header;
        QByteArray body;
    };
    static std::optional<Parts> split(const QByteArray& document);
};

} // namespace quorvane

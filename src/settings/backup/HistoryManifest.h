#pragma once

#include "store/PersistentClipboardItem.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <variant>

namespace quorvane {

// "history.json", the manifest inside a history backup. Every date in it,
// those of the items, pins and snippets included, is an internet date-time
// in UTC with whole seconds ("2025-03-01T09:30:00Z"), whatever form the
// store's own files use.
struct HistoryManifest {
    qint64 formatVersion = 1;
    QString exportedFrom;   // "Quorvane <version>"
    QDateTime exportedAt;
    QList<PersistentClipboardItem> items; // newest first
    QList<QuickPin> quickPins;
    QList<PinnedSnippet> snippets;        // absent on reading: none

    // Records of each list (items, pins, snippets) a manifest may hold: a
    // hundred times the longest history the settings offer (200 items),
    // room for pins and snippets kept over years. Each record costs
    // memory beyond its bytes, so a manifest of millions of tiny records
    // is refused before they are built.
    static constexpr qsizetype maxRecords = 20000;

    // Compact JSON, keys in the order above.
    QByteArray encode() const;
    // The manifest, or a plain description of what does not read. A
    // format version above the supported one still decodes: the reader
    // turns it away with its own error.
    // The bytes are let go of once parsed, so that they and the parsed
    // document are not held together with the records.
    static std::variant<HistoryManifest, QString> decode(QByteArray json);
};

} // namespace quorvane

#pragma once

#include "store/PersistentClipboardItem.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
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

    // On reading, the item records that were not kept (see Reader), by
    // id, in the order they were let go of; and how many the reader's
    // test found unusable.
    QList<QUuid> leftOutItemIds;
    qsizetype unusableItems = 0;
    // Records of any list left out, unread, for being longer than a record
    // may be (Reader::Limits::maxRecordBytes).
    qsizetype tooLargeRecords = 0;

    // Records of each list (items, pins, snippets) a manifest may hold: a
    // hundred times the longest history the settings offer (200 items),
    // room for pins and snippets kept over years. Each record costs
    // memory beyond its bytes, so a manifest of millions of tiny records
    // is refused before they are built.
    static constexpr qsizetype maxRecords = 20000;
    // The JSON text of one record: a copy is read up to 256 MiB a format,
    // so no record the program wrote holds a longer text.
    static constexpr qint64 maxRecordBytes = 256LL << 20;

    // Compact JSON, keys in the order above.
    QByteArray encode() const;
    // The manifest, or a plain description of what does not read. A
    // format version above the supported one still decodes: the reader
    // turns it away with its own error.
    static std::variant<HistoryManifest, QString> decode(const QByteArray& json);

    // Reads a manifest as its bytes come, one record at a time: a list
    // longer than `maxRecords` is refused at its first record too many,
    // before that record is even read, and no record is held as text
    // beyond its own parse. A record longer than `maxRecordBytes` is left
    // out as its bytes go by, never held whole, and counted.
    //
    // Of the item records, only the `keepItems` newest (by time, then by
    // their place in the list) are kept, among those the `usable` test
    // passes (all, without one) and counting each id once: a history
    // never holds more than its maximum, so older ones could never be
    // merged. The others leave only their ids.
    class Reader {
    public:
        using ItemTest = std::function<bool(const PersistentClipboardItem&)>;
        struct Limits {
            qsizetype keepItems = HistoryManifest::maxRecords;
            qsizetype maxRecords = HistoryManifest::maxRecords;
            qint64 maxRecordBytes = HistoryManifest::maxRecordBytes;
        };
        explicit Reader(qsizetype keepItems = maxRecords, ItemTest usable = {});
        Reader(const Limits& limits, ItemTest usable);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // The next bytes; false once the manifest is known not to read.
        bool feed(const char* data, qsizetype size);
        // The bytes are over.
        std::variant<HistoryManifest, QString> finish();

    private:
        struct State;
        std::unique_ptr<State> d;
    };
};

} // namespace quorvane

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "store/ItemText.h"

namespace quorvane {

struct ClipboardItem;

// Finds history items by their text without walking the whole list, which
// every copy would otherwise do twice: once for an earlier copy of the same
// text (duplicates) and once for its reuse counters.
//
// Texts are compared in their canonical form, so that canonically
// equivalent texts ("é" as one code point or as "e" and an accent) are the
// same text. The store keeps the index in step with its list: rebuilt when
// the list is replaced, updated when an item goes on top or leaves.
class HistoryIndex {
public:
    // What a text is filed and found under: its canonical form, its
    // suggestion key and their hashes. Worked out in one go, on any
    // thread, where the text may run to megabytes.
    struct TextKeys {
        ItemText canonical;
        qint32 keyFrom = 0; // the suggestion key: where it starts in `canonical`
        qint32 keyLength = 0;
        quint32 canonicalHash = 0;
        quint32 keyHash = 0;
    };
    static TextKeys keysOf(const ItemText& text);

    // The form in which texts are compared (Unicode NFC): of a text in
    // that form already (every Latin-1 one), the text itself, shared.
    static ItemText canonical(const ItemText& text);
    // The short hash under which the index files a text, the same for
    // both forms of an ItemText. Texts with equal hashes are told apart by
    // their characters on every lookup.
    static quint32 textHash(QStringView text);
    static quint32 textHash(QLatin1StringView text);
    static quint32 textHash(const ItemText& text);
    // The same for an id.
    static quint32 idHash(const QUuid& id);

    void rebuild(const QList<ClipboardItem>& items);
    // The same, taking the keys of the items `prepared` holds unchanged
    // from it rather than computing them again: a long history read off
    // the main thread is indexed there too.
    void rebuild(const QList<ClipboardItem>& items, const HistoryIndex& prepared);
    // `item` stands above every item indexed so far.
    void addOnTop(const ClipboardItem& item);
    // The same for a text item whose keys are known (keysOf its content).
    void addOnTop(const ClipboardItem& item, const TextKeys& keys);
    void remove(const QUuid& id);

    // The text and file items whose content is canonically equal to
    // `canonicalText` (images have no text).
    QList<QUuid> nonImagesWithContent(const ItemText& canonicalText) const;
    QList<QUuid> nonImagesWithContent(const TextKeys& keys) const;
    // The newest text item whose suggestion key is `key`.
    std::optional<QUuid> newestTextWithKey(const QString& key) const;
    std::optional<QUuid> newestTextWithKey(const TextKeys& keys) const;
    // The newest of those that `accept` takes; `keyHash`: textHash(key),
    // which a caller asking often keeps rather than reading the key again.
    std::optional<QUuid> newestTextWithKey(QAnyStringView key, quint32 keyHash,
                                           const std::function<bool(const QUuid&)>& accept) const;
    // The code units of suggestion keys compared by the lookups above so
    // far, on every thread: a long key read again shows here.
    static quint64 keyUnitsCompared();
    // The canonical form of an indexed text or file item's content; none
    // for an image or an item not indexed.
    std::optional<ItemText> canonicalOf(const QUuid& id) const;

    qsizetype size() const { return m_entries.size() - m_freeSlots.size(); }

private:
    // What the index knows of one item. A history holds tens of thousands:
    // the texts are the items' own (shared, not copied), the suggestion key
    // is a part of the canonical text, and the tables below file only
    // hashes and slot numbers, even for the ids.
    struct Entry {
        QUuid id;          // null in a slot left free
        // Text and file items only. Of a text in canonical form (most are),
        // the very text the item holds: then the entry still fits the item
        // as long as it holds the same text.
        ItemText canonical;
        // Higher: nearer the top. The kind shares its 8 bytes: an entry of
        // 56 bytes rather than 64, one per history item.
        qint64 rank : 62 = 0;
        bool isImage : 1 = false;
        bool isText : 1 = false;
        qint32 keyFrom = 0; // suggestion key, text items only: where it starts in `canonical`
        qint32 keyLength = 0;
        // Made once with the entry: a long text is not read again on the
        // main thread when its entry is reused, filed or taken out.
        quint32 contentHash = 0;
        quint32 keyHash = 0;
    };
    static_assert(sizeof(Entry) == sizeof(QUuid) + sizeof(ItemText) + 3 * sizeof(qint64), "the kind lies in rank's word");

    // Slots by a 32-bit hash of a text or an id; the caller tells apart
    // what shares a hash. One open table of slot numbers, 5 bytes a bucket
    // and at most four in five buckets full: the hashes are not held
    // twice, `hashOf(slot)` tells the hash a slot is filed under (its
    // entry's), so an entry must be in place while its slot is filed,
    // found or taken out. A byte of each slot's hash beside it spares a
    // lookup reading the entries it passes on its way.
    class SlotsByHash {
    public:
        template <typename HashOf>
        void insert(quint32 hash, quint32 slot, HashOf hashOf);
        template <typename HashOf>
        void remove(quint32 hash, quint32 slot, HashOf hashOf);
        template <typename HashOf, typename Visit>
        void forEach(quint32 hash, HashOf hashOf, Visit visit) const;
        // Room for `size` slots; on an empty table only.
        void reserve(qsizetype size);
        void clear();

    private:
        static constexpr quint32 noSlot = ~quint32(0);
        static qsizetype bucketsFor(qsizetype size);
        template <typename HashOf>
        void grow(HashOf hashOf);
        qsizetype mask() const { return m_buckets.size() - 1; }

        static quint8 tagOf(quint32 hash) { return quint8(hash >> 24); }

        QList<quint32> m_buckets; // a slot or noSlot; a power of two of them, or none
        QList<quint8> m_tags;     // by bucket: tagOf the hash its slot is filed under
        qsizetype m_size = 0;
    };

    // The hash each table files a slot under, read from its entry.
    auto idHashOf() const { return [this](quint32 slot) { return idHash(m_entries.at(slot).id); }; }
    auto contentHashOf() const { return [this](quint32 slot) { return m_entries.at(slot).contentHash; }; }
    auto keyHashOf() const { return [this](quint32 slot) { return m_entries.at(slot).keyHash; }; }

    static Entry entryFor(const ClipboardItem& item);
    // The slot of `id`, or -1.
    qsizetype slotOf(const QUuid& id) const;
    // The entry of `item` in `index`, when it still fits the item.
    static const Entry* reusable(const HistoryIndex& index, const ClipboardItem& item);
    void rebuild(const QList<ClipboardItem>& items, const HistoryIndex& known, const HistoryIndex& alsoKnown);
    void insert(Entry entry);
    QList<QUuid> nonImagesWithContent(const ItemText& canonicalText, quint32 hash) const;

    QList<Entry> m_entries;       // by slot
    QList<quint32> m_freeSlots;
    SlotsByHash m_byId;
    SlotsByHash m_byContent;
    SlotsByHash m_byKey;
    qint64 m_topRank = 0;
};

} // namespace quorvane

#include "store/HistoryIndex.h"

#include "store/ClipboardItem.h"
#include "store/PerceivedText.h"
#include "store/SnippetSuggestionEngine.h"

#include <atomic>

namespace quorvane {

namespace {

// The suggestion key of a canonical text: where it starts, how long it is.
std::pair<qint32, qint32> keyRangeOf(const ItemText& canonical)
{
    return canonical.visit([](auto whole) {
        const auto key = SnippetSuggestionEngine::keyPart(whole);
        return std::pair(qint32(key.data() - whole.data()), qint32(key.size()));
    });
}

QAnyStringView keyOf(const ItemText& canonical, qint32 from, qint32 length)
{
    return canonical.visit([&](auto whole) { return QAnyStringView(whole.sliced(from, length)); });
}

quint32 keyTextHash(const ItemText& canonical, qint32 from, qint32 length)
{
    return canonical.visit([&](auto whole) { return HistoryIndex::textHash(whole.sliced(from, length)); });
}

std::atomic<quint64> s_keyUnitsCompared{0};

quint32 narrowed(size_t wide)
{
    // Both halves of the wide hash count: a text's hash is one 32-bit word
    // in every table, where the wide one would take two.
    return quint32(wide) ^ quint32(quint64(wide) >> 32);
}

} // namespace

ItemText HistoryIndex::canonical(const ItemText& text)
{
    // Latin-1 holds no combining marks: such a text is in the form already.
    if (text.isLatin1())
        return text;
    return ItemText(PerceivedText::canonical(text.toString()));
}

HistoryIndex::TextKeys HistoryIndex::keysOf(const ItemText& text)
{
    TextKeys keys;
    keys.canonical = canonical(text);
    std::tie(keys.keyFrom, keys.keyLength) = keyRangeOf(keys.canonical);
    keys.canonicalHash = textHash(keys.canonical);
    keys.keyHash = keyTextHash(keys.canonical, keys.keyFrom, keys.keyLength);
    return keys;
}

quint32 HistoryIndex::textHash(QStringView text) { return narrowed(ItemText::hash(text, qGlobalQHashSeed())); }

quint32 HistoryIndex::textHash(QLatin1StringView text) { return narrowed(ItemText::hash(text, qGlobalQHashSeed())); }

quint32 HistoryIndex::textHash(const ItemText& text) { return narrowed(text.hash(qGlobalQHashSeed())); }

HistoryIndex::Entry HistoryIndex::entryFor(const ClipboardItem& item)
{
    Entry entry;
    entry.id = item.id;
    entry.isImage = item.isImage;
    entry.isText = item.isText();
    if (!item.isImage)
        entry.canonical = canonical(item.content);
    if (entry.isText) {
        std::tie(entry.keyFrom, entry.keyLength) = keyRangeOf(entry.canonical);
        entry.keyHash = keyTextHash(entry.canonical, entry.keyFrom, entry.keyLength);
    }
    if (!item.isImage)
        entry.contentHash = textHash(entry.canonical);
    return entry;
}

quint32 HistoryIndex::idHash(const QUuid& id)
{
    const size_t wide = qHash(id, qGlobalQHashSeed());
    return quint32(wide) ^ quint32(quint64(wide) >> 32);
}

qsizetype HistoryIndex::slotOf(const QUuid& id) const
{
    qsizetype found = -1;
    m_byId.forEach(idHash(id), idHashOf(), [&](quint32 slot) {
        if (m_entries.at(slot).id == id)
            found = slot;
    });
    return found;
}

const HistoryIndex::Entry* HistoryIndex::reusable(const HistoryIndex& index, const ClipboardItem& item)
{
    // A text equal to the canonical form its keys came from has the same
    // keys (an image's empty content is its own).
    const qsizetype slot = index.slotOf(item.id);
    if (slot < 0)
        return nullptr;
    const Entry& found = index.m_entries.at(slot);
    if (found.isText == item.isText() && found.isImage == item.isImage && found.canonical == item.content)
        return &found;
    return nullptr;
}

void HistoryIndex::insert(Entry entry)
{
    quint32 slot;
    if (!m_freeSlots.isEmpty()) {
        slot = m_freeSlots.takeLast();
    } else {
        slot = quint32(m_entries.size());
        m_entries.append(Entry());
    }
    // In place first: the tables read the hashes of what they file from
    // the entries.
    Entry& placed = m_entries[slot];
    placed = std::move(entry);
    if (!placed.isImage)
        m_byContent.insert(placed.contentHash, slot, contentHashOf());
    if (placed.isText)
        m_byKey.insert(placed.keyHash, slot, keyHashOf());
    m_byId.insert(idHash(placed.id), slot, idHashOf());
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items)
{
    const HistoryIndex previous = std::exchange(*this, {});
    rebuild(items, previous, {});
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items, const HistoryIndex& prepared)
{
    const HistoryIndex previous = std::exchange(*this, {});
    rebuild(items, previous, prepared);
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items, const HistoryIndex& known,
                           const HistoryIndex& alsoKnown)
{
    // Called on an empty index only.
    m_entries.reserve(items.size());
    m_byId.reserve(items.size());
    m_byContent.reserve(items.size());
    m_byKey.reserve(items.size());
    m_topRank = items.size();
    qint64 rank = items.size();
    for (const ClipboardItem& item : items) {
        const qint64 itemRank = rank--;
        // One id twice in a list keeps its upper place.
        if (slotOf(item.id) >= 0)
            continue;
        // The keys of a known item whose text is unchanged are reused: a
        // rebuild normalises and hashes only what is new.
        const Entry* reused = reusable(known, item);
        if (!reused)
            reused = reusable(alsoKnown, item);
        Entry entry = reused ? *reused : entryFor(item);
        entry.rank = itemRank;
        insert(std::move(entry));
    }
}

void HistoryIndex::addOnTop(const ClipboardItem& item)
{
    remove(item.id);
    Entry entry = entryFor(item);
    entry.rank = ++m_topRank;
    insert(std::move(entry));
}

void HistoryIndex::addOnTop(const ClipboardItem& item, const TextKeys& keys)
{
    remove(item.id);
    Entry entry;
    entry.id = item.id;
    entry.isText = true;
    entry.canonical = keys.canonical;
    entry.keyFrom = keys.keyFrom;
    entry.keyLength = keys.keyLength;
    entry.contentHash = keys.canonicalHash;
    entry.keyHash = keys.keyHash;
    entry.rank = ++m_topRank;
    insert(std::move(entry));
}

void HistoryIndex::remove(const QUuid& id)
{
    const qsizetype found = slotOf(id);
    if (found < 0)
        return;
    const quint32 slot = quint32(found);
    Entry& entry = m_entries[slot];
    m_byId.remove(idHash(id), slot, idHashOf());
    if (!entry.isImage)
        m_byContent.remove(entry.contentHash, slot, contentHashOf());
    if (entry.isText)
        m_byKey.remove(entry.keyHash, slot, keyHashOf());
    entry = Entry(); // lets go of the text
    if (slot + 1 == quint32(m_entries.size()))
        m_entries.removeLast();
    else
        m_freeSlots.append(slot);
}

QList<QUuid> HistoryIndex::nonImagesWithContent(const ItemText& canonicalText) const
{
    return nonImagesWithContent(canonicalText, textHash(canonicalText));
}

QList<QUuid> HistoryIndex::nonImagesWithContent(const TextKeys& keys) const
{
    return nonImagesWithContent(keys.canonical, keys.canonicalHash);
}

QList<QUuid> HistoryIndex::nonImagesWithContent(const ItemText& canonicalText, quint32 hash) const
{
    QList<QUuid> ids;
    m_byContent.forEach(hash, contentHashOf(), [&](quint32 slot) {
        const Entry& entry = m_entries.at(slot);
        if (entry.canonical == canonicalText)
            ids.append(entry.id);
    });
    return ids;
}

std::optional<QUuid> HistoryIndex::newestTextWithKey(const QString& key) const
{
    return newestTextWithKey(QStringView(key), textHash(QStringView(key)), {});
}

std::optional<QUuid> HistoryIndex::newestTextWithKey(const TextKeys& keys) const
{
    return newestTextWithKey(keyOf(keys.canonical, keys.keyFrom, keys.keyLength), keys.keyHash, {});
}

quint64 HistoryIndex::keyUnitsCompared() { return s_keyUnitsCompared.load(std::memory_order_relaxed); }

std::optional<ItemText> HistoryIndex::canonicalOf(const QUuid& id) const
{
    const qsizetype slot = slotOf(id);
    if (slot < 0 || m_entries.at(slot).isImage)
        return std::nullopt;
    return m_entries.at(slot).canonical;
}

std::optional<QUuid> HistoryIndex::newestTextWithKey(QAnyStringView key, quint32 keyHash,
                                                    const std::function<bool(const QUuid&)>& accept) const
{
    const Entry* newest = nullptr;
    m_byKey.forEach(keyHash, keyHashOf(), [&](quint32 slot) {
        const Entry& entry = m_entries.at(slot);
        // The key is read last, and only for an entry the caller takes: it
        // may be a whole long text, and the entries filed under its hash
        // are mostly that very text.
        if ((newest && entry.rank <= newest->rank) || (accept && !accept(entry.id)))
            return;
        s_keyUnitsCompared.fetch_add(quint64(key.size()), std::memory_order_relaxed);
        if (keyOf(entry.canonical, entry.keyFrom, entry.keyLength) == key)
            newest = &entry;
    });
    return newest ? std::optional<QUuid>(newest->id) : std::nullopt;
}

qsizetype HistoryIndex::SlotsByHash::bucketsFor(qsizetype size)
{
    // At most four in five buckets full: the runs a lookup walks stay short.
    qsizetype buckets = 16;
    while (size > buckets / 5 * 4)
        buckets *= 2;
    return buckets;
}

void HistoryIndex::SlotsByHash::reserve(qsizetype size)
{
    if (m_size == 0 && bucketsFor(size) > m_buckets.size()) {
        m_buckets = QList<quint32>(bucketsFor(size), noSlot);
        m_tags = QList<quint8>(m_buckets.size(), 0);
    }
}

template <typename HashOf>
void HistoryIndex::SlotsByHash::grow(HashOf hashOf)
{
    const QList<quint32> old = std::exchange(m_buckets, QList<quint32>(bucketsFor(m_size + 1), noSlot));
    m_tags = QList<quint8>(m_buckets.size(), 0);
    const qsizetype within = mask();
    for (const quint32 slot : old) {
        if (slot == noSlot)
            continue;
        const quint32 hash = hashOf(slot);
        qsizetype at = qsizetype(hash) & within;
        while (m_buckets.at(at) != noSlot)
            at = (at + 1) & within;
        m_buckets[at] = slot;
        m_tags[at] = tagOf(hash);
    }
}

template <typename HashOf>
void HistoryIndex::SlotsByHash::insert(quint32 hash, quint32 slot, HashOf hashOf)
{
    if (m_size + 1 > m_buckets.size() / 5 * 4)
        grow(hashOf);
    const qsizetype within = mask();
    qsizetype at = qsizetype(hash) & within;
    while (m_buckets.at(at) != noSlot)
        at = (at + 1) & within;
    m_buckets[at] = slot;
    m_tags[at] = tagOf(hash);
    ++m_size;
}

template <typename HashOf>
void HistoryIndex::SlotsByHash::remove(quint32 hash, quint32 slot, HashOf hashOf)
{
    if (m_buckets.isEmpty())
        return;
    const qsizetype within = mask();
    qsizetype hole = qsizetype(hash) & within;
    while (m_buckets.at(hole) != slot) {
        if (m_buckets.at(hole) == noSlot)
            return;
        hole = (hole + 1) & within;
    }
    // Later slots of the run move up into the hole when their own bucket
    // lies at or before it (cyclically), so that every slot stays
    // reachable from its bucket without a gap: no marks of removed slots
    // pile up in a table that lives as long as the program.
    for (qsizetype at = (hole + 1) & within; m_buckets.at(at) != noSlot; at = (at + 1) & within) {
        const qsizetype home = qsizetype(hashOf(m_buckets.at(at))) & within;
        if (((at - home) & within) >= ((at - hole) & within)) {
            m_buckets[hole] = m_buckets.at(at);
            m_tags[hole] = m_tags.at(at);
            hole = at;
        }
    }
    m_buckets[hole] = noSlot;
    --m_size;
}

template <typename HashOf, typename Visit>
void HistoryIndex::SlotsByHash::forEach(quint32 hash, HashOf hashOf, Visit visit) const
{
    if (m_buckets.isEmpty())
        return;
    const qsizetype within = mask();
    const quint32* buckets = m_buckets.constData();
    const quint8* tags = m_tags.constData();
    const quint8 tag = tagOf(hash);
    for (qsizetype at = qsizetype(hash) & within; buckets[at] != noSlot; at = (at + 1) & within) {
        if (tags[at] == tag && hashOf(buckets[at]) == hash)
            visit(buckets[at]);
    }
}

void HistoryIndex::SlotsByHash::clear()
{
    m_buckets.clear();
    m_tags.clear();
    m_size = 0;
}

} // namespace quorvane

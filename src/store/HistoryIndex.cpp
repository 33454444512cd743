#include "store/HistoryIndex.h"

#include "store/ClipboardItem.h"
#include "store/SnippetSuggestionEngine.h"

namespace quorvane {

namespace {

// Implicitly shared copies of one text compare without reading it.
bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

QString HistoryIndex::canonical(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

HistoryIndex::Entry HistoryIndex::entryFor(const ClipboardItem& item)
{
    Entry entry;
    entry.content = item.content;
    entry.isImage = item.isImage;
    entry.isText = item.isText();
    if (!item.isImage)
        entry.canonical = canonical(item.content);
    if (entry.isText)
        entry.key = SnippetSuggestionEngine::normalizedKey(item.content);
    return entry;
}

void HistoryIndex::insert(const QUuid& id, Entry entry)
{
    if (!entry.isImage)
        m_byContent.insert(entry.canonical, id);
    if (entry.isText)
        m_byKey.insert(entry.key, id);
    m_entries.insert(id, std::move(entry));
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items)
{
    const QHash<QUuid, Entry> previous = std::exchange(m_entries, {});
    rebuild(items, previous, {});
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items, const HistoryIndex& prepared)
{
    const QHash<QUuid, Entry> previous = std::exchange(m_entries, {});
    rebuild(items, previous, prepared.m_entries);
}

void HistoryIndex::rebuild(const QList<ClipboardItem>& items, const QHash<QUuid, Entry>& known,
                           const QHash<QUuid, Entry>& alsoKnown)
{
    m_byContent.clear();
    m_byKey.clear();
    m_entries.reserve(items.size());
    m_topRank = items.size();
    qint64 rank = items.size();
    // The keys of a known item whose text is unchanged are reused: a
    // rebuild normalises only what is new.
    const auto reusable = [](const QHash<QUuid, Entry>& entries, const ClipboardItem& item) -> const Entry* {
        const auto found = entries.constFind(item.id);
        if (found != entries.constEnd() && found->isText == item.isText() && found->isImage == item.isImage
            && sameText(found->content, item.content))
            return &*found;
        return nullptr;
    };
    for (const ClipboardItem& item : items) {
        const Entry* reused = reusable(known, item);
        if (!reused)
            reused = reusable(alsoKnown, item);
        Entry entry = reused ? *reused : entryFor(item);
        entry.rank = rank--;
        // One id twice in a list keeps its upper place.
        if (!m_entries.contains(item.id))
            insert(item.id, std::move(entry));
    }
}

void HistoryIndex::addOnTop(const ClipboardItem& item)
{
    remove(item.id);
    Entry entry = entryFor(item);
    entry.rank = ++m_topRank;
    insert(item.id, std::move(entry));
}

void HistoryIndex::remove(const QUuid& id)
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return;
    if (!it->isImage)
        m_byContent.remove(it->canonical, id);
    if (it->isText)
        m_byKey.remove(it->key, id);
    m_entries.erase(it);
}

QList<QUuid> HistoryIndex::nonImagesWithContent(const QString& canonicalText) const
{
    return m_byContent.values(canonicalText);
}

std::optional<QUuid> HistoryIndex::newestTextWithKey(const QString& key) const
{
    std::optional<QUuid> newest;
    qint64 best = 0;
    for (auto it = m_byKey.constFind(key); it != m_byKey.constEnd() && it.key() == key; ++it) {
        const qint64 rank = m_entries.constFind(it.value())->rank;
        if (!newest || rank > best) {
            newest = it.value();
            best = rank;
        }
    }
    return newest;
}

} // namespace quorvane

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
    m_byContent.reserve(items.size());
    m_byKey.reserve(items.size());
    m_topRank = items.size();
    qint64 rank = items.size();
    // The keys of a known item whose text is unchanged are reused: a
    // rebuild normalises only what is new. A text equal to the canonical
    // form its keys came from has the same keys (an image's empty content
    // is its own).
    const auto reusable = [](const QHash<QUuid, Entry>& entries, const ClipboardItem& item) -> const Entry* {
        const auto found = entries.constFind(item.id);
        if (found != entries.constEnd() && found->isText == item.isText() && found->isImage == item.isImage
            && sameText(found->canonical, item.content))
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

void HistoryIndex::IdsByText::insert(const QString& text, const QUuid& id)
{
    const auto first = m_first.constFind(text);
    if (first == m_first.cend())
        m_first.insert(text, id);
    else
        m_more.insert(text, id);
}

void HistoryIndex::IdsByText::remove(const QString& text, const QUuid& id)
{
    const auto first = m_first.find(text);
    if (first == m_first.end())
        return;
    if (first.value() != id) {
        m_more.remove(text, id);
        return;
    }
    const auto next = m_more.find(text);
    if (next == m_more.end()) {
        m_first.erase(first);
        return;
    }
    first.value() = next.value();
    m_more.erase(next);
}

QList<QUuid> HistoryIndex::IdsByText::values(const QString& text) const
{
    const auto first = m_first.constFind(text);
    if (first == m_first.cend())
        return {};
    QList<QUuid> ids{first.value()};
    if (m_more.contains(text))
        ids += m_more.values(text);
    return ids;
}

void HistoryIndex::IdsByText::clear()
{
    m_first.clear();
    m_more.clear();
}

std::optional<QUuid> HistoryIndex::newestTextWithKey(const QString& key) const
{
    std::optional<QUuid> newest;
    qint64 best = 0;
    for (const QUuid& id : m_byKey.values(key)) {
        const qint64 rank = m_entries.constFind(id)->rank;
        if (!newest || rank > best) {
            newest = id;
            best = rank;
        }
    }
    return newest;
}

} // namespace quorvane

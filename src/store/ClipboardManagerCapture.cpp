// The store's capture routing: how a copy, a tool's result or a merge joins
// the top of the history, and what makes it a repeat of the item there.
#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace quorvane {

const QList<ClipboardItem>& ClipboardManager::capturedHistory() const { return m_items; }

void ClipboardManager::replaceTop(const ClipboardItem& item)
{
    // What came after the copy (its window's title, the text around it)
    // changes the item in place: its text, and so the index, stay as they
    // are, and no copy of the history is made for one item.
    if (!m_items.isEmpty())
        modifyItem(m_items.first().id, [&item](ClipboardItem& top) { top = item; });
}

void ClipboardManager::insertAtTop(ClipboardItem item, const HistoryIndex::TextKeys* keys)
{
    const QString type = item.isFile ? QStringLiteral("file")
                       : item.isImage ? QStringLiteral("image")
                                      : QStringLiteral("text");
    DiagnosticLogger::shared().logClipboardCapture(type, item.sourceApp);
    putOnTop(std::move(item), keys);
    cutToMaximum();
    announceItemsChanged();
}

void ClipboardManager::putOnTop(ClipboardItem item, const HistoryIndex::TextKeys* keys)
{
    if (keys)
        m_index.addOnTop(item, *keys);
    else
        m_index.addOnTop(item);
    m_reused.update(item);
    m_items.prepend(std::move(item));
}

void ClipboardManager::cutToMaximum()
{
    const int max = qMax(1, m_settings.maxRemember);
    if (m_items.size() <= max)
        return;
    for (qsizetype i = max; i < m_items.size(); ++i) {
        m_index.remove(m_items.at(i).id);
        m_reused.remove(m_items.at(i).id);
    }
    m_items.resize(max);
}

void ClipboardManager::removeItems(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    const QSet<QUuid> gone(ids.cbegin(), ids.cend());
    m_items.removeIf([&](const ClipboardItem& item) { return gone.contains(item.id); });
    for (const QUuid& id : gone) {
        m_index.remove(id);
        m_reused.remove(id);
    }
}

bool ClipboardManager::isRepeatOfTop(const ClipboardItem& top, const ClipboardItem& item) const
{
    if (item.isFile)
        return top.isFile && top.fileURL() == item.fileURL();
    // The same size alone does not make the same picture: a second
    // screenshot of the same area is a new item.
    if (item.isImage)
        return top.isImage && top.imageSize() && item.imageSize() && *top.imageSize() == *item.imageSize()
            && !top.image.isNull() && top.image.pixelDigest() == item.image.pixelDigest();
    return false;
}

void ClipboardManager::insertCopiedFiles(const QList<ClipboardItem>& items)
{
    // Each file sees the history as the one before it left it, so that the
    // last file of the copy ends on top; the list changes, is saved and is
    // logged once for the whole copy.
    qsizetype added = 0;
    qsizetype pictures = 0;
    QString onlyType;
    std::optional<QString> source;
    for (const ClipboardItem& item : items) {
        if (!m_items.isEmpty() && isRepeatOfTop(m_items.first(), item))
            continue;
        ++added;
        pictures += item.isImage ? 1 : 0;
        onlyType = item.isImage ? QStringLiteral("image") : QStringLiteral("file");
        source = item.sourceApp;
        putOnTop(item);
    }
    if (added == 0)
        return;
    if (added == 1) {
        DiagnosticLogger::shared().logClipboardCapture(onlyType, source);
    } else {
        LogDetails details{{QStringLiteral("type"), QStringLiteral("file")},
                           {QStringLiteral("count"), QString::number(added)}};
        if (pictures > 0)
            details.insert(QStringLiteral("images"), QString::number(pictures));
        if (source)
            details.insert(QStringLiteral("source"), *source);
        DiagnosticLogger::shared().log(QStringLiteral("CLIPBOARD_CAPTURE"), details);
    }
    cutToMaximum();
    announceItemsChanged();
}

void ClipboardManager::insertImage(ClipboardItem item)
{
    if (!m_items.isEmpty() && isRepeatOfTop(m_items.first(), item))
        return;
    insertAtTop(std::move(item));
}

void ClipboardManager::insertText(ClipboardItem item, const HistoryIndex::TextKeys& keys)
{
    // Canonically equivalent texts are the same text; the item keeps the
    // text exactly as it was copied. The keys were worked out with the
    // item, off this thread: nothing here reads the whole of a long text
    // more than to compare it with one of the same length.
    if (!m_items.isEmpty()) {
        const ClipboardItem& top = m_items.first();
        const std::optional<ItemText> topCanonical = m_index.canonicalOf(top.id);
        if ((topCanonical ? *topCanonical : HistoryIndex::canonical(top.content)) == keys.canonical) {
            recordSuggestionUse(top.id, std::nullopt);
            return;
        }
    }

    // The history as it was before this insert.
    if (const auto earlierId = m_index.newestTextWithKey(keys)) {
        if (const ClipboardItem* earlier = itemById(*earlierId)) {
            item.suggestUseCount = earlier->suggestUseCount + 1;
            item.setSuggestFirstUseAt(earlier->suggestFirstUseAt().value_or(earlier->timestamp));
            item.setSuggestLastUseAt(m_services.clock->now());
        }
    }

    if (m_settings.removeDuplicates)
        removeItems(m_index.nonImagesWithContent(keys));
    const QUuid id = item.id;
    const bool uncategorized = !item.category;
    insertAtTop(std::move(item), &keys);
    if (uncategorized && m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled)
        Q_EMIT uncategorizedText(id);
}

const ClipboardItem* ClipboardManager::itemById(const QUuid& id) const
{
    for (const ClipboardItem& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

void ClipboardManager::insertToolResult(const ClipboardItem& item)
{
    insertToolResult(item, m_writer.payloadFor(item));
}

void ClipboardManager::insertToolResult(const ClipboardItem& item, const PasteboardPayload& payload)
{
    putOnTop(item);
    cutToMaximum();
    announceItemsChanged();
    writeOwn(payload);
}

std::optional<ClipboardItem> ClipboardManager::mergeItems(const QList<ClipboardItem>& items,
                                                         const QString& separator)
{
    QList<ClipboardItem> texts;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(texts),
                 [](const ClipboardItem& item) { return item.isText(); });
    if (texts.isEmpty())
        return std::nullopt;
    if (texts.size() == 1)
        return texts.first();
    // In the order they were copied, whatever order they were chosen in.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp < b.timestamp; });
    QStringList contents;
    for (const ClipboardItem& text : texts)
        contents.append(text.content.toString());
    ClipboardItem merged = ClipboardItem::makeText(contents.join(separator));
    merged.timestamp = m_services.clock->now();
    merged.sourceApp = QStringLiteral("Quorvane");
    merged.isMerged = true;
    merged.mergedCount = int(texts.size());
    merged.isCode = std::any_of(texts.cbegin(), texts.cend(), [](const ClipboardItem& t) { return t.isCode; });
    QMetaObject::invokeMethod(this, [this, merged] { insertAtTop(merged); }, Qt::QueuedConnection);
    return merged;
}

} // namespace quorvane

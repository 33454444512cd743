// The store's edits of the history: removals, the clears and their undo,
// labels, edited texts and fields changed in place.
#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QMetaObject>
#include <QSet>
#include <algorithm>

namespace quorvane {

namespace {

constexpr int customLabelLength = 80;

// A label as stored: on one line, trimmed, at most 80 characters; none
// when nothing is left.
std::optional<QString> cleanedLabel(const std::optional<QString>& label)
{
    if (!label)
        return std::nullopt;
    QString text = *label;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text = PerceivedText::left(text.trimmed(), customLabelLength);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

void ClipboardManager::remove(const ClipboardItem& item)
{
    const QUuid id = item.id;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            QList<ClipboardItem> kept;
            kept.reserve(m_items.size());
            for (const ClipboardItem& i : m_items)
                if (i.id != id)
                    kept.append(i);
            if (kept.size() != m_items.size())
                setItems(kept);
        },
        Qt::QueuedConnection);
}

void ClipboardManager::clearAll()
{
    completeHistoryLoad();
    // The wipe cannot be undone, so nothing of an earlier picker clear may
    // come back after it either.
    discardClearUndo();
    QMetaObject::invokeMethod(
        this,
        [this] {
            setItems({});
            setQuickPins({});
            saveQuickPins();
            saveHistoryIfEnabled();
        },
        Qt::QueuedConnection);
    startSessionTimer();
}

int ClipboardManager::clear(const QDateTime& since)
{
    completeHistoryLoad();
    QList<ClipboardItem> removed;
    QList<ClipboardItem> kept;
    for (const ClipboardItem& i : m_items)
        (i.timestamp >= since ? removed : kept).append(i);
    if (removed.isEmpty())
        return 0;
    // Stashed first: the pictures are set aside before any save can sweep them.
    const int held = stashForUndo(removed);
    setItems(kept);
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_RECENT"),
                                   {{QStringLiteral("count"), QString::number(removed.size())}});
    return held;
}

int ClipboardManager::clearAllFromPicker()
{
    completeHistoryLoad();
    if (m_items.isEmpty())
        return 0;
    const QList<ClipboardItem> removed = m_items;
    const int held = stashForUndo(removed);
    setItems({});
    saveHistoryIfEnabled();
    startSessionTimer();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_ALL_PICKER"),
                                   {{QStringLiteral("count"), QString::number(removed.size())}});
    return held;
}

int ClipboardManager::stashForUndo(const QList<ClipboardItem>& items)
{
    // The pictures stay on disk, out of the orphan sweep's way, rather than
    // coming back into memory for the undo window.
    m_disk->setAsideImages(items);
    return m_clearUndoStash.add(items);
}

void ClipboardManager::undoLastClear()
{
    const QList<ClipboardItem> restored = m_clearUndoStash.take();
    if (restored.isEmpty())
        return;
    m_disk->restoreImages(restored);
    QSet<QUuid> present;
    for (const ClipboardItem& i : m_items)
        present.insert(i.id);
    QList<ClipboardItem> list;
    list.reserve(restored.size() + m_items.size());
    for (const ClipboardItem& i : restored)
        if (!present.contains(i.id))
            list.append(i);
    list.append(m_items);
    // Stable: on equal time stamps the restored items stay first.
    std::stable_sort(list.begin(), list.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
    setItems(list);
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_UNDONE"));
}

void ClipboardManager::discardClearUndo() { m_clearUndoStash.discard(); }

void ClipboardManager::setCustomLabel(const QUuid& itemId, const std::optional<QString>& label,
                                      const std::optional<BoardAccentColor>& color)
{
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ClipboardItem& i) { return i.id == itemId; });
    if (it == m_items.cend())
        return;
    bool set = false;
    QString colorName;
    modifyItem(itemId, [&](ClipboardItem& item) {
        item.setCustomLabel(cleanedLabel(label));
        item.customLabelColor = item.customLabel() ? color : std::nullopt;
        set = item.customLabel().has_value();
        colorName = item.customLabelColor ? rawValue(*item.customLabelColor) : QStringLiteral("none");
    });
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("ITEM_LABEL_SET"),
                                   {{QStringLiteral("set"), set ? QStringLiteral("yes") : QStringLiteral("no")},
                                    {QStringLiteral("color"), colorName}});
}

void ClipboardManager::updateItemContent(const QUuid& id, const QString& newText)
{
    const QString trimmed = newText.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ClipboardItem& i) { return i.id == id; });
    // A Latin-1 text is in canonical form: it is the same text as the
    // canonical form of the new one exactly when it equals it.
    const ItemText canonicalNew = HistoryIndex::canonical(newText);
    const auto sameAsNew = [&](const ItemText& text) {
        return text.isLatin1() ? text == canonicalNew : PerceivedText::equal(text.toString(), newText);
    };
    if (it == m_items.cend() || it->isImage || it->isFile || sameAsNew(it->content))
        return;

    const qsizetype index = it - m_items.cbegin();
    ClipboardItem item = *it;
    item.content = newText;
    item.preview = ClipboardItem::textPreview(item.content);
    // The formatted flavours, translations and transforms described the
    // old text, and the reuse record counted copies of it.
    item.setRtfData(std::nullopt);
    item.setHtmlData(std::nullopt);
    item.setRichPreview(std::nullopt);
    item.setInlineCodeSegments(std::nullopt);
    item.setTranslation(std::nullopt);
    item.setTranslationTargetLanguage(std::nullopt);
    item.setTranslationSourceLanguage(std::nullopt);
    item.setTranslationError(std::nullopt);
    item.setTranslationStartedAt(std::nullopt);
    item.setTransformInFlightTitle(std::nullopt);
    item.setTransformError(std::nullopt);
    item.setTransformStartedAt(std::nullopt);
    item.isMerged = false;
    item.mergedCount = 0;
    item.suggestUseCount = 0;
    item.setSuggestFirstUseAt(std::nullopt);
    item.setSuggestLastUseAt(std::nullopt);
    redetectEditedText(item);

    QList<ClipboardItem> list;
    list.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (i == index) {
            list.append(item);
            continue;
        }
        const ClipboardItem& other = m_items[i];
        if (m_settings.removeDuplicates && other.isText() && sameAsNew(other.content))
            continue;
        list.append(other);
    }
    setItems(list);
    saveHistoryIfEnabled();
    if (!item.category && m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled)
        Q_EMIT uncategorizedText(id);
    DiagnosticLogger::shared().log(QStringLiteral("ITEM_EDITED"),
                                   {{QStringLiteral("len"), QString::number(PerceivedText::length(trimmed))}});
}

bool ClipboardManager::applyModelCategory(const QUuid& itemId, const QString& classifiedContent, ItemCategory category)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != itemId)
            continue;
        if (m_items[i].content != classifiedContent || m_items[i].category)
            return false;
        return modifyItem(itemId, [category](ClipboardItem& item) { item.category = category; });
    }
    return false;
}

bool ClipboardManager::modifyItem(const QUuid& itemId, const std::function<void(ClipboardItem&)>& change)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != itemId)
            continue;
        const ItemText before = m_items[i].content;
        change(m_items[i]);
        // The text is not this call's to change: the index depends on it.
        m_items[i].content = before;
        m_reused.update(m_items[i]);
        announceItemsChanged();
        return true;
    }
    return false;
}

void ClipboardManager::redetectEditedText(ClipboardItem& item) const
{
    // The code and Markdown verdicts and the category are judged afresh
    // from the new text; no clipboard types belong to an edit.
    ClipboardCapture::applyTextVerdicts(item, {});
    categorize(item);
}

} // namespace quorvane

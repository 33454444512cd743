// The store's pastes: the payload an item puts on the clipboard, the items
// refused for a missing file, and the reuse count behind snippet suggestions.
#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"
#include "store/SnippetSuggestionEngine.h"

#include <QMetaObject>

namespace quorvane {

// The payload is settled before anything is written, so a refused item returns false and leaves
// the clipboard as it was.
bool ClipboardManager::paste(const ClipboardItem& item)
{
    const std::optional<PasteboardPayload> payload = payloadToPaste(item);
    if (!payload)
        return false;
    writeOwn(*payload);
    return true;
}

std::optional<PasteboardPayload> ClipboardManager::payloadToPaste(const ClipboardItem& item)
{
    if (PasteboardWriter::lacksItsFile(item)) {
        refusePaste({item});
        return std::nullopt;
    }
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(item), 1);
    // The use is recorded through a queued call, so it runs from the event loop after the payload
    // has been returned. The id and content are copied for it, as the reference to the item may no
    // longer hold by then. An unset m_pasteQueueActive counts as no queue running.
    if (item.isText() && !(m_pasteQueueActive && m_pasteQueueActive())) {
        const QUuid id = item.id;
        const ItemText content = item.content;
        QMetaObject::invokeMethod(this, [this, id, content] { recordSuggestionUse(id, content.toString()); },
                                  Qt::QueuedConnection);
    }
    return m_writer.payloadFor(item);
}

void ClipboardManager::refusePaste(const QList<ClipboardItem>& missing)
{
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_SKIPPED"),
                                   {{QStringLiteral("reason"), QStringLiteral("file-missing")},
                                    {QStringLiteral("count"), QString::number(missing.size())}});
    Q_EMIT pasteRefused(missingFileNotice(missing));
}

// Names the item only when exactly one is missing; three give "Couldn't paste 3 items". A label of
// nothing but spaces counts as no label, and the preview stands in for it.
QString ClipboardManager::missingFileNotice(const QList<ClipboardItem>& missing)
{
    if (missing.size() != 1)
        return QStringLiteral("Couldn't paste %1 items \u2014 their files are missing").arg(missing.size());
    const ClipboardItem& item = missing.first();
    const QString name = item.customLabel().has_value() && !item.customLabel()->trimmed().isEmpty() ? *item.customLabel()
                                                                                                : item.preview.toString();
    return QStringLiteral("Couldn't paste \u201C") + name + QStringLiteral("\u201D \u2014 its file is missing");
}

// Splits the items in two, keeping their order, and refuses the missing ones with a single notice.
// With one of three files missing, the other two are still pasted. An empty input list is not a
// refusal: it goes on to the writer with a count of 0. No suggestion use is recorded on this path.
std::optional<PasteboardPayload> ClipboardManager::payloadToPasteMultiple(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> kept, missing;
    for (const ClipboardItem& item : items)
        (PasteboardWriter::lacksItsFile(item) ? missing : kept).append(item);
    if (!missing.isEmpty())
        refusePaste(missing);
    if (kept.isEmpty() && !missing.isEmpty())
        return std::nullopt;
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(kept), static_cast<int>(kept.size()));
    return m_writer.payloadFor(kept);
}

void ClipboardManager::recordSuggestionUse(const QUuid& itemId, const std::optional<QString>& contentFallback)
{
    // The item may have left the history since the call was queued. The newest text with the same
    // normalized key then takes the count; without one, nothing is recorded.
    const ClipboardItem* found = itemById(itemId);
    if (!found && contentFallback && !contentFallback->isEmpty()) {
        if (const auto id = m_index.newestTextWithKey(SnippetSuggestionEngine::normalizedKey(*contentFallback)))
            found = itemById(*id);
    }
    if (!found || !found->isText())
        return;
    // Changed in place: the text stays, so the index stays as it is.
    ClipboardItem& it = m_items[found - m_items.constData()];
    it.suggestUseCount += 1;
    // The first use is backdated to the item's own timestamp: one stamped 10:00 and first pasted
    // at 10:05 spans 10:00 to 10:05.
    if (!it.suggestFirstUseAt())
        it.setSuggestFirstUseAt(it.timestamp);
    it.setSuggestLastUseAt(m_services.clock->now());
    // Comes after the count and both times are set, so m_reused is handed the finished item.
    m_reused.update(it);
    announceItemsChanged();
}

bool ClipboardManager::isSuggestedSnippet(const ClipboardItem& item) const { return m_suggestions.isSuggested(item); }

bool ClipboardManager::isSuggestedContent(const QString& text) const { return m_suggestions.isSuggestedText(text); }

bool ClipboardManager::hasActiveSnippetSuggestion() const { return m_suggestions.anySuggested(); }

void ClipboardManager::dismissSuggestion(const QString& content)
{
    m_suggestions.dismiss(content);
    // Rows marked for this text lose their mark.
    Q_EMIT itemsChanged();
}

} // namespace quorvane

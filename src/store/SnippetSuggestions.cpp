#include "store/SnippetSuggestions.h"

#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"
#include "store/StoreSettings.h"

#include <algorithm>

namespace quorvane {

SnippetSuggestions::SnippetSuggestions(UserDefaults& defaults, const StoreSettings& settings,
                                       const HistoryIndex& history, const ReusedItems& reused,
                                       const QuickPinList& pins, const SnippetLibrary& snippets)
    : m_dismissed(defaults)
    , m_settings(settings)
    , m_history(history)
    , m_reused(reused)
    , m_pins(pins)
    , m_snippets(snippets)
{
}

SnippetSuggestions::Key& SnippetSuggestions::keyOf(const ItemText& text) const
{
    return m_keys.of(text, [](const QString& t) { return Key{SnippetSuggestionEngine::normalizedKey(t), {}}; });
}

SnippetSuggestions::Key& SnippetSuggestions::keyOf(const QString& text) const
{
    return m_keys.of(text, [](const QString& t) { return Key{SnippetSuggestionEngine::normalizedKey(t), {}}; });
}

bool SnippetSuggestions::isSuggested(const ClipboardItem& item) const
{
    if (!m_settings.suggestSnippets)
        return false;
    // The keys are worked out only when the rule reaches a scan that needs
    // them, and each text's only once.
    const QList<PinnedSnippet>& snippets = m_snippets.snippets();
    const QList<QuickPin>& pins = m_pins.pins();
    return SnippetSuggestionEngine::qualifies(
        item,
        [&] {
            const QString key = keyTextOf(item.content);
            return std::any_of(snippets.cbegin(), snippets.cend(),
                               [&](const PinnedSnippet& s) { return keyTextOf(s.content) == key; });
        },
        [&] {
            const QString key = keyTextOf(item.content);
            return std::any_of(pins.cbegin(), pins.cend(),
                               [&](const QuickPin& p) { return keyTextOf(p.content) == key; });
        },
        [&] {
            Key& key = keyOf(item.content);
            if (!key.digest)
                key.digest = SnippetSuggestionEngine::hashOfKey(key.key);
            return m_dismissed.contains(*key.digest);
        });
}

bool SnippetSuggestions::isSuggestedText(const QString& text) const
{
    if (!m_settings.suggestSnippets)
        return false;
    // Only the newest reused copy speaks for the text. Asked for every pin
    // row painted: the few history texts with its key are looked at, and
    // of them only those pasted again, not the whole history.
    Key& key = keyOf(text);
    if (!key.filedUnder)
        key.filedUnder = HistoryIndex::textHash(QStringView(key.key));
    const QHash<QUuid, ClipboardItem>& reused = m_reused.items();
    const std::optional<QUuid> newest = m_history.newestTextWithKey(
        key.key, *key.filedUnder, [&reused](const QUuid& id) { return reused.contains(id); });
    if (!newest)
        return false;
    return isSuggested(*reused.constFind(*newest));
}

bool SnippetSuggestions::anySuggested() const
{
    // Only texts pasted again can qualify, and the store keeps them apart:
    // the rest, nearly all of a long history, are not looked at.
    if (!m_settings.suggestSnippets)
        return false;
    const QHash<QUuid, ClipboardItem>& reused = m_reused.items();
    return std::any_of(reused.cbegin(), reused.cend(), [this](const ClipboardItem& item) { return isSuggested(item); });
}

void SnippetSuggestions::dismiss(const QString& content) { m_dismissed.dismiss(content); }

} // namespace quorvane

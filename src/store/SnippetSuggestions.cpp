#include "store/SnippetSuggestions.h"

#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"
#include "store/StoreSettings.h"

#include <algorithm>
#include <optional>

namespace quorvane {

SnippetSuggestions::SnippetSuggestions(UserDefaults& defaults, const StoreSettings& settings,
                                       const QList<ClipboardItem>& history, const QuickPinList& pins,
                                       const SnippetLibrary& snippets)
    : m_dismissed(defaults)
    , m_settings(settings)
    , m_history(history)
    , m_pins(pins)
    , m_snippets(snippets)
{
}

bool SnippetSuggestions::isSuggested(const ClipboardItem& item) const
{
    if (!m_settings.suggestSnippets)
        return false;
    // The key is computed only when the rule reaches a scan that needs it.
    std::optional<QString> key;
    auto itemKey = [&] {
        if (!key)
            key = SnippetSuggestionEngine::normalizedKey(item.content);
        return *key;
    };
    const QList<PinnedSnippet>& snippets = m_snippets.snippets();
    const QList<QuickPin>& pins = m_pins.pins();
    return SnippetSuggestionEngine::qualifies(
        item,
        [&] {
            return std::any_of(snippets.cbegin(), snippets.cend(), [&](const PinnedSnippet& s) {
                return SnippetSuggestionEngine::normalizedKey(s.content) == itemKey();
            });
        },
        [&] {
            return std::any_of(pins.cbegin(), pins.cend(), [&](const QuickPin& p) {
                return SnippetSuggestionEngine::normalizedKey(p.content) == itemKey();
            });
        },
        [&](const QString& hash) { return m_dismissed.contains(hash); });
}

bool SnippetSuggestions::isSuggestedText(const QString& text) const
{
    if (!m_settings.suggestSnippets)
        return false;
    const QString key = SnippetSuggestionEngine::normalizedKey(text);
    // Only the newest reused copy speaks for the text.
    for (const ClipboardItem& item : m_history)
        if (item.suggestUseCount > 0 && item.isText() && SnippetSuggestionEngine::normalizedKey(item.content) == key)
            return isSuggested(item);
    return false;
}

bool SnippetSuggestions::anySuggested() const
{
    return m_settings.suggestSnippets
        && std::any_of(m_history.cbegin(), m_history.cend(),
                       [this](const ClipboardItem& item) { return isSuggested(item); });
}

void SnippetSuggestions::dismiss(const QString& content) { m_dismissed.dismiss(content); }

} // namespace quorvane

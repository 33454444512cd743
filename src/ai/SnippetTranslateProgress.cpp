/*
 * Builds the progress text of one snippet, matching by id, so a running translation shows only on
 * the snippet it belongs to.
 */
#include "ai/SnippetTranslateProgress.h"

#include <QLocale>
#include <QStringList>

namespace quorvane {

std::optional<QString> snippetTranslateProgress(const PinnedSnippet& snippet,
                                                const std::optional<TranslatingSnippet>& translating)
{
    if (!translating || translating->id != snippet.id)
        return std::nullopt;
    return QStringLiteral("Translating to ") + languageDisplayName(translating->target) + QChar(0x2026);
}

} // namespace quorvane

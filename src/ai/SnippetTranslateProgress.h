#pragma once

#include "ai/LanguageNames.h"
#include "store/PinnedSnippet.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// The snippet whose translation is running, and the language code it is
// being translated into.
struct TranslatingSnippet {
    QUuid id;
    QString target;
};

// "Translating to French…" for the snippet being translated, else nothing.
std::optional<QString> snippetTranslateProgress(const PinnedSnippet& snippet,
                                                const std::optional<TranslatingSnippet>& translating);

} // namespace quorvane

#pragma once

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

// The English name of a language code, each word capitalised ("fr":
// "French"); the code in upper case when it names no language.
QString languageDisplayName(const QString& code);

// "Translating to French…" for the snippet being translated, else nothing.
std::optional<QString> snippetTranslateProgress(const PinnedSnippet& snippet,
                                                const std::optional<TranslatingSnippet>& translating);

} // namespace quorvane

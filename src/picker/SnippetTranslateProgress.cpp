/*
 * Turns language codes into readable names and builds the progress line for the one snippet being
 * translated.
 */
#include "picker/SnippetTranslateProgress.h"

#include <QLocale>
#include <QStringList>

namespace quorvane {

QString languageDisplayName(const QString& code)
{
    const QLocale::Language language = QLocale(code).language();
    // QLocale falls back to C for a code it does not know, so that result means "no name", and the
    // code itself is shown: "xx" becomes "XX".
    if (code.isEmpty() || language == QLocale::C || language == QLocale::AnyLanguage)
        return code.toUpper();
    QStringList words = QLocale::languageToString(language).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

std::optional<QString> snippetTranslateProgress(const PinnedSnippet& snippet,
                                                const std::optional<TranslatingSnippet>& translating)
{
    // Other rows get no line, even while a translation runs.
    if (!translating || translating->id != snippet.id)
        return std::nullopt;
    return QStringLiteral("Translating to ") + languageDisplayName(translating->target) + QChar(0x2026);
}

} // namespace quorvane

#include "ai/LanguageNames.h"

#include <QLocale>
#include <QStringList>

namespace quorvane {

QString languageDisplayName(const QString& code)
{
    const QLocale::Language language = QLocale(code).language();
    if (code.isEmpty() || language == QLocale::C || language == QLocale::AnyLanguage)
        return code.toUpper();
    QStringList words = QLocale::languageToString(language).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString languageBaseCode(const QString& code)
{
    const QStringList pieces = code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return code.toLower();
    return pieces.first().toLower();
}

} // namespace quorvane

/*
 * Turns language codes into text for people and into bare base codes. Two sources of names stand
 * side by side: Qt's locale data, which covers the languages Qt knows, and a fixed catalogue with
 * its own labels, searched by exact code. Both lookups fall back to the upper-cased code, so an
 * unknown language still shows something.
 */
#include "ai/LanguageNames.h"

#include <QLocale>
#include <QStringList>

namespace quorvane {

QString languageDisplayName(const QString& code)
{
    const QLocale::Language language = QLocale(code).language();
    // QLocale falls back to the C locale for a name it doesn't know, so C here marks an unknown
    // code.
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
    // Empty parts are skipped, so a leading "-" does no harm: "-PT-br" gives "PT" and "br", and
    // the result is "pt".
    const QStringList pieces = code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Reached for "" and "--"; first() must not be called on an empty list.
    if (pieces.isEmpty())
        return code.toLower();
    return pieces.first().toLower();
}

const QList<LanguageCatalogEntry>& translationLanguageCatalog()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<LanguageCatalogEntry> entries{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("sv"), QStringLiteral("Swedish (Svenska)")},
        {QStringLiteral("es"), QStringLiteral("Spanish (Espa\u00F1ol)")},
        {QStringLiteral("fr"), QStringLiteral("French (Fran\u00E7ais)")},
        {QStringLiteral("de"), QStringLiteral("German (Deutsch)")},
        {QStringLiteral("it"), QStringLiteral("Italian (Italiano)")},
        {QStringLiteral("pt-BR"), QStringLiteral("Portuguese (Portugu\u00EAs)")},
        {QStringLiteral("ja"), QStringLiteral("Japanese (\u65E5\u672C\u8A9E)")},
        {QStringLiteral("ko"), QStringLiteral("Korean (\uD55C\uAD6D\uC5B4)")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified, \u7B80\u4F53\u4E2D\u6587)")},
        {QStringLiteral("nl"), QStringLiteral("Dutch (Nederlands)")},
        {QStringLiteral("pl"), QStringLiteral("Polish (Polski)")},
        {QStringLiteral("ru"), QStringLiteral("Russian (\u0420\u0443\u0441\u0441\u043A\u0438\u0439)")},
        {QStringLiteral("ar"), QStringLiteral("Arabic (\u0627\u0644\u0639\u0631\u0628\u064A\u0629)")},
        {QStringLiteral("hi"), QStringLiteral("Hindi (\u0939\u093F\u0928\u094D\u0926\u0940)")},
    };
    return entries;
}

QString catalogLabel(const QString& code)
{
    // Case and region both count: "pt-br" and "pt" miss the "pt-BR" entry and come back as "PT-BR"
    // and "PT".
    for (const LanguageCatalogEntry& e : translationLanguageCatalog())
        if (e.code == code)
            return e.label;
    return code.toUpper();
}

} // namespace quorvane

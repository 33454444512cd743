#pragma once

#include <QList>
#include <QString>

namespace quorvane {

// The English name of a language code, each word capitalised ("fr":
// "French"); the code in upper case when it names no language.
QString languageDisplayName(const QString& code);

// The base of a language code: the part before its first "-", lower-cased
// ("pt-BR": "pt"); a code of nothing but "-" keeps its whole lower-cased self.
QString languageBaseCode(const QString& code);

// The fifteen languages offered as translation targets, in their order.
struct LanguageCatalogEntry {
    QString code;
    QString label;
};
const QList<LanguageCatalogEntry>& translationLanguageCatalog();
// The catalogue's label of a code (compared exactly), else the code upper-cased.
QString catalogLabel(const QString& code);

} // namespace quorvane

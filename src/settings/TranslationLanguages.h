#pragma once

#include "ai/LanguageNames.h"
#include "ai/Translator.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvane {

// The rules of the translation languages list: the catalogue offered,
// the labels, the counter and tip texts, and the edits of the user's list.
namespace TranslationLanguages {

using Status = Translator::LanguageDownloadStatus;

using CatalogEntry = LanguageCatalogEntry;
const QList<CatalogEntry>& catalog();

// The catalogue's label of a code (compared exactly), else the code upper-cased.
QString rowLabel(const QString& code);
QList<CatalogEntry> unaddedCatalog(const QStringList& list);
int readyCount(const QStringList& list, const QHash<QString, Status>& statuses);
QString countLabel(const QStringList& list, const QHash<QString, Status>& statuses);
QString bottomTip(bool available, const QString& unavailableText, const QStringList& list,
                  const QHash<QString, Status>& statuses);

// Appends the code unless it is empty or listed; true when the list changed.
bool add(QStringList& list, const QString& code);
// Removes every occurrence; true when the list changed.
bool remove(QStringList& list, const QString& code);
// Moves the first dropped code to stand right before `target`; false when
// the drop cannot be applied (nothing dropped, onto itself, unknown codes).
bool handleDrop(QStringList& list, const QStringList& dropped, const QString& target);

} // namespace TranslationLanguages

} // namespace quorvane

/*
 * Works out the texts for a list of language codes and edits that list in place, keeping no state
 * of its own. The caller passes the list and a map of statuses; the editing functions report by
 * their bool whether there is something to save. Both texts rest on readyCount, where a code
 * without a status counts as not installed.
 */
#include "settings/TranslationLanguages.h"

#include "ai/LanguageNames.h"

namespace quorvane {

namespace TranslationLanguages {

const QList<CatalogEntry>& catalog() { return translationLanguageCatalog(); }

QString rowLabel(const QString& code) { return catalogLabel(code); }

// Keeps the catalogue's order, so the first entry returned is the first catalogue language not yet
// listed.
QList<CatalogEntry> unaddedCatalog(const QStringList& list)
{
    QList<CatalogEntry> out;
    for (const CatalogEntry& e : catalog())
        if (!list.contains(e.code))
            out.append(e);
    return out;
}

int readyCount(const QStringList& list, const QHash<QString, Status>& statuses)
{
    int n = 0;
    for (const QString& code : list)
        n += statuses.value(code, Status::unknown) == Status::installed;
    return n;
}

QString countLabel(const QStringList& list, const QHash<QString, Status>& statuses)
{
    const int n = int(list.size());
    const int r = readyCount(list, statuses);
    // Has to come before the next test: with an empty list both counts are 0 and the label would
    // read "0 ready". Three languages with one installed give "1 of 3 installed".
    if (n == 0)
        return QStringLiteral("None added");
    if (r == n)
        return QString::number(n) + QStringLiteral(" ready");
    return QString::number(r) + QStringLiteral(" of ") + QString::number(n) + QStringLiteral(" installed");
}

QString bottomTip(bool available, const QString& unavailableText, const QStringList& list,
                  const QHash<QString, Status>& statuses)
{
    const int n = int(list.size());
    const int r = readyCount(list, statuses);
    if (!available)
        return unavailableText;
    if (n == 0)
        return QStringLiteral("Add at least one language above to start translating.");
    // A special case of the r < n test below, so it must stay ahead of it.
    if (n == 1 && r == 0)
        return QStringLiteral("Click \u201CHow to Install\u201D to see which package adds the language pair. "
                              "Quorvane notices it when you return.");
    if (r < n)
        return QStringLiteral("Click How to Install next to any language that isn\u2019t installed yet. Quorvane "
                              "notices new language pairs when you return.");
    return QStringLiteral("Translation runs offline on your computer. Removing a language here only hides it from "
                          "the right-click menu \u2014 its language pair stays installed.");
}

bool add(QStringList& list, const QString& code)
{
    if (code.isEmpty() || list.contains(code))
        return false;
    list.append(code);
    return true;
}

bool remove(QStringList& list, const QString& code) { return list.removeAll(code) > 0; }

bool handleDrop(QStringList& list, const QStringList& dropped, const QString& target)
{
    if (dropped.isEmpty())
        return false;
    const QString dragged = dropped.first();
    if (dragged == target)
        return false;
    const qsizetype from = list.indexOf(dragged);
    const qsizetype to = list.indexOf(target);
    if (from < 0 || to < 0)
        return false;
    list.removeAt(from);
    // Removing the dragged code shifts later ones down by one. In A, B, C, dropping A on C has
    // from 0 and to 2; after the removal C is at 1, so A goes in at 1: B, A, C. Dropping C on A
    // inserts at 0 unchanged.
    list.insert(from < to ? to - 1 : to, dragged);
    return true;
}

} // namespace TranslationLanguages

} // namespace quorvane

/*
 * Maps language codes to Apertium's vocabulary through two constant tables, one of languages and
 * one of Debian packages. Both pair lookups first turn source and target into three-letter names,
 * and give up if either is not in the table. One then picks a mode from the caller's list of
 * installed modes, which the parser at the end extracts from apertium's output; the other searches
 * the package table. Nothing here runs apertium or keeps state between calls.
 */
#include "ai/ApertiumPairs.h"

#include "ai/LanguageNames.h"

#include <QHash>
#include <QRegularExpression>

namespace quorvane {

namespace ApertiumPairs {

namespace {

struct Language {
    const char* code;  // our base code
    const char* three; // apertium's name
};

// The languages Debian's Apertium pairs know.
constexpr Language languages[] = {
    {"en", "eng"}, {"es", "spa"}, {"fr", "fra"}, {"ca", "cat"}, {"it", "ita"}, {"pt", "por"}, {"gl", "glg"},
    {"ro", "ron"}, {"oc", "oci"}, {"eu", "eus"}, {"eo", "epo"}, {"br", "bre"}, {"nl", "nld"}, {"af", "afr"},
    {"sv", "swe"}, {"da", "dan"}, {"nb", "nob"}, {"no", "nob"}, {"nn", "nno"}, {"is", "isl"}, {"ru", "rus"},
    {"uk", "ukr"}, {"be", "bel"}, {"mk", "mkd"}, {"bg", "bul"}, {"sh", "hbs"}, {"hr", "hbs"}, {"sr", "hbs"},
    {"bs", "hbs"}, {"sl", "slv"}, {"pl", "pol"}, {"hi", "hin"}, {"ur", "urd"}, {"id", "ind"}, {"ms", "zlm"},
    {"an", "arg"}, {"ast", "ast"}, {"sc", "srd"},
};

// Debian's pair packages, by the two languages they join (both ways).
struct Package {
    // Both sides must be spelled as in the three-letter column above, since packageFor compares
    // them with languageName's result; a row written with "en" would never match.
    const char* a;
    const char* b;
    const char* name;
};
constexpr Package packages[] = {
    {"eng", "spa", "apertium-eng-spa"}, {"eng", "cat", "apertium-eng-cat"}, {"eng", "glg", "apertium-en-gl"},
    {"eng", "epo", "apertium-eo-en"},   {"eng", "eus", "apertium-eu-en"},   {"eng", "isl", "apertium-isl-eng"},
    {"eng", "mkd", "apertium-mkd-eng"}, {"eng", "hbs", "apertium-hbs-eng"}, {"spa", "cat", "apertium-spa-cat"},
    {"spa", "ita", "apertium-spa-ita"}, {"spa", "por", "apertium-es-pt"},   {"spa", "ron", "apertium-es-ro"},
    {"spa", "glg", "apertium-es-gl"},   {"spa", "fra", "apertium-fr-es"},   {"spa", "oci", "apertium-oc-es"},
    {"spa", "eus", "apertium-eu-es"},   {"spa", "epo", "apertium-eo-es"},   {"spa", "arg", "apertium-spa-arg"},
    {"spa", "ast", "apertium-spa-ast"}, {"fra", "cat", "apertium-fra-cat"}, {"fra", "epo", "apertium-eo-fr"},
    {"fra", "bre", "apertium-br-fr"},   {"fra", "oci", "apertium-oci-fra"}, {"cat", "ita", "apertium-cat-ita"},
    {"cat", "por", "apertium-por-cat"}, {"cat", "oci", "apertium-oc-ca"},   {"cat", "epo", "apertium-eo-ca"},
    {"cat", "srd", "apertium-cat-srd"}, {"cat", "arg", "apertium-arg-cat"}, {"por", "glg", "apertium-pt-gl"},
    {"afr", "nld", "apertium-afr-nld"}, {"swe", "dan", "apertium-swe-dan"}, {"swe", "nob", "apertium-swe-nor"},
    {"swe", "isl", "apertium-isl-swe"}, {"dan", "nob", "apertium-dan-nor"}, {"nno", "nob", "apertium-nno-nob"},
    {"rus", "ukr", "apertium-rus-ukr"}, {"bel", "rus", "apertium-bel-rus"}, {"mkd", "bul", "apertium-mkd-bul"},
    {"hbs", "mkd", "apertium-hbs-mkd"}, {"hbs", "slv", "apertium-hbs-slv"}, {"urd", "hin", "apertium-urd-hin"},
    {"ind", "zlm", "apertium-ind-zlm"}, {"srd", "ita", "apertium-srd-ita"},
};

// Older packages name their modes with two-letter codes.
QString twoLetter(const QString& three)
{
    // The first row wins where several codes share a name, so row order matters: "nob" gives "nb",
    // not "no", and "hbs" gives "sh".
    for (const Language& l : languages)
        if (three == QLatin1String(l.three))
            return QString::fromLatin1(l.code);
    return {};
}

} // namespace

std::optional<QString> languageName(const QString& code)
{
    // The comparison below is exact and case-sensitive, so a regional code is found only through
    // its base code.
    const QString base = languageBaseCode(code);
    for (const Language& l : languages)
        if (base == QLatin1String(l.code))
            return QString::fromLatin1(l.three);
    return std::nullopt;
}

std::optional<QString> modeFor(const QString& source, const QString& target, const QStringList& installedModes)
{
    const std::optional<QString> a = languageName(source);
    const std::optional<QString> b = languageName(target);
    // Different codes can share one name: "hr" to "sr" is "hbs" on both sides, so there is nothing
    // to translate.
    if (!a || !b || *a == *b)
        return std::nullopt;
    // Direction counts here: "en" to "es" tries "eng-spa", then "en-es". A mode that mixes the two
    // styles is not tried.
    const QStringList candidates{*a + QLatin1Char('-') + *b, twoLetter(*a) + QLatin1Char('-') + twoLetter(*b)};
    for (const QString& mode : candidates)
        if (installedModes.contains(mode))
            return mode;
    return std::nullopt;
}

std::optional<QString> packageFor(const QString& source, const QString& target)
{
    const std::optional<QString> a = languageName(source);
    const std::optional<QString> b = languageName(target);
    if (!a || !b)
        return std::nullopt;
    // A package serves both directions, so "es" to "en" finds the "eng", "spa" row as well.
    for (const Package& p : packages)
        if ((*a == QLatin1String(p.a) && *b == QLatin1String(p.b)) || (*a == QLatin1String(p.b) && *b == QLatin1String(p.a)))
            return QString::fromLatin1(p.name);
    return std::nullopt;
}

QStringList parseModeList(const QByteArray& output)
{
    // Anchored at both ends, so blank lines and messages are dropped. An optional suffix such as
    // "_valencia" is accepted on either side, though modeFor never builds a name with one.
    static const QRegularExpression modeName(QStringLiteral("^[a-z]{2,3}(_[A-Za-z]+)?-[a-z]{2,3}(_[A-Za-z]+)?$"));
    QStringList modes;
    for (const QByteArray& line : output.split('\n')) {
        // Trimming must come before the match, because the indentation would fail the anchored
        // pattern.
        const QString name = QString::fromUtf8(line).trimmed();
        if (modeName.match(name).hasMatch())
            modes.append(name);
    }
    return modes;
}

} // namespace ApertiumPairs

} // namespace quorvane

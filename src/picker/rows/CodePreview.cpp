/*
 * Turns the start of a code text into runs of coloured text. build() cuts the text to what the
 * block can show and looks for it in one shared cache. On a miss every UTF-16 unit gets a colour
 * role: base first, then string literals, then comment lines, each pass overwriting the one
 * before. runsOf() joins equal neighbours into the runs that are returned and cached.
 */
#include "picker/rows/CodePreview.h"

#include "store/CodeDetector.h"
#include "store/PerceivedText.h"
#include "store/SyntaxHighlighter.h"
#include "store/TextLines.h"

#include <QCache>

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

// Entries are inserted at QCache's default cost of 1, so the limit counts previews, not bytes.
constexpr int cacheLimit = 200;
constexpr int shownLineLimit = 4;
constexpr int shownCharacterLimit = 1000;
// How far into a text shownPart() can read.
constexpr qsizetype shownPartReach = (shownCharacterLimit + 1) * PerceivedText::maxUnitsPerCharacter;

QCache<QString, StyledText>& cache()
{
    static QCache<QString, StyledText> previews(cacheLimit);
    return previews;
}

// Needs one role for each UTF-16 unit of the text. Both quotes of a pair are coloured along with
// what lies between them, and a delimiter right after a backslash does not close a pair.
void colourQuotedStretches(const QString& text, std::vector<ColorRole>& roles)
{
    for (const QChar delimiter : {QChar(QLatin1Char('"')), QChar(QLatin1Char('\''))}) {
        const bool staysOnLine = delimiter == QLatin1Char('\'');
        qsizetype open = text.indexOf(delimiter);
        while (open >= 0 && open + 1 < text.size()) {
            qsizetype close = -1;
            for (qsizetype i = open + 1; i < text.size(); ++i) {
                if (staysOnLine && TextLines::isLineBreak(text[i]))
                    break;
                if (text[i] == delimiter && text[i - 1] != QLatin1Char('\\')) {
                    close = i;
                    break;
                }
            }
            // An opener without a partner colours nothing, and the search resumes at the next
            // delimiter. In "don't", a line break and 'x', the apostrophe at 3 meets the break at
            // 5 and is given up; the one at 6 then pairs with 8.
            if (close < 0) {
                open = text.indexOf(delimiter, open + 1);
                continue;
            }
            std::fill(roles.begin() + open, roles.begin() + close + 1, ColorRole::codeAccent);
            open = text.indexOf(delimiter, close + 1);
        }
    }
}

StyledText runsOf(const QString& text, const std::vector<ColorRole>& roles)
{
    StyledText styled;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        // The index runs one past the end to flush the last run, so the size test must come before
        // roles[i] is read. Roles base, base, accent give a run of two units and a run of one; an
        // empty text gives none.
        if (i == text.size() || roles[i] != roles[start]) {
            styled.append({text.mid(start, i - start), FontRole::code, roles[start], {}});
            start = i;
        }
    }
    return styled;
}

} // namespace

QString CodePreview::shownPart(const QString& code)
{
    // Only the start that the shown characters can fill is looked at, so a
    // huge copied file costs what its preview shows.
    qsizetype end = std::min<qsizetype>(code.size(), shownPartReach);
    int breaks = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (!TextLines::isLineBreak(code[i]))
            continue;
        // A CR LF pair ends one line.
        if (code[i] == QLatin1Char('\n') && i > 0 && code[i - 1] == QLatin1Char('\r'))
            continue;
        // The cut falls before the fourth break: five lines a to e keep a to d, with no break at
        // the end. A CR LF pair was counted at its CR, so neither half of it stays.
        if (++breaks == shownLineLimit) {
            end = i;
            break;
        }
    }
    return PerceivedText::left(code.left(end), shownCharacterLimit);
}

bool CodePreview::isCommentLine(QStringView line)
{
    const QStringView trimmed = TextLines::trimmedSpacesAndTabs(line);
    if (trimmed.startsWith(QLatin1String("//")))
        return true;
    return trimmed.startsWith(QLatin1Char('#')) && !trimmed.startsWith(QLatin1String("#!"))
        && !trimmed.startsWith(QLatin1String("#include"));
}

CodePreview::Result CodePreview::build(const ItemText& code, const std::optional<QString>& language)
{
    // shownPart() looks no further than this reach, so the shortened copy leads to the same
    // preview and cache key as the full text.
    return build(code.left(shownPartReach).toString(), language);
}

CodePreview::Result CodePreview::build(const QString& code, const std::optional<QString>& language)
{
    const QString shown = shownPart(code);
    // The language is part of the key because it can change the colours of the same text. A
    // missing one is keyed as "?" even if detection finds one below, so a hit also saves the
    // detection.
    const QString key = language.value_or(QStringLiteral("?")) + QLatin1Char(':') + shown;
    if (const StyledText* cached = cache().object(key))
        return {*cached, true};

    std::vector<ColorRole> roles(size_t(shown.size()), ColorRole::codeBase);
    const std::optional<QString> effective = language ? language : CodeDetector::detectLanguage(shown, std::nullopt);
    // The quote scan runs only when no language was given and none was detected.
    if (effective) {
        const auto tokens = CodeDetector::syntaxHighlighter().highlight(shown, effective);
        if (!tokens)
            return {StyledText({{shown, FontRole::code, ColorRole::codeBase, {}}}), false};
        for (const SyntaxToken& token : *tokens)
            if (token.kind == SyntaxToken::Kind::string)
                std::fill(roles.begin() + token.start, roles.begin() + token.start + token.length,
                          ColorRole::codeAccent);
    } else {
        colourQuotedStretches(shown, roles);
    }

    qsizetype lineStart = 0;
    TextLines::forEachLine(shown, [&](QStringView line) {
        // Trimming serves the test alone; the fill takes in the line's indentation too.
        if (isCommentLine(line))
            std::fill(roles.begin() + lineStart, roles.begin() + lineStart + line.size(), ColorRole::codeComment);
        lineStart += line.size() + 1;
        return true;
    });

    StyledText styled = runsOf(shown, roles);
    // The cache owns this copy and deletes it on eviction or clearing, so callers get a value of
    // their own and never a pointer into the cache.
    cache().insert(key, new StyledText(styled));
    return {styled, true};
}

int CodePreview::cachedCount()
{
    return int(cache().count());
}

void CodePreview::clearCache()
{
    cache().clear();
}

} // namespace quorvane

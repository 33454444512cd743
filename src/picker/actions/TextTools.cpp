#include "picker/actions/TextTools.h"

#include "store/PerceivedText.h"
#include "store/TextDetector.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace quorvane::TextTools {

namespace {

QStringList dedupePreservingOrder(const QStringList& strings)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& s : strings)
        if (!seen.contains(s)) {
            seen.insert(s);
            kept.append(s);
        }
    return kept;
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// What separates the words the menu counts: the blanks and line breaks of
// ASCII (tab, line feed, vertical tab, form feed, carriage return, space).
bool isWordBreak(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

QString uppercased(const QString& text)
{
    return text.toUpper();
}

QString lowercased(const QString& text)
{
    return text.toLower();
}

QString titleCased(const QString& text)
{
    // Character by character, without a string made for each: a text of
    // megabytes is millions of characters.
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            // ASCII: its cases are its own.
            const char16_t u = c.unicode();
            if (isBlank(c)) {
                out += c;
                wordStart = true;
            } else if (wordStart) {
                out += QChar(u >= u'a' && u <= u'z' ? char16_t(u - 32) : u);
                wordStart = false;
            } else {
                out += QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
            }
            ++i;
            continue;
        }
        const char32_t cp = c.isHighSurrogate() && i + 1 < size ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        const qsizetype width = QChar::requiresSurrogates(cp) ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, width);
        if (isBlank(c)) {
            out += one;
            wordStart = true;
        } else if (wordStart) {
            // Title case where the character has one (ǆ gives ǅ), else the
            // full upper-case mapping with only its first letter kept large.
            const char32_t titled = QChar::toTitleCase(cp);
            if (titled != cp) {
                out += QString::fromUcs4(&titled, 1);
            } else {
                const QString upper = one.toString().toUpper();
                out += upper.left(1) + upper.mid(1).toLower();
            }
            wordStart = false;
        } else {
            out += one.toString().toLower();
        }
        i += width;
    }
    return out;
}

QString withoutLineBreaks(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("  +"));
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\n', u' ');
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

QString cleanedUpText(const QString& text)
{
    static const QRegularExpression innerRuns(QStringLiteral(R"((\S) {2,})"));
    static const QRegularExpression lineEnd(QStringLiteral(R"([ \t]+$)"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        line.replace(innerRuns, QStringLiteral("\\1 "));
        line.remove(lineEnd);
    }
    QString out = lines.join(u'\n');
    out.replace(blankLines, QStringLiteral("\n\n"));
    return out.trimmed();
}

QStringList extractedMatches(ExtractKind kind, const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList found;
    switch (kind) {
    case ExtractKind::links:
        found = TextDetector::links(text);
        // Mail links are addresses: they belong to the e-mail kind.
        found.removeIf([](const QString& s) { return s.startsWith(QStringLiteral("mailto:")); });
        break;
    case ExtractKind::emails:
        found = TextDetector::emails(text);
        break;
    case ExtractKind::phones:
        found = TextDetector::phones(text);
        break;
    case ExtractKind::dates:
        found = TextDetector::dates(text);
        break;
    }
    return dedupePreservingOrder(found);
}

namespace {

qsizetype wordsIn(QStringView text)
{
    // Counted in place: a long text is not split into a list of its words.
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = isWordBreak(c);
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

// A word starts in `text` after its first `read` units. Read until one
// does: at once in any text but a run of blanks or one endless word.
bool wordsGoOn(const QString& text, qsizetype read)
{
    bool afterBreak = read == 0 || isWordBreak(text.at(read - 1));
    for (qsizetype i = read; i < text.size(); ++i) {
        const bool blank = isWordBreak(text.at(i));
        if (!blank && afterBreak)
            return true;
        afterBreak = blank;
    }
    return false;
}

// A character starts in `text` after its first `read` units, rather than
// all the rest joining the last character read (as accents would). Only a
// few units on each side are looked at: no character of real text is
// longer, and a longer run of marks is taken for more.
bool charactersGoOn(const QString& text, qsizetype read)
{
    if (read >= text.size())
        return false;
    const qsizetype reach = PerceivedText::maxUnitsPerCharacter;
    const qsizetype from = std::max<qsizetype>(0, read - reach);
    const QStringView window = QStringView(text).sliced(from, std::min(text.size(), read + reach) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(read - from);
    if (finder.isAtBoundary())
        return true;
    const qsizetype next = finder.toNextBoundary();
    return next < window.size() || from + window.size() < text.size();
}

QString counted(qsizetype count, bool more, const char* one, const char* many)
{
    return QString::number(count) + (more ? QStringLiteral("+ ") : QStringLiteral(" "))
           + QLatin1String(count == 1 && !more ? one : many);
}

} // namespace

QString countTitle(const QString& text, qsizetype read)
{
    read = std::clamp<qsizetype>(read, 0, text.size());
    const QString start = read == text.size() ? text : text.first(read);
    return counted(wordsIn(start), wordsGoOn(text, read), "word", "words") + QStringLiteral(" \u00B7 ")
           + counted(PerceivedText::length(start), charactersGoOn(text, read), "char", "chars");
}

QList<ExtractKind> extractKinds()
{
    return {ExtractKind::links, ExtractKind::emails, ExtractKind::phones, ExtractKind::dates};
}

QString rawValue(ExtractKind kind)
{
    switch (kind) {
    case ExtractKind::links:
        return QStringLiteral("links");
    case ExtractKind::emails:
        return QStringLiteral("emails");
    case ExtractKind::phones:
        return QStringLiteral("phones");
    case ExtractKind::dates:
        return QStringLiteral("dates");
    }
    return {};
}

std::optional<ExtractKind> extractKindFromRaw(const QString& raw)
{
    for (const ExtractKind kind : extractKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString title(ExtractKind kind)
{
    switch (kind) {
    case ExtractKind::links:
        return QStringLiteral("Links");
    case ExtractKind::emails:
        return QStringLiteral("Emails");
    case ExtractKind::phones:
        return QStringLiteral("Phone Numbers");
    case ExtractKind::dates:
        return QStringLiteral("Dates");
    }
    return {};
}

QString symbol(ExtractKind kind)
{
    switch (kind) {
    case ExtractKind::links:
        return QStringLiteral("link");
    case ExtractKind::emails:
        return QStringLiteral("envelope");
    case ExtractKind::phones:
        return QStringLiteral("phone");
    case ExtractKind::dates:
        return QStringLiteral("calendar");
    }
    return {};
}

} // namespace quorvane::TextTools

#include "picker/actions/TextTools.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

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

QStringList allMatches(const QRegularExpression& re, const QString& text)
{
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    return found;
}

// Punctuation that ends a sentence rather than the link written before it.
QString withoutTrailingPunctuation(QString link)
{
    static const QString closing = QStringLiteral(".,;:!?'\"");
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (closing.contains(last)) {
            link.chop(1);
        } else if (last == u')' && link.count(u'(') < link.count(u')')) {
            link.chop(1); // "(see https://x.org)" keeps the link's own parentheses only
        } else {
            break;
        }
    }
    return link;
}

QStringList links(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"((?:\b(?:https?|ftp)://|\bwww\.)[^\s<>"]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& raw : allMatches(re, text)) {
        const QString trimmed = withoutTrailingPunctuation(raw);
        const bool bare = trimmed.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
        const QUrl url(bare ? QStringLiteral("http://") + trimmed : trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        found.append(url.toString(QUrl::FullyEncoded));
    }
    return found;
}

QStringList emails(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return allMatches(re, text);
}

const QRegularExpression& datePattern()
{
    // %1 a month's name, %2 a weekday's, %3 an optional year, %4 an
    // optional ordinal ending, %5 an optional time of day.
    static const QRegularExpression re(
        QStringLiteral(R"(\b(?:\d{4}-\d{1,2}-\d{1,2})"
                       R"(|\d{1,2}[/.]\d{1,2}[/.](?:\d{4}|\d{2}))"
                       R"(|%1\.?\s+\d{1,2}%4%3)"
                       R"(|\d{1,2}%4\s+%1\.?%3)"
                       R"(|(?:next|last|this)\s+(?:%2|week|month|year))"
                       R"(|today|tomorrow|yesterday|tonight|%2)%5\b)")
            .arg(QStringLiteral("(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?"
                                "|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)"),
                 QStringLiteral("(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)"),
                 QStringLiteral(R"((?:,?\s+\d{4})?)"), QStringLiteral("(?:st|nd|rd|th)?"),
                 QStringLiteral(R"((?:,?\s+at\s+\d{1,2}(?:[:.]\d{2})?\s*(?:am|pm)?)?)")),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList dates(const QString& text)
{
    return allMatches(datePattern(), text);
}

QStringList phones(const QString& text)
{
    // An optional country code, an optional area code in parentheses, then
    // groups of digits joined by single separators: 7 to 15 digits in all.
    static const QRegularExpression re(QStringLiteral(
        R"((?<![\w+.-])(?:\+\d{1,3}[\s.-]?)?(?:\(\d{1,4}\)[\s.-]?)?\d{2,4}(?:[\s.-]\d{2,4}){1,4}(?![\w.-]*\d))"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    static const QRegularExpression wholeDate(
        QStringLiteral(R"(^(?:\d{4}-\d{1,2}-\d{1,2}|\d{1,2}[.]\d{1,2}[.](?:\d{4}|\d{2}))$)"));
    QStringList found;
    for (const QString& candidate : allMatches(re, text)) {
        const qsizetype digits = candidate.count(digit);
        if (digits < 7 || digits > 15 || wholeDate.match(candidate).hasMatch())
            continue;
        found.append(candidate);
    }
    return found;
}

bool isBlank(QChar c)
{
    return c.isSpace();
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
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t cp = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                : text.at(i).unicode();
        const qsizetype width = QChar::requiresSurrogates(cp) ? 2 : 1;
        const QString one = text.mid(i, width);
        if (isBlank(text.at(i))) {
            out += one;
            wordStart = true;
        } else if (wordStart) {
            // Title case where the character has one (ǆ gives ǅ), else the
            // full upper-case mapping with only its first letter kept large.
            const char32_t titled = QChar::toTitleCase(cp);
            if (titled != cp) {
                out += QString::fromUcs4(&titled, 1);
            } else {
                const QString upper = one.toUpper();
                out += upper.left(1) + upper.mid(1).toLower();
            }
            wordStart = false;
        } else {
            out += one.toLower();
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
        found = links(text);
        // Mail links are addresses: they belong to the e-mail kind.
        found.removeIf([](const QString& s) { return s.startsWith(QStringLiteral("mailto:")); });
        break;
    case ExtractKind::emails:
        found = emails(text);
        break;
    case ExtractKind::phones:
        found = phones(text);
        break;
    case ExtractKind::dates:
        found = dates(text);
        break;
    }
    return dedupePreservingOrder(found);
}

QString countTitle(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    const qsizetype words = text.split(blanks, Qt::SkipEmptyParts).size();
    qsizetype characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    while (graphemes.toNextBoundary() != -1)
        ++characters;
    return QString::number(words) + (words == 1 ? QStringLiteral(" word \u00B7 ") : QStringLiteral(" words \u00B7 "))
           + QString::number(characters) + (characters == 1 ? QStringLiteral(" char") : QStringLiteral(" chars"));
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

#include "store/MarkdownDetector.h"

#include "store/SubstringSet.h"
#include "store/TextLines.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

// Lines are tested first by their first character, so that a long text
// meets a regular expression only where one could match.
bool hasHeading(const QString& text)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6} "));
    bool found = false;
    TextLines::forEachLine(text, [&](QStringView line) {
        found = line.startsWith(QLatin1Char('#')) && heading.match(line).hasMatch();
        return !found;
    });
    return found;
}

// A decimal digit of any script, as \\d reads with Unicode properties.
bool startsWithDigit(QStringView text)
{
    if (text.isEmpty())
        return false;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::isDigit(QChar::surrogateToUcs4(text[0], text[1]));
    return text[0].isDigit();
}

bool hasListItem(const QString& text)
{
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\. "),
                                             QRegularExpression::UseUnicodePropertiesOption);
    bool found = false;
    TextLines::forEachLine(text, [&](QStringView line) {
        const QStringView item = TextLines::trimmedSpacesAndTabs(line);
        found = item.startsWith(QLatin1String("- ")) || item.startsWith(QLatin1String("* "))
                || (startsWithDigit(item) && numbered.match(item).hasMatch());
        return !found;
    });
    return found;
}

bool hasLink(const QString& text)
{
    // (*ANY): the dot stops at every kind of line break, so a link lies on
    // one line.
    static const QRegularExpression link(QStringLiteral("(*ANY)\\[.+?\\]\\(.+?\\)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return link.match(text).hasMatch();
}

} // namespace

bool MarkdownDetector::detect(const QString& content)
{
    static const SubstringSet marks = {"**", "__", "`", "```"};
    const SubstringSet::Found found = marks.occurring(content);
    int points = 0;
    if (hasHeading(content))
        ++points;
    if (marks.has(found, "**") || marks.has(found, "__"))
        ++points;
    if (marks.has(found, "`"))
        ++points;
    if (hasListItem(content))
        ++points;
    if (hasLink(content))
        ++points;
    // A fence also holds a backtick, so it alone makes two signals.
    if (marks.has(found, "```"))
        ++points;
    return points > 1;
}

} // namespace quorvane

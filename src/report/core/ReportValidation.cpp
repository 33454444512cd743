/*
 * Decides whether the report form may send. canSend() combines the description's length, the
 * e-mail check and the sending state; the overloads taking the description's text measure it first
 * and hand on the number. The two limits count differently: the description in UTF-16 units, the
 * address in visible characters.
 */
#include "report/core/ReportValidation.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace quorvane {

namespace {

// Spaces and tabs only: a line break in the field is not trimmed away.
QString trimmedOfSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    // Stops at start, so a text of blanks alone gives an empty result.
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Characters as the user sees them, so that an accented letter or an emoji
// counts once.
qsizetype perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each call moves to the end of the next character and gives -1 past the last, so "e" plus a
    // combining accent counts 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

qsizetype ReportValidation::descriptionLength(const QString& description)
{
    return description.trimmed().size();
}

bool ReportValidation::descriptionTooLong(const QString& description)
{
    return descriptionTooLong(descriptionLength(description));
}

bool ReportValidation::emailAcceptable(const QString& email)
{
    const QString trimmed = trimmedOfSpaces(email);
    if (trimmed.isEmpty())
        return true;
    if (perceivedLength(trimmed) > maxEmailLength)
        return false;
    // The last part needs two letters or more: an address ending in ".co" can match, one ending in
    // ".c" cannot. Static, so the pattern is built once.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}$"));
    return pattern.match(trimmed).hasMatch();
}

bool ReportValidation::canSend(const QString& description, const QString& email, bool isSending)
{
    return canSend(descriptionLength(description), email, isSending);
}

bool ReportValidation::canSend(qsizetype descriptionLength, const QString& email, bool isSending)
{
    return descriptionLength >= 1 && descriptionLength <= maxDescriptionLength && emailAcceptable(email) && !isSending;
}

} // namespace quorvane

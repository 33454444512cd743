/*
 * Cuts text at line breaks into separate strings, and trims blanks off a view without copying.
 */
#include "store/TextLines.h"

namespace quorvane::TextLines {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList split(const QString& text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line) {
        lines.append(line.toString());
        // Going on to the end makes "a\r\nb" give "a", "" and "b", and an empty text one empty
        // line.
        return true;
    });
    return lines;
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // For a text of blanks only, begin has already reached end, so the result is empty.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace quorvane::TextLines

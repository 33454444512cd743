/*
 * Splits a preview text into the text to show and the ranges of it that are code, in one pass from
 * left to right.
 */
#include "picker/InlineCodeText.h"

#include <QRegularExpression>

namespace quorvane {

InlineCodeText InlineCodeText::parse(const QString& source)
{
    static const QRegularExpression codeSpan(QStringLiteral("`([^`]+)`"));
    InlineCodeText result;
    result.text.reserve(source.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = codeSpan.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result.text += QStringView(source).mid(copied, match.capturedStart(0) - copied);
        // Counted in the shortened output, not in the source: "a `b` c" gives the text "a b c"
        // with the span {2, 1}.
        const int start = int(result.text.size());
        result.text += match.capturedView(1);
        result.codeSpans.append({start, int(match.capturedLength(1))});
        copied = match.capturedEnd(0);
    }
    result.text += QStringView(source).mid(copied);
    return result;
}

} // namespace quorvane

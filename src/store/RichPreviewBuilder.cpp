#include "store/RichPreviewBuilder.h"

#include "store/PerceivedText.h"

#include <QRegularExpression>

namespace quorvane {

QString RichPreviewBuilder::codeText(const QString& elementHtml)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = elementHtml;
    // "&amp;" first, so "&amp;lt;" reads "&lt;" and then "<"; the tag
    // removal after it drops markup that the page had escaped as well.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.remove(tag);
    return text;
}

QString RichPreviewBuilder::markSegments(const QString& text, const QStringList& segments)
{
    // One pass, taking the longest code text at each position: replacing
    // each code text in turn would wrap a text used twice in two pairs of
    // backticks, and one that contains another in nested pairs.
    QString marked;
    marked.reserve(text.size() + 8);
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype longest = 0;
        for (const QString& segment : segments)
            if (segment.size() > longest && QStringView(text).mid(pos).startsWith(segment))
                longest = segment.size();
        if (longest == 0) {
            marked.append(text.at(pos++));
            continue;
        }
        marked.append(QLatin1Char('`'));
        marked.append(QStringView(text).mid(pos, longest));
        marked.append(QLatin1Char('`'));
        pos += longest;
    }
    return marked;
}

RichPreviewBuilder::Result RichPreviewBuilder::build(const QString& plainText, const QString& html)
{
    static const QRegularExpression codeElement(QStringLiteral("<code[^>]*>(.*?)</code>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    if (!codeElement.isValid())
        return {};

    QStringList segments;
    for (auto it = codeElement.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(1) < 0)
            continue;
        const QString segment = codeText(match.captured(1));
        if (!segment.isEmpty())
            segments.append(segment);
    }
    if (segments.isEmpty())
        return {};

    const QString preview = markSegments(PerceivedText::left(plainText, 200).trimmed(), segments);
    if (preview.contains(QLatin1Char('`')))
        return {preview, segments};
    return {std::nullopt, segments};
}

} // namespace quorvane

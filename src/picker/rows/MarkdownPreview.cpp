#include "picker/rows/MarkdownPreview.h"

#include "picker/rows/InlinePreview.h"
#include "picker/rows/MarkdownInline.h"

namespace quorvane {

namespace {

// Where the first line ends: at the first line break of any kind, so that
// a text with Windows line endings does not set its whole body as heading.
qsizetype firstLineEnd(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r'))
            return i;
    return text.size();
}

} // namespace

bool MarkdownPreview::startsWithHeadingMarker(const QString& trimmedLine)
{
    return trimmedLine.startsWith(QLatin1String("# ")) || trimmedLine.startsWith(QLatin1String("## "))
        || trimmedLine.startsWith(QLatin1String("### "));
}

StyledText MarkdownPreview::build(const QString& markdown)
{
    const MarkdownInline::Result parsed = MarkdownInline::parse(markdown);

    StyledText styled;
    qsizetype cursor = 0;
    for (const MarkdownInline::Span& span : parsed.codeSpans) {
        styled.append({parsed.text.mid(cursor, span.start - cursor), FontRole::body, ColorRole::primaryText, {}});
        InlinePreview::appendCodeSpan(styled, parsed.text.mid(span.start, span.length));
        cursor = span.start + span.length;
    }
    styled.append({parsed.text.mid(cursor), FontRole::body, ColorRole::primaryText, {}});

    const QString text = styled.text();
    const QString firstLine = text.left(firstLineEnd(text));
    if (startsWithHeadingMarker(firstLine.trimmed())) {
        qsizetype end = firstLine.size();
        while (end > 0 && firstLine[end - 1].isSpace())
            --end;
        styled.restyle(0, end, [](StyledRun& run) { run.font = FontRole::heading; });
    }
    return styled;
}

} // namespace quorvane

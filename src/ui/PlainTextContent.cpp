#include "ui/PlainTextContent.h"

#include <QTextBlock>
#include <QTextDocument>

namespace quorvane::PlainTextContent {

QString of(const QTextDocument* document)
{
    if (!document)
        return {};
    // The document keeps its paragraphs apart with U+2029; those are the
    // line feeds of the text. Everything else stays as it was typed.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool isBlank(const QTextDocument* document)
{
    if (!document)
        return true;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        for (const QChar c : line)
            if (!c.isSpace())
                return false;
    }
    return true;
}

} // namespace quorvane::PlainTextContent

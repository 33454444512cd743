#include "ui/PlainTextContent.h"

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

} // namespace quorvane::PlainTextContent

#include "ui/PlainTextContent.h"

#include "ui/DisplayBreaks.h"

#include <QTextDocument>

#include <atomic>

namespace quorvane::PlainTextContent {

namespace {
std::atomic<quint64> s_wholeTextReads{0};
}

quint64 wholeTextReads() { return s_wholeTextReads.load(std::memory_order_relaxed); }

QString of(const QTextDocument* document)
{
    if (!document)
        return {};
    s_wholeTextReads.fetch_add(1, std::memory_order_relaxed);
    // Long lines may be cut for display; the cuts are no part of the text.
    if (DisplayBreaks::hasCuts(document))
        return DisplayBreaks::text(document);
    // The document keeps its paragraphs apart with U+2029; those are the
    // line feeds of the text. Everything else stays as it was typed.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString asPlainText(const QTextDocument* document)
{
    if (!document)
        return {};
    s_wholeTextReads.fetch_add(1, std::memory_order_relaxed);
    if (DisplayBreaks::hasCuts(document)) {
        // As toPlainText() gives it, the cuts joined back.
        QString text = DisplayBreaks::text(document);
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    return document->toPlainText();
}

} // namespace quorvane::PlainTextContent

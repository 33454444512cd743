#include "boards/panel/CutText.h"

#include "ui/DisplayBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorvane::CutText {

QString of(const QTextDocument* document, int from, int to)
{
    if (!document)
        return {};
    to = std::min(to, document->characterCount() - 1);
    if (to <= from)
        return {};
    QTextCursor span(const_cast<QTextDocument*>(document));
    span.setPosition(from);
    span.setPosition(to, QTextCursor::KeepAnchor);
    // Every paragraph's end reads as U+2029; only the ends of lines are
    // made line feeds. Only the paragraphs in the span are looked at.
    QString text = span.selectedText();
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int end = block.position() + block.length() - 1;
        if (end >= to)
            break;
        if (end >= from && !DisplayBreaks::continuesLine(block.next()))
            text[end - from] = QLatin1Char('\n');
    }
    return text;
}

QString of(const QTextDocument* document)
{
    return document ? of(document, 0, document->characterCount() - 1) : QString();
}

QString shown(const QString& text, bool cutLongLines)
{
    // The document makes a U+2029 in a text a line end.
    QString lines = text;
    lines.replace(cut, QLatin1Char('\n'));
    const QList<qsizetype> cuts = cutLongLines ? DisplayBreaks::cutsIn(lines) : QList<qsizetype>();
    if (cuts.isEmpty())
        return lines;
    QString out;
    out.reserve(lines.size() + cuts.size());
    qsizetype from = 0;
    for (const qsizetype at : cuts) {
        out.append(QStringView(lines).mid(from, at - from));
        out.append(cut);
        from = at;
    }
    out.append(QStringView(lines).mid(from));
    return out;
}

QString joined(const QString& shown)
{
    QString text = shown;
    text.remove(cut);
    return text;
}

QList<PasteSplit::Range> shownRanges(const QString& shown, const QList<PasteSplit::Range>& ranges)
{
    // Where the cuts stand in the text, in order.
    QList<int> cuts;
    for (int at = 0; at < shown.size(); ++at) {
        if (shown.at(at) == cut)
            cuts.append(at - int(cuts.size()));
    }
    if (cuts.isEmpty())
        return ranges;
    QList<PasteSplit::Range> out;
    out.reserve(ranges.size());
    // Both ends only move on through the ranges: each cut is passed once.
    qsizetype beforeStart = 0; // cuts at or before the range's start
    qsizetype beforeEnd = 0;   // cuts before its end
    for (const PasteSplit::Range& range : ranges) {
        const int end = range.location + range.length;
        while (beforeStart < cuts.size() && cuts.at(beforeStart) <= range.location)
            ++beforeStart;
        while (beforeEnd < cuts.size() && cuts.at(beforeEnd) < end)
            ++beforeEnd;
        const int start = range.location + int(beforeStart);
        out.append({start, std::max(0, end + int(beforeEnd) - start)});
    }
    return out;
}

} // namespace quorvane::CutText

/*
 * Cuts a text into items by lines, by paragraphs or not at all, and tells what the items hold,
 * which stretch of the text each covers and how many there are. The contents and the counts walk
 * the normalized lines, while the ranges walk the text as written, because their positions must
 * stay valid in it. isBlank and isHeader decide in each of these walks, but the paragraph rule
 * itself is spelled out three times: a change to it has to be made in paragraphContents,
 * itemRanges and counts together.
 */
#include "boards/PasteSplit.h"

#include "store/TextLines.h"

namespace quorvane::PasteSplit {

namespace {

struct LineSpan {
    int start;
    int length;
};

// The lines' positions; a break at the very end adds no empty line, as the
// editor's blocks count them.
QList<LineSpan> lineSpans(QStringView text)
{
    QList<LineSpan> spans;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (TextLines::isLineBreak(text[i])) {
            spans.append({start, i - start});
            // CR LF is one line end, as everywhere in the panel.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            // At a CR LF, i already stands on the LF here, so "a\r\nb" gives the spans {0, 1} and
            // {3, 1}, with neither character inside a line.
            start = i + 1;
        }
    }
    if (start < text.size())
        spans.append({start, int(text.size()) - start});
    return spans;
}

QString trimmedContent(const QString& text)
{
    return text.trimmed();
}

// Gathers lines in a block and closes it at a blank line, at a header or at the end of the text:
// "## A\nx\n## B\n\ny" becomes "## A\nx", "## B" and "y".
QStringList paragraphContents(const QString& text)
{
    QStringList result;
    QStringList block;
    const auto flush = [&] {
        if (block.isEmpty())
            return;
        const QString content = trimmedContent(block.join(QLatin1Char('\n')));
        if (!content.isEmpty())
            result.append(content);
        block.clear();
    };
    for (const QString& line : lines(text)) {
        if (isBlank(line)) {
            flush();
            continue;
        }
        if (isHeader(line))
            flush();
        // Added after the flush, so a header stays as the first line of its own item.
        block.append(line);
    }
    flush();
    return result;
}

} // namespace

QString normalizedLineEnds(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            result.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            result.append(c);
        }
    }
    return result;
}

QStringList lines(const QString& text)
{
    return TextLines::split(normalizedLineEnds(text));
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

bool isHeader(QStringView line)
{
    return line.startsWith(QLatin1String("## "));
}

QStringList contents(const QString& text, PasteSplitMode mode)
{
    switch (mode) {
    case PasteSplitMode::paragraphs:
        return paragraphContents(text);
    case PasteSplitMode::lines: {
        QStringList result;
        for (const QString& line : lines(text)) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                result.append(trimmed);
        }
        return result;
    }
    case PasteSplitMode::single:
    case PasteSplitMode::labels:
        break;
    }
    const QString whole = trimmedContent(text);
    return whole.isEmpty() ? QStringList() : QStringList{whole};
}

QList<Range> itemRanges(const QString& text, PasteSplitMode mode)
{
    const int length = int(text.size());
    if (length < 1)
        return {};
    if (mode == PasteSplitMode::single || mode == PasteSplitMode::labels)
        return {{0, length}};

    const QList<LineSpan> spans = lineSpans(text);
    QList<Range> ranges;
    if (mode == PasteSplitMode::lines) {
        for (const LineSpan& span : spans) {
            if (!isBlank(QStringView(text).mid(span.start, span.length)))
                ranges.append({span.start, span.length});
        }
        return ranges;
    }

    bool open = false;
    int blockStart = 0;
    for (const LineSpan& span : spans) {
        const QStringView line = QStringView(text).mid(span.start, span.length);
        if (isBlank(line)) {
            // The block reaches up to the start of the blank line: "a\nb\n\nc" gives {0, 4} here
            // and {5, 1} after the loop.
            if (open)
                ranges.append({blockStart, span.start - blockStart});
            open = false;
        } else if (isHeader(line)) {
            if (open && blockStart < span.start)
                ranges.append({blockStart, span.start - blockStart});
            open = true;
            blockStart = span.start;
        } else if (!open) {
            open = true;
            blockStart = span.start;
        }
    }
    // The last block has no blank line to close it, so it runs to the end of the text, a final
    // line end included.
    if (open && blockStart < length)
        ranges.append({blockStart, length - blockStart});
    return ranges;
}

Counts counts(const QString& text)
{
    Counts result;
    bool inParagraph = false;
    for (const QString& line : lines(text)) {
        if (isBlank(line)) {
            inParagraph = false;
            continue;
        }
        ++result.lines;
        const bool header = isHeader(line);
        if (header)
            ++result.labels;
        // A header counts even straight after another line, just as it closes the block in
        // paragraphContents: "## A\nx\n## B\n\ny" counts 4 lines, 2 labels and 3 paragraphs.
        if (header || !inParagraph)
            ++result.paragraphs;
        inParagraph = true;
    }
    return result;
}

int commitCount(const QString& text, PasteSplitMode mode)
{
    switch (mode) {
    case PasteSplitMode::paragraphs:
        return counts(text).paragraphs;
    case PasteSplitMode::lines:
        return counts(text).lines;
    case PasteSplitMode::single:
    case PasteSplitMode::labels:
        break;
    }
    return trimmedContent(text).isEmpty() ? 0 : 1;
}

int commitCount(const Counts& counts, PasteSplitMode mode)
{
    switch (mode) {
    case PasteSplitMode::paragraphs:
        return counts.paragraphs;
    case PasteSplitMode::lines:
        return counts.lines;
    case PasteSplitMode::single:
    case PasteSplitMode::labels:
        break;
    }
    return counts.lines > 0 ? 1 : 0;
}

QString joinedAfterBlankLine(const QString& text, const QString& added)
{
    if (text.isEmpty())
        return added;
    qsizetype end = text.size();
    // Only LF is taken off, so the text is expected with normalized line ends; "a\n\n\n" and "b"
    // make "a\n\nb".
    while (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    return text.left(end) + QStringLiteral("\n\n") + added;
}

bool offersParagraphs(const Counts& counts)
{
    // Three lines set apart by blank ones count 3 lines and 3 paragraphs: both modes would make
    // the same items. "a\nb\n\nc" counts 3 and 2, so paragraphs are offered.
    return counts.paragraphs > 1 && (counts.lines > counts.paragraphs || counts.labels != 0);
}

bool offersLines(const Counts& counts)
{
    return counts.lines >= 2;
}

} // namespace quorvane::PasteSplit

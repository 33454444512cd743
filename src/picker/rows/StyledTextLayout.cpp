/*
 * Breaks a styled text into a limited number of lines and paints them over rounded shapes for the
 * runs with a background. layout() has to run first: it fills the main layout and, when text is
 * left over, replaces the last line with a one-line tail layout that ends in an ellipsis.
 * shownLines() joins the two, and measuring, shapes and painting read that list, so they agree on
 * what is visible. Display text and styled text have the same length, so run positions fit both.
 */
#include "picker/rows/StyledTextLayout.h"

#include "ui/RowStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

const QChar lineSeparator(0x2028);
const QChar zeroWidthSpace(0x200B);
const QString ellipsis = QStringLiteral("\u2026");

// QTextLayout breaks lines only at the Unicode line separator. A CR LF
// pair becomes one break and an invisible space, so that positions stay
// those of the text.
QString displayText(const QString& text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // "a\r\nb" stays four characters long, with b still at position 3, so the run offsets need
        // no correction.
        if (shown[i] == QLatin1Char('\r') && i + 1 < shown.size() && shown[i + 1] == QLatin1Char('\n')) {
            shown[i] = lineSeparator;
            shown[++i] = zeroWidthSpace;
        } else if (shown[i] == QLatin1Char('\r') || shown[i] == QLatin1Char('\n')) {
            shown[i] = lineSeparator;
        }
    }
    return shown;
}

QTextCharFormat formatOf(const StyledRun& run)
{
    QTextCharFormat format;
    format.setFont(RowStyle::font(run.font));
    format.setForeground(RowStyle::color(run.color));
    return format;
}

// Widens the advance of one character: the room kept beside a run with a
// background is layout, not characters of the text.
QTextCharFormat roomAfter()
{
    QTextCharFormat format;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(StyledTextLayout::padX);
    return format;
}

// The format ranges of the runs inside [from, from + length), shifted to
// start at 0, with the room on both sides of each run that has a
// background: after the character before it and after its last one.
QList<QTextLayout::FormatRange> formatsIn(const StyledText& text, qsizetype from, qsizetype length)
{
    QList<QTextLayout::FormatRange> formats;
    QList<qsizetype> widened;
    qsizetype start = 0;
    for (const StyledRun& run : text.runs()) {
        const qsizetype runEnd = start + run.text.size();
        const qsizetype begin = std::max(start, from);
        const qsizetype end = std::min(runEnd, from + length);
        if (begin < end)
            formats.append({int(begin - from), int(end - begin), formatOf(run)});
        if (run.background && !run.text.isEmpty()) {
            // With a plain "ab" before a shaded "cd", characters 1 and 3 are widened. A run at
            // position 0 has no character before it; indentAt() makes its room instead.
            if (start > 0)
                widened.append(start - 1);
            widened.append(runEnd - 1);
        }
        start = runEnd;
    }
    // Appended last, so they merge into the run formats beneath them.
    for (const qsizetype at : widened)
        if (at >= from && at < from + length)
            formats.append({int(at - from), 1, roomAfter()});
    return formats;
}

qreal lineHeight(const QTextLine& line)
{
    return line.height();
}

} // namespace

// m_display is built from m_text, so m_text has to stay declared before it. A line limit below 1
// counts as 1.
StyledTextLayout::StyledTextLayout(StyledText text, int lineLimit, qreal lineSpacing)
    : m_text(std::move(text))
    , m_display(displayText(m_text.text()))
    , m_lineLimit(std::max(1, lineLimit))
    , m_lineSpacing(lineSpacing)
{
}

StyledTextLayout::~StyledTextLayout() = default;

qreal StyledTextLayout::indentAt(qsizetype pos) const
{
    const StyledRun* run = m_text.runAt(pos);
    // The sum is 3. For a run that opens a line, shapes() takes padX off that, giving 2, and then
    // growX, so the shape's left edge lands at 0.
    return run && run->background ? padX + growX : 0;
}

qreal StyledTextLayout::reservedHeight(int lineLimit, qreal lineSpacing)
{
    // A line counts as at least 16 high. Two such lines with a spacing of 3 reserve 16 * 2 + 3 * 1
    // = 35.
    const qreal line = std::max<qreal>(16, std::ceil(QFontMetricsF(RowStyle::font(FontRole::body)).height()));
    return std::ceil(line * lineLimit + lineSpacing * (lineLimit - 1));
}

void StyledTextLayout::layout(qreal width)
{
    m_width = width;
    // The early returns below leave no tail behind, so one from an earlier width has to go first,
    // or isTruncated() would stay true.
    m_tail.reset();
    m_layout = std::make_unique<QTextLayout>(m_display, RowStyle::font(FontRole::body));
    m_layout->setFormats(formatsIn(m_text, 0, m_display.size()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);

    qreal y = 0;
    int lines = 0;
    m_layout->beginLayout();
    while (lines < m_lineLimit) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        const qreal indent = indentAt(line.textStart());
        // The indent comes off the line's width so that the right edge stays at `width`. At least
        // 1 is left when the width is smaller than the indent.
        line.setLineWidth(std::max<qreal>(width - indent, 1));
        line.setPosition(QPointF(indent, y));
        y += lineHeight(line) + m_lineSpacing;
        ++lines;
    }
    m_layout->endLayout();

    m_fullLines = lines;
    // The loop adds spacing after the last line too, and it is taken off here: two lines of 16
    // with a spacing of 3 end at y = 38 and give a height of 35.
    m_height = lines > 0 ? y - m_lineSpacing : 0;
    if (lines == 0)
        return;
    const QTextLine last = m_layout->lineAt(lines - 1);
    const qsizetype shownEnd = last.textStart() + last.textLength();
    if (shownEnd >= m_display.size())
        return;

    // More text follows the last line: cut that line and end it with an
    // ellipsis.
    m_fullLines = lines - 1;
    m_tailStart = last.textStart();
    // The tail is cut from the rest of the paragraph, not from the wrapped line, so part of a word
    // that wrapping had moved down can still fill the space before the ellipsis.
    QString rest = m_display.mid(m_tailStart);
    const qsizetype lineBreak = rest.indexOf(lineSeparator);
    if (lineBreak >= 0)
        rest.truncate(lineBreak);

    QTextLayout probe(rest, RowStyle::font(FontRole::body));
    probe.setFormats(formatsIn(m_text, m_tailStart, rest.size()));
    probe.beginLayout();
    QTextLine probeLine = probe.createLine();
    // Wide enough to keep the rest on one line in practice, so x positions can be compared with
    // the room directly.
    probeLine.setLineWidth(1e6);
    probe.endLayout();

    // The ellipsis takes the font and colour of the run at the end of the rest, not of the run
    // where the cut falls, because its width has to be known before the cut can be found. The rest
    // is empty when the last shown line is blank, as in "a\n\nb" at two lines; then only the
    // ellipsis is shown there.
    const StyledRun* lastRun = m_text.runAt(m_tailStart + std::max<qsizetype>(0, rest.size() - 1));
    const QFont ellipsisFont = RowStyle::font(lastRun ? lastRun->font : FontRole::body);
    const qreal indent = indentAt(m_tailStart);
    const qreal room = width - indent - QFontMetricsF(ellipsisFont).horizontalAdvance(ellipsis);
    qsizetype kept = rest.size();
    // When the rest fits, it ended at a line break and is kept whole: "one\ntwo" in one line shows
    // "one" and the ellipsis.
    if (probeLine.naturalTextWidth() > room) {
        // This picks the nearest gap between characters, which may lie past the room. With
        // characters 10 wide and a room of 37 it gives 4, at x = 40, and the loop below steps back
        // to 3. The clamp covers a room that is negative.
        kept = std::clamp<qsizetype>(probeLine.xToCursor(room, QTextLine::CursorBetweenCharacters), 0, rest.size());
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
        graphemes.setPosition(kept);
        // A cut inside a grapheme would split a surrogate pair or part a letter from its combining
        // mark, so it moves back to the boundary before. toPreviousBoundary() gives -1 at the
        // start, hence the max.
        if (!graphemes.isAtBoundary())
            kept = std::max<qsizetype>(0, graphemes.toPreviousBoundary());
        while (kept > 0 && probeLine.cursorToX(int(kept)) > room) {
            graphemes.setPosition(kept);
            kept = std::max<qsizetype>(0, graphemes.toPreviousBoundary());
        }
    }
    while (kept > 0 && rest[kept - 1].isSpace())
        --kept;
    m_tailKept = kept;

    const QString tailText = rest.left(kept) + ellipsis;
    QList<QTextLayout::FormatRange> formats = formatsIn(m_text, m_tailStart, kept);
    QTextCharFormat ellipsisFormat;
    ellipsisFormat.setFont(ellipsisFont);
    ellipsisFormat.setForeground(RowStyle::color(lastRun ? lastRun->color : ColorRole::primaryText));
    formats.append({int(kept), int(ellipsis.size()), ellipsisFormat});

    m_tail = std::make_unique<QTextLayout>(tailText, RowStyle::font(FontRole::body));
    m_tail->setFormats(formats);
    m_tail->beginLayout();
    QTextLine tailLine = m_tail->createLine();
    tailLine.setLineWidth(1e6);
    tailLine.setPosition(QPointF(indent, last.y()));
    m_tail->endLayout();
    // The tail sits at the y of the line it replaces, but may hold other fonts than that line, so
    // its own height counts.
    m_height = last.y() + tailLine.height();
}

QList<StyledTextLayout::Shown> StyledTextLayout::shownLines() const
{
    QList<Shown> lines;
    if (!m_layout)
        return lines;
    // These lines index the whole text, so their offset is 0. The tail counts from its own start
    // and needs m_tailStart added.
    for (int i = 0; i < m_fullLines; ++i)
        lines.append({m_layout.get(), i, 0});
    if (m_tail)
        lines.append({m_tail.get(), 0, m_tailStart});
    return lines;
}

int StyledTextLayout::shownLineCount() const
{
    return int(shownLines().size());
}

qreal StyledTextLayout::usedWidth() const
{
    qreal widest = 0;
    for (const Shown& shown : shownLines()) {
        const QTextLine line = shown.layout->lineAt(shown.line);
        widest = std::max(widest, line.x() + line.naturalTextWidth());
    }
    return widest;
}

QString StyledTextLayout::shownText() const
{
    QStringList lines;
    for (const Shown& shown : shownLines()) {
        const QTextLine line = shown.layout->lineAt(shown.line);
        QString text = shown.layout->text().mid(line.textStart(), line.textLength());
        // The separator belongs to the line it ends; left in, it would double the break that
        // join() adds.
        text.remove(lineSeparator);
        text.remove(zeroWidthSpace);
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

QList<StyledTextLayout::Shape> StyledTextLayout::shapes() const
{
    QList<Shape> shapes;
    const QList<Shown> lines = shownLines();
    qsizetype runStart = 0;
    for (const StyledRun& run : m_text.runs()) {
        const qsizetype runEnd = runStart + run.text.size();
        if (run.background) {
            const QFontMetricsF metrics(RowStyle::font(run.font));
            for (const Shown& shown : lines) {
                const QTextLine line = shown.layout->lineAt(shown.line);
                const qsizetype lineStart = shown.offset + line.textStart();
                // The tail's ellipsis never sits on a run's background.
                const qsizetype lineEnd =
                    shown.layout == m_tail.get() ? m_tailStart + m_tailKept : lineStart + line.textLength();
                const qsizetype begin = std::max(runStart, lineStart);
                const qsizetype end = std::min(runEnd, lineEnd);
                if (begin >= end)
                    continue;
                // The room before the run is part of the advance before it,
                // the room after it part of its last character's.
                const qreal before = begin == runStart ? padX : 0;
                const qreal x1 = line.cursorToX(int(begin - shown.offset)) - before;
                const qreal x2 = line.cursorToX(int(end - shown.offset));
                // Measured up from the baseline by the run's own ascent, so the shape fits the
                // run's font even where a larger font makes the line taller.
                const qreal top = line.y() + line.ascent() - metrics.ascent();
                // In right-to-left text the end can lie left of the start, hence the min and the
                // abs.
                shapes.append({QRectF(std::min(x1, x2) - growX, top - growY, std::abs(x2 - x1) + 2 * growX,
                                      metrics.height() + 2 * growY),
                               *run.background});
            }
        }
        runStart = runEnd;
    }
    return shapes;
}

QList<QRectF> StyledTextLayout::backgroundRects() const
{
    QList<QRectF> rects;
    for (const Shape& shape : shapes())
        rects.append(shape.rect);
    return rects;
}

void StyledTextLayout::paint(QPainter& painter, const QPointF& topLeft) const
{
    if (!m_layout)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Shape& shape : shapes()) {
        QPainterPath path;
        path.addRoundedRect(shape.rect.translated(topLeft), radius, radius);
        // Fill colours are looked up at each paint, while the text colours were fixed by layout().
        painter.fillPath(path, RowStyle::color(shape.fill));
    }
    painter.restore();
    for (const Shown& shown : shownLines())
        shown.layout->lineAt(shown.line).draw(&painter, topLeft);
}

} // namespace quorvane

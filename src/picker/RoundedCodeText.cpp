/*
 * Wraps text with inline-code spans to a limited number of lines and paints it with rounded shapes
 * behind the spans. layout() has to run first: it wraps the whole text into m_layout and, when a
 * line past the limit turns up, has buildTail() make a one-line layout that stands in for the last
 * shown line. The shown text, the backgrounds and the painting then combine the first m_fullLines
 * lines of m_layout with that tail. Spans keep their positions in the whole text, so the helpers
 * take an offset to shift them into the tail.
 */
#include "picker/RoundedCodeText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

const QChar kEllipsis(0x2026);

// Hard line breaks become the layout's own separator; the index of every
// character stays where it was, so the spans still fit.
QString layoutText(const QString& text)
{
    QString out = text;
    // In "\r\n" the "\r" turns into a space and the "\n" into the separator, so the pair breaks
    // once; a lone "\r" breaks by itself.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) == QLatin1Char('\n'))
            out[i] = QChar::LineSeparator;
        else if (out.at(i) == QLatin1Char('\r'))
            out[i] = (i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n')) ? QChar(u' ') : QChar(QChar::LineSeparator);
    }
    return out;
}

// Clips the spans to the `length` characters from `offset` on and shifts them to that start. With
// offset 10 and length 8, a span at 7 of length 6 covers 0 to 3.
QList<QTextLayout::FormatRange> codeFormats(const QList<InlineCodeText::Span>& spans, const RoundedCodeText::Style& style,
                                            int offset, int length)
{
    QList<QTextLayout::FormatRange> formats;
    for (const InlineCodeText::Span& span : spans) {
        const int start = std::max(span.start - offset, 0);
        const int end = std::min(span.start + span.length - offset, length);
        if (end <= start)
            continue;
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = end - start;
        range.format.setFont(style.codeFont);
        range.format.setForeground(style.codeTextColor);
        formats.append(range);
    }
    return formats;
}

void placeLine(QTextLine& line, int index, int pitch)
{
    const qreal y = index * (pitch + RoundedCodeText::lineGap);
    line.setPosition(QPointF(0, y + std::max<qreal>(0, (pitch - line.height()) / 2)));
}

// One rounded shape per line fragment that a span covers.
void collectBackgrounds(const QTextLayout& layout, int lines, const QList<InlineCodeText::Span>& spans, int offset,
                        int textLength, QList<QRectF>& out)
{
    for (const InlineCodeText::Span& span : spans) {
        // Negative in the tail when the span began on an earlier line; the max() below cuts that
        // part off.
        const int spanStart = span.start - offset;
        const int spanEnd = std::min(span.start + span.length - offset, textLength);
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            const int a = std::max(spanStart, line.textStart());
            const int b = std::min(spanEnd, line.textStart() + line.textLength());
            if (b <= a)
                continue;
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            // In right-to-left text the later cursor position lies further left, hence the min()
            // and abs().
            const QRectF glyphs(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
            out.append(glyphs.adjusted(-RoundedCodeText::spanGrowX, -RoundedCodeText::spanGrowY,
                                       RoundedCodeText::spanGrowX, RoundedCodeText::spanGrowY));
        }
    }
}

} // namespace

RoundedCodeText::RoundedCodeText(InlineCodeText content, Style style, int lineLimit)
    : m_content(std::move(content))
    , m_style(std::move(style))
    , m_lineLimit(std::max(lineLimit, 1))
    , m_layout(std::make_unique<QTextLayout>())
{
}

RoundedCodeText::~RoundedCodeText() = default;

int RoundedCodeText::linePitch(const Style& style)
{
    const qreal tallest = std::max(QFontMetricsF(style.font).height(), QFontMetricsF(style.codeFont).height());
    // The taller font decides, rounded up: 17.2 gives 18, while 14.5 gives the minimum of 16.
    return std::max(minLinePitch, int(std::ceil(tallest)));
}

int RoundedCodeText::preferredHeight(const Style& style, int lineLimit)
{
    const int lines = std::max(lineLimit, 1);
    return lines * linePitch(style) + (lines - 1) * lineGap;
}

void RoundedCodeText::layout(qreal width)
{
    // At least 1, which keeps a finished layout apart from the negative m_width that paint() takes
    // as not laid out.
    width = std::max<qreal>(width, 1);
    // Content and style are set only in the constructor, so at an unchanged width the earlier
    // result still holds.
    if (width == m_width)
        return;
    m_width = width;
    m_truncated = false;
    m_tail.reset();

    const QString text = layoutText(m_content.text);
    const int pitch = linePitch(m_style);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setText(text);
    m_layout->setFont(m_style.font);
    m_layout->setTextOption(option);
    m_layout->setFormats(codeFormats(m_content.codeSpans, m_style, 0, int(text.size())));
    m_layout->beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Placed even when it is one too many: the clip in paint() then
        // keeps it out of sight instead of on top of the first line.
        placeLine(line, lines, pitch);
        // With a limit of 2, the third line arrives here with lines == 2: it proves that the text
        // needs more, and is not counted.
        if (lines == m_lineLimit) {
            m_truncated = true;
            break;
        }
        ++lines;
    }
    m_layout->endLayout();
    m_fullLines = lines;
    if (m_truncated) {
        // The tail replaces the last allowed line; with a limit of 1, nothing of m_layout is
        // shown.
        m_fullLines = m_lineLimit - 1;
        buildTail(m_layout->lineAt(m_lineLimit - 1).textStart());
    }
}

void RoundedCodeText::buildTail(int lastStart)
{
    // The last shown line: what follows on it, up to a hard break, cut so
    // that the ellipsis still fits.
    const QString text = layoutText(m_content.text);
    QString rest = text.mid(lastStart);
    if (const qsizetype lineEnd = rest.indexOf(QChar::LineSeparator); lineEnd >= 0)
        rest.truncate(lineEnd);

    // Measured as one very wide line with the code font on its spans, so that the widths match
    // those the tail is drawn with.
    QTextLayout measure(rest, m_style.font);
    measure.setFormats(codeFormats(m_content.codeSpans, m_style, lastStart, int(rest.size())));
    measure.beginLayout();
    QTextLine probe = measure.createLine();
    probe.setLineWidth(1e6);
    measure.endLayout();

    const qreal room = m_width - QFontMetricsF(m_style.font).horizontalAdvance(kEllipsis);
    // xToCursor() picks the nearest position, which may lie just past `room`; the loop after it
    // steps back by whole characters until the text fits.
    int cut = probe.naturalTextWidth() <= room ? int(rest.size()) : probe.xToCursor(std::max<qreal>(room, 0));
    while (cut > 0 && probe.cursorToX(cut) > room)
        cut = measure.previousCursorPosition(cut);
    while (cut > 0 && rest.at(cut - 1).isSpace())
        --cut;

    const QString shown = rest.left(cut) + kEllipsis;
    m_tailStart = lastStart;
    m_tail = std::make_unique<QTextLayout>(shown, m_style.font);
    // The formats end at `cut`, so the ellipsis keeps the plain font whose width was taken off for
    // `room`.
    m_tail->setFormats(codeFormats(m_content.codeSpans, m_style, lastStart, cut));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_tail->setTextOption(option);
    m_tail->beginLayout();
    QTextLine line = m_tail->createLine();
    line.setLineWidth(m_width);
    placeLine(line, m_lineLimit - 1, linePitch(m_style));
    m_tail->endLayout();
}

int RoundedCodeText::shownLineCount() const
{
    return m_fullLines + (m_tail ? 1 : 0);
}

QString RoundedCodeText::shownText() const
{
    QStringList lines;
    const QString text = m_layout->text();
    for (int i = 0; i < m_fullLines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        QString part = text.mid(line.textStart(), line.textLength());
        // A separator at the line's end is dropped, as join() puts in the break.
        part.remove(QChar::LineSeparator);
        lines.append(part);
    }
    if (m_tail)
        lines.append(m_tail->text());
    return lines.join(QLatin1Char('\n'));
}

QList<QRectF> RoundedCodeText::codeBackgrounds() const
{
    QList<QRectF> rects;
    collectBackgrounds(*m_layout, m_fullLines, m_content.codeSpans, 0, int(m_layout->text().size()), rects);
    // One less than the tail's length, so that the background of a span cut short does not reach
    // under the ellipsis.
    if (m_tail)
        collectBackgrounds(*m_tail, 1, m_content.codeSpans, m_tailStart, int(m_tail->text().size()) - 1, rects);
    return rects;
}

void RoundedCodeText::paint(QPainter& painter, const QPointF& topLeft) const
{
    if (m_width < 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.codeBackground);
    for (const QRectF& rect : codeBackgrounds())
        painter.drawRoundedRect(rect.translated(topLeft), spanRadius, spanRadius);

    painter.setPen(m_style.textColor);
    painter.setBrush(Qt::NoBrush);
    if (m_fullLines > 0) {
        const QTextLine last = m_layout->lineAt(m_fullLines - 1);
        // Lines past the limit are laid out too; the clip (in the painter's
        // coordinates) keeps them unseen.
        const QRectF clip(topLeft, QSizeF(m_width + spanGrowX, last.y() + last.height()));
        m_layout->draw(&painter, topLeft, {}, clip);
    }
    if (m_tail)
        m_tail->draw(&painter, topLeft);
    painter.restore();
}

} // namespace quorvane

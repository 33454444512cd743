/*
 * Wraps plain text into a limited number of lines and paints them. The text is shortened once as
 * it is set; after that both the height for a width and the painting get their lines from one
 * function, so they agree. That function remembers its last width and lines, and a new text or
 * font must reset the width to -1 to have them worked out again.
 */
#include "ui/LineClampedLabel.h"

#include "ui/RowStyle.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

LineClampedLabel::LineClampedLabel(const QFont& font, ColorRole color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qsizetype LineClampedLabel::measuredLimit(int maxLines)
{
    // One line allows 1000 characters; from 20 lines on the limit stays at 20000.
    return std::min(qsizetype(std::max(1, maxLines)) * charactersPerLine, maxMeasuredCharacters);
}

void LineClampedLabel::setText(const QString& text)
{
    const qsizetype limit = measuredLimit(m_maxLines);
    QString kept = text;
    if (text.size() > limit) {
        qsizetype cut = limit;
        // A cut never splits a surrogate pair: with a limit of 1000 and a pair at 999 and 1000,
        // 999 units are kept.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        kept = text.left(cut) + QChar(0x2026);
    }
    // Compared after the cut, so long texts that differ only beyond it cause no new layout.
    if (m_text == kept)
        return;
    m_text = kept;
    m_linesWidth = -1;
    updateGeometry();
    update();
}

void LineClampedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_linesWidth = -1;
    QWidget::changeEvent(event);
}

int LineClampedLabel::lineHeight() const
{
    return int(std::ceil(QFontMetricsF(font()).height()));
}

QStringList LineClampedLabel::linesAt(qreal width) const
{
    if (width == m_linesWidth)
        return m_lines;
    m_linesWidth = width;
    // Cleared before the early return below, so an empty text or a width of 0 is remembered as
    // having no lines.
    m_lines.clear();
    QString text = m_text;
    if (m_maxLines == 1)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // QTextLayout breaks at a line separator, not at a line feed. For a single line the feeds are
    // already blanks by now.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetricsF metrics(font());
    if (width <= 0 || text.isEmpty())
        return m_lines;

    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With three lines allowed, this holds once two are stored. The constructor keeps the
        // maximum at 1 or more, so it can hold from the first line on.
        if (lines.size() == m_maxLines - 1) {
            // The last line takes the rest of the text, cut where it ends.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        QString shown = text.mid(line.textStart(), line.textLength());
        // A wrapped line's range includes the separator or blanks it ended on.
        while (shown.endsWith(QChar::LineSeparator) || shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        lines.append(shown);
    }
    layout.endLayout();
    m_lines = lines;
    return lines;
}

QStringList LineClampedLabel::shownLines() const
{
    return linesAt(width());
}

QSize LineClampedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    QString longest;
    for (const QString& line : m_text.split(QLatin1Char('\n')))
        if (line.size() > longest.size())
            longest = line;
    const int lines = m_text.isEmpty() ? 1 : std::min<int>(m_maxLines, int(m_text.count(QLatin1Char('\n'))) + 1);
    return {int(std::ceil(metrics.horizontalAdvance(longest))), lines * lineHeight()};
}

QSize LineClampedLabel::minimumSizeHint() const
{
    return {0, lineHeight()};
}

int LineClampedLabel::heightForWidth(int width) const
{
    // An empty text has no lines but still takes the height of one.
    return std::max<int>(1, int(linesAt(width).size())) * lineHeight();
}

void LineClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(RowStyle::color(m_color));
    const int step = lineHeight();
    int y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

} // namespace quorvane

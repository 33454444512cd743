#pragma once

#include "ui/StyledText.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace quorvane {

// Plain text in one font and colour, wrapped to the width it is given and
// cut to at most `maxLines` lines, the last one ending in an ellipsis when
// text is left over. One line shows line breaks as blanks; more lines keep
// them. The colour is looked up when drawn, so the label follows the
// appearance. Clicks go on to the widget beneath; a tooltip set on the
// label shows.
class LineClampedLabel : public QWidget {
    Q_OBJECT
public:
    LineClampedLabel(const QFont& font, ColorRole color, int maxLines, QWidget* parent = nullptr);

    // Keeps only the start of a long text: what `maxLines` lines can hold,
    // at most measuredLimit(maxLines) characters, and an ellipsis after a
    // text it cut.
    void setText(const QString& text);
    // The text as kept.
    QString text() const { return m_text; }
    int maxLines() const { return m_maxLines; }
    // The lines shown at the current width, as drawn.
    QStringList shownLines() const;

    // Every layout pass measures the kept text. A line of the narrowest
    // glyphs across the widest row holds far fewer than charactersPerLine;
    // even a label of many lines (an expanded board row) keeps at most
    // maxMeasuredCharacters, some 250 lines of 80 characters.
    static constexpr qsizetype charactersPerLine = 1000;
    static constexpr qsizetype maxMeasuredCharacters = 20000;
    static qsizetype measuredLimit(int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesAt(qreal width) const;
    int lineHeight() const;

    QString m_text;
    // The lines at the width last asked for: layout passes and paints ask
    // again and again at one width.
    mutable qreal m_linesWidth = -1;
    mutable QStringList m_lines;
    ColorRole m_color;
    int m_maxLines;
};

} // namespace quorvane

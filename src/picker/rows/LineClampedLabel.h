#pragma once

#include "picker/rows/StyledText.h"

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

    void setText(const QString& text);
    QString text() const { return m_text; }
    int maxLines() const { return m_maxLines; }
    // The lines shown at the current width, as drawn.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesAt(qreal width) const;
    int lineHeight() const;

    QString m_text;
    ColorRole m_color;
    int m_maxLines;
};

} // namespace quorvane

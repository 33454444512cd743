#pragma once

#include "ui/StyledText.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace quorvane {

// A styled text laid out in at most a few lines at a given width, the last
// shown line cut with an ellipsis when more text follows. Runs with a
// background are drawn on rounded shapes, one per line when a run wraps:
// the layout keeps `padX` of room on either side of such a run, and the
// shape reaches `growX` beyond that room at the sides and `growY` above and
// below the glyphs. A line that opens with such a run starts that much
// further in, so its shape stays inside the text's box. Glyphs are drawn
// after every shape, so a grown shape never covers neighbouring text. Line
// breaks in the text break lines.
//
// Colours and fonts are taken from the theme when layout() runs.
class StyledTextLayout {
public:
    static constexpr qreal padX = 1;
    static constexpr qreal growX = 2;
    static constexpr qreal growY = 1;
    static constexpr qreal radius = 4;

    StyledTextLayout(StyledText text, int lineLimit, qreal lineSpacing);
    ~StyledTextLayout();
    StyledTextLayout(const StyledTextLayout&) = delete;
    StyledTextLayout& operator=(const StyledTextLayout&) = delete;

    void layout(qreal width);
    qreal width() const { return m_width; }

    // The height of the lines shown.
    qreal height() const { return m_height; }
    // The width of the widest shown line.
    qreal usedWidth() const;
    int shownLineCount() const;
    bool isTruncated() const { return bool(m_tail); }
    // What is shown, lines joined with "\n", the ellipsis included.
    QString shownText() const;
    // The rounded shapes behind runs with a background, from the top-left
    // corner.
    QList<QRectF> backgroundRects() const;

    void paint(QPainter& painter, const QPointF& topLeft) const;

    // The height of `lineLimit` lines of the body font with their spacing:
    // what a quick pin's row keeps for its text whatever it holds, so that
    // the pin rows align.
    static qreal reservedHeight(int lineLimit, qreal lineSpacing);

private:
    struct Shown {
        const QTextLayout* layout;
        int line;
        qsizetype offset; // where the layout's text starts in the whole text
    };
    QList<Shown> shownLines() const;
    struct Shape {
        QRectF rect;
        ColorRole fill;
    };
    QList<Shape> shapes() const;
    // The indent of a line that starts at `pos` of the whole text.
    qreal indentAt(qsizetype pos) const;

    StyledText m_text;
    QString m_display; // the text with its line breaks made layout breaks
    int m_lineLimit;
    qreal m_lineSpacing;
    qreal m_width = -1;
    qreal m_height = 0;
    int m_fullLines = 0;
    std::unique_ptr<QTextLayout> m_layout;
    std::unique_ptr<QTextLayout> m_tail; // the last shown line, cut, when truncated
    qsizetype m_tailStart = 0;
    qsizetype m_tailKept = 0; // characters of the text kept before the ellipsis
};

} // namespace quorvane

#pragma once

#include "picker/InlineCodeText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <memory>

class QPainter;
class QTextLayout;

namespace quorvane {

// A preview of at most a few lines, cut at the tail with an ellipsis when
// the text needs more, whose inline-code spans sit on rounded backgrounds a
// little larger than their glyphs. A span that wraps gets one rounded shape
// per line; glyphs are drawn after every background, so a grown shape never
// covers the neighbouring text.
//
// Used by the list rows (painted) and by RoundedCodeLabel (a widget); the
// text wraps at the width given to layout().
class RoundedCodeText {
public:
    struct Style {
        QFont font;
        QFont codeFont;
        QColor textColor;
        QColor codeTextColor;
        QColor codeBackground;
    };

    // Lines are at least this high, with this gap between them.
    static constexpr int minLinePitch = 16;
    static constexpr int lineGap = 2;
    // How much a span's background outgrows its glyphs, and its corners.
    static constexpr qreal spanGrowX = 2;
    static constexpr qreal spanGrowY = 1;
    static constexpr qreal spanRadius = 4;

    RoundedCodeText(InlineCodeText content, Style style, int lineLimit = 2);
    ~RoundedCodeText();
    RoundedCodeText(const RoundedCodeText&) = delete;
    RoundedCodeText& operator=(const RoundedCodeText&) = delete;

    int lineLimit() const { return m_lineLimit; }
    // The height the text asks for whatever it holds: every line of the
    // limit, so rows of one kind are all alike.
    int preferredHeight() const { return preferredHeight(m_style, m_lineLimit); }
    static int preferredHeight(const Style& style, int lineLimit);
    static int linePitch(const Style& style);

    // Wraps the text at `width`; again whenever the width changes.
    void layout(qreal width);
    qreal layoutWidth() const { return m_width; }

    int shownLineCount() const;
    bool isTruncated() const { return m_truncated; }
    // What is shown, lines joined with "\n", the ellipsis included.
    QString shownText() const;
    // The rounded shapes behind the code spans, from the top-left corner.
    QList<QRectF> codeBackgrounds() const;

    void paint(QPainter& painter, const QPointF& topLeft) const;

private:
    struct Shown;
    void buildTail(int lastStart);

    InlineCodeText m_content;
    Style m_style;
    int m_lineLimit;
    qreal m_width = -1;
    bool m_truncated = false;
    std::unique_ptr<QTextLayout> m_layout; // the whole text, wrapped
    std::unique_ptr<QTextLayout> m_tail;   // the last shown line, cut, when truncated
    int m_tailStart = 0;                   // where the tail starts in the text
    int m_fullLines = 0;                   // lines of m_layout that are shown
};

} // namespace quorvane

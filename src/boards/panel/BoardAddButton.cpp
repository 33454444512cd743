/*
 * Draws a capsule button whose words, symbol and object name follow from its kind, and whose
 * background, font weight, spacing and padding follow from its look. The size hint and the
 * painting read the same font, spacing and symbol size, so a change to one has to reach the other
 * or the content no longer fits the capsule. Clicks are left to the base class, while key presses
 * go to a shared helper first.
 */
#include "boards/panel/BoardAddButton.h"

#include "boards/panel/BoardPanelControls.h"
#include "ui/ButtonKeys.h"
#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

namespace {

constexpr int symbolSize = 11;

} // namespace

BoardAddButton::BoardAddButton(Kind kind, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_look(look)
{
    setText(title(kind));
    setToolTip(toolTipFor(kind));
    setAccessibleName(text());
    setAccessibleDescription(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(kind == Kind::addText ? QStringLiteral("addTextButton") : QStringLiteral("addFileButton"));
    // Expanding lets two buttons in one row divide its width between them; the other looks stay at
    // the width of sizeHint().
    setSizePolicy(look == Look::listRow ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString BoardAddButton::title(Kind kind)
{
    return kind == Kind::addText ? QStringLiteral("Add Text") : QStringLiteral("Add Image/File");
}

QString BoardAddButton::toolTipFor(Kind kind)
{
    return kind == Kind::addText ? QStringLiteral("Type or paste \u2014 one item or many at once")
                                 : QStringLiteral("Pick an image, document, or video from disk");
}

QString BoardAddButton::symbol() const
{
    return m_kind == Kind::addText ? QStringLiteral("plus") : QStringLiteral("paperclip");
}

QFont BoardAddButton::textFont() const
{
    const bool semibold = m_look == Look::emptyAccent;
    return Theme::font(12, semibold ? QFont::DemiBold : QFont::Medium);
}

int BoardAddButton::spacing() const
{
    return m_look == Look::listRow ? 6 : 4;
}

QMargins BoardAddButton::padding() const
{
    return m_look == Look::listRow ? QMargins(12, 8, 12, 8) : QMargins(14, 7, 14, 7);
}

QSize BoardAddButton::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const QMargins pad = padding();
    const int contentHeight = std::max(metrics.height(), symbolSize);
    // In a list row this is 12 + 11 + 6 + text + 12, so 41 pixels plus the word; the other looks
    // come to 14 + 11 + 4 + 14, so 43 plus the word.
    return {pad.left() + symbolSize + spacing() + metrics.horizontalAdvance(text()) + pad.right(),
            pad.top() + contentHeight + pad.bottom()};
}

QSize BoardAddButton::minimumSizeHint() const
{
    return sizeHint();
}

void BoardAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = Theme::primaryText();
    if (m_look == Look::emptyAccent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawPath(GlassPill::capsule(frame));
        ink = Qt::white;
    } else {
        GlassPill::paintBackground(painter, frame);
    }
    // Dimmed only after the look has chosen its ink, so the pressed state reaches the symbol, the
    // word and the focus ring alike.
    if (isDown())
        ink = Theme::withOpacity(ink, 0.7);

    // Symbol and word centred together in the capsule.
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = symbolSize + spacing() + textWidth;
    // For a width of 200 and a word 60 wide, the content is 11 + 6 + 60 = 77, the symbol starts at
    // 61 and the word at 78.
    int x = (width() - contentWidth) / 2;
    painter.drawPixmap(QPointF(x, (height() - symbolSize) / 2.0),
                       SymbolIcons::pixmap(symbol(), QSize(symbolSize, symbolSize), ink, devicePixelRatioF()));
    x += symbolSize + spacing();
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_look != Look::emptyAccent)
        GlassPill::paintBorder(painter, frame);
    if (showsFocusRing(this)) {
        // With the frame's own half pixel, the ring's path runs 2 pixels inside the widget; half
        // its height as radius keeps the ends round.
        const QRectF inside = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        paintFocusRing(painter, inside, inside.height() / 2, ink);
    }
}

void BoardAddButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace quorvane

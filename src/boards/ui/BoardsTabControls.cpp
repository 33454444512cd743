/*
 * Paints the tab's capsule button and its section header by hand, with fonts and colours from
 * Theme. In both widgets sizeHint() and paintEvent() share a font helper and rely on matching
 * fixed paddings, so a change to one needs the same change in the other, or texts are elided or
 * sit off centre. The button reads its text on each paint, while the header's title and count are
 * fixed at construction.
 */
#include "boards/ui/BoardsTabControls.h"

#include "ui/ButtonKeys.h"
#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

namespace {

QFont buttonFont(SymbolTextButton::Look look)
{
    return Theme::font(12, look == SymbolTextButton::Look::accent ? QFont::DemiBold : QFont::Medium);
}

QFont titleFont()
{
    QFont font = Theme::font(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

} // namespace

SymbolTextButton::SymbolTextButton(const QString& symbol, const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Tab only: a click leaves the keyboard in the search field, where the
    // picker's keys are typed.
    setFocusPolicy(Qt::TabFocus);
    // A glass pill takes the width its layout has to give; the accent capsule keeps to its size
    // hint.
    setSizePolicy(look == Look::glassPill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolTextButton::sizeHint() const
{
    const QFontMetrics metrics(buttonFont(m_look));
    const int padX = m_look == Look::accent ? 14 : 12;
    // Padding, an 11 px symbol, a 6 px gap, the text with 2 px to spare, padding. A text 70 px
    // wide gives 14 + 11 + 6 + 70 + 2 + 14 = 117 for the accent look and 113 for the glass pill.
    return {padX + 11 + 6 + metrics.horizontalAdvance(text()) + 2 + padX, metrics.height() + 16};
}

void SymbolTextButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void SymbolTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    const QColor ink = m_look == Look::accent ? QColor(Qt::white) : Theme::primaryText();
    if (m_look == Look::accent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? Theme::accent().darker(115) : Theme::accent());
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    } else {
        GlassPill::paintBackground(painter, frame);
        // The pressed tint is translucent and goes over the glass, so it must follow the
        // background.
        if (isDown())
            painter.fillPath(GlassPill::capsule(frame), Theme::withOpacity(Theme::glassRowSelected(), 0.6));
    }
    painter.setFont(buttonFont(m_look));
    const QFontMetrics metrics = painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text()) + 2;
    // Symbol and text are centred as one block, with at least 12 px free at each side. With a 70
    // px text the block is 89 wide: in a button of 200 it starts at 55.5. In a button of 90 it is
    // held to 66, starts at 12 and leaves the text 49 px, so the text is elided.
    const int contentWidth = std::min(width() - 24, 11 + 6 + textWidth);
    const qreal left = (width() - contentWidth) / 2.0;
    painter.drawPixmap(QPointF(left, (height() - 11) / 2.0),
                       SymbolIcons::pixmap(m_symbol, QSize(11, 11), ink, devicePixelRatioF()));
    painter.setPen(ink);
    const QRectF textRect(left + 17, 0, contentWidth - 17, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, int(textRect.width())));
    // Drawn after the fills, so the pressed tint does not cover the border.
    if (m_look == Look::glassPill)
        GlassPill::paintBorder(painter, frame);
    if (showsFocusRing(this)) {
        // Inside the capsule, in its text's colour, so the row keeps its size.
        constexpr qreal pen = 1.5;
        // The inset is 0.75 + 1.5 = 2.25 px, which puts the stroke between 1.5 and 3 px inside the
        // edge.
        const QRectF ring = frame.adjusted(pen / 2 + 1.5, pen / 2 + 1.5, -pen / 2 - 1.5, -pen / 2 - 1.5);
        painter.setPen(QPen(ink, pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

BoardsSectionHeader::BoardsSectionHeader(const QString& title, int count, QWidget* parent)
    : QWidget(parent), m_title(title), m_count(count)
{
    setAccessibleName(title + QLatin1Char(' ') + QString::number(count));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BoardsSectionHeader::sizeHint() const
{
    // The 6 is the 4 px above and 2 px below that paintEvent() leaves free, and the 2 is what the
    // badge adds to the height of its digits. The width is only a wish, as the header expands.
    return {200, QFontMetrics(titleFont()).height() + 2 + 6};
}

void BoardsSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(4, 4, -4, -2);
    // Upper-cased before it is measured, since capitals are wider; the accessible name keeps the
    // title as given.
    const QString title = m_title.toUpper();
    painter.setFont(titleFont());
    painter.setPen(Theme::metadataText());
    const qreal titleWidth = painter.fontMetrics().horizontalAdvance(title);
    painter.drawText(QRectF(body.left(), body.top(), titleWidth + 2, body.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     title);

    const QFont countFont = Theme::font(10, QFont::DemiBold);
    const QFontMetrics countMetrics(countFont);
    const QString count = QString::number(m_count);
    // Everything to the right follows from the title's width. With a title of 50 px and a count 7
    // px wide, the badge starts at 4 + 50 + 8 = 62, is 19 wide and ends at 81, and the rule starts
    // at 89.
    const QRectF badge(body.left() + titleWidth + 8, body.center().y() - (countMetrics.height() + 2) / 2.0,
                       countMetrics.horizontalAdvance(count) + 12, countMetrics.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::glassBadgeFill());
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter.setFont(countFont);
    painter.setPen(Theme::withOpacity(Theme::metadataText(), 0.7));
    painter.drawText(badge, Qt::AlignCenter, count);

    const qreal ruleLeft = badge.right() + 8;
    // In a narrow header the badge may reach the right edge; the rule is then left out rather than
    // given a negative width.
    if (ruleLeft < body.right())
        painter.fillRect(QRectF(ruleLeft, body.center().y() - 0.25, body.right() - ruleLeft, 0.5),
                         Theme::glassSeparator());
}

} // namespace quorvane

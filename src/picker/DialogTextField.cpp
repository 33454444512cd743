/*
 * Paints a rounded inset and lets QLineEdit draw its text, caret and selection over it. This works
 * because the style sheet makes the field's own background transparent and removes its frame.
 */
#include "picker/DialogTextField.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

constexpr int kPadding = 10;
constexpr qreal kRadius = 6;

} // namespace

DialogTextField::DialogTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setFont(Theme::font(13));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The style's own frame adds margins of its own; the inset is ours.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // Moves the text in from the edge of the inset, which covers the whole widget.
    setTextMargins(kPadding, kPadding, kPadding, kPadding);

    QPalette colors = palette();
    colors.setColor(QPalette::Text, Theme::primaryText());
    colors.setColor(QPalette::PlaceholderText, Theme::subtleText());
    colors.setColor(QPalette::Highlight, Theme::accent());
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);
}

// The inner block ends the painter before the base class opens its own: a widget takes one active
// painter at a time.
void DialogTextField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath inset;
        inset.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(inset, Theme::glassInputFill());
    }
    QLineEdit::paintEvent(event);
}

} // namespace quorvane

/*
 * Measures and paints a centred plus sign and label on a glass capsule. The size hint and the
 * painting use the same font and spacing constants, so a change to one of them moves both.
 */
#include "picker/AddSnippetButton.h"

#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"

#include <QFontMetrics>
#include <QPainter>

namespace quorvane {

namespace {

constexpr int kSymbolSize = 11;
constexpr int kGap = 6;
constexpr int kPadX = 12;
constexpr int kPadY = 8;

QFont labelFont()
{
    return Theme::font(12, QFont::Medium);
}

} // namespace

AddSnippetButton::AddSnippetButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("Add Snippet"));
    setAccessibleName(text());
    // Reached by the keyboard's own moves, never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    // Set explicitly, since a widget without a cursor of its own takes its parent's.
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AddSnippetButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // The taller of symbol and text sets the height: a font 15 high gives 15 + 2 * 8 = 31.
    return {kSymbolSize + kGap + metrics.horizontalAdvance(text()) + 2 * kPadX,
            std::max(kSymbolSize, metrics.height()) + 2 * kPadY};
}

void AddSnippetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    const QRectF frame(rect());
    GlassPill::paintBackground(painter, frame);
    GlassPill::paintBorder(painter, frame);

    const QFontMetrics metrics(labelFont());
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = kSymbolSize + kGap + textWidth;
    // The button may be wider than its hint, so symbol, gap and text are centred as one block: 300
    // wide with a text of 70 gives 150 - 87 / 2 = 106.5.
    const qreal left = frame.center().x() - contentWidth / 2.0;
    PickerPainting::drawSymbol(painter, QStringLiteral("plus"), QRectF(left, 0, kSymbolSize, height()), kSymbolSize,
                               Theme::primaryText());
    painter.setFont(labelFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(QRectF(left + kSymbolSize + kGap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (showsFocusRing(this))
        paintFocusRing(painter, frame, frame.height() / 2);
}

} // namespace quorvane

/*
 * Measures and paints a capsule button that holds a symbol, a word or both. sizeHint() adds up the
 * widths that paintEvent() later steps through from left to right, so font, paddings and gaps must
 * stay the same in both. The size policy is fixed, so a layout gives the button exactly that hint.
 * The look chooses ground, ink and border, while the pressed state only lowers the opacity.
 */
#include "picker/SelectionBarButton.h"

#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

constexpr qreal kSymbol = 11;
constexpr qreal kGap = 4;

QFont wordFont()
{
    return Theme::font(11, QFont::Medium);
}

} // namespace

SelectionBarButton::SelectionBarButton(const QString& symbol, const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_look(look)
{
    setText(text);
    // Reached by the keyboard's own moves, never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!text.isEmpty())
        setAccessibleName(text);
}

bool SelectionBarButton::event(QEvent* event)
{
    // The delete button is only a symbol: its tooltip names it.
    if (event->type() == QEvent::ToolTipChange && text().isEmpty())
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

QSize SelectionBarButton::sizeHint() const
{
    const QFontMetricsF metrics(wordFont());
    qreal width = 0;
    if (!m_symbol.isEmpty())
        width += kSymbol + 2;
    // The gap counts only between a symbol and a word. A lone symbol with the danger look is 11 +
    // 2 + 2 * 8 = 29 wide.
    if (!text().isEmpty())
        width += (m_symbol.isEmpty() ? 0 : kGap) + metrics.horizontalAdvance(text());
    const qreal padX = m_look == Look::danger ? 8 : 10;
    return {int(std::ceil(width + 2 * padX)), int(std::ceil(metrics.height() + 10))};
}

void SelectionBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so ground, content, border and focus ring all dim together.
    if (isDown())
        painter.setOpacity(0.7);
    const QRectF frame(rect());
    QColor ink = Theme::primaryText();
    switch (m_look) {
    case Look::pill:
        GlassPill::paintBackground(painter, frame);
        break;
    case Look::accent:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        ink = palette().color(QPalette::Window);
        break;
    case Look::danger:
        GlassPill::paintBackground(painter, frame);
        ink = Theme::danger();
        break;
    }

    const QFontMetricsF metrics(wordFont());
    const qreal padX = m_look == Look::danger ? 8 : 10;
    qreal x = padX;
    if (!m_symbol.isEmpty()) {
        PickerPainting::drawSymbol(painter, m_symbol, QRectF(x, 0, kSymbol + 2, height()), kSymbol, ink);
        // The gap is added even when no word follows; nothing is drawn after it then, so the size
        // need not count it.
        x += kSymbol + 2 + kGap;
    }
    if (!text().isEmpty()) {
        painter.setFont(wordFont());
        painter.setPen(ink);
        // One unit more than the measured width, since drawText clips to its rectangle.
        painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
    // The border goes over the content; the accent capsule is a plain fill without one.
    if (m_look != Look::accent)
        GlassPill::paintBorder(painter, frame);
    if (showsFocusRing(this))
        paintFocusRing(painter, frame, frame.height() / 2);
}

} // namespace quorvane

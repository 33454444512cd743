/*
 * Measures and paints a toast's card: a mark at the left and the message beside it. sizeHint() and
 * paintEvent() use the same margins and the same textSize(), so a card at its hinted size has room
 * for what is drawn; a change to one layout needs the same change in the other. Colours are looked
 * up at each paint and not stored.
 */
#include "ui/ToastView.h"

#include "ui/AccessibleAlert.h"
#include "ui/CheckDisc.h"
#include "ui/GlassCard.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace quorvane {

namespace {

constexpr int horizontalMargin = 14;
constexpr int verticalMargin = 10;
constexpr int spacing = 10;
constexpr int symbolSide = 20;

QFont messageFont()
{
    return Theme::font(13, QFont::Medium);
}

} // namespace

ToastView::ToastView(const QString& message, Mark mark, QWidget* parent)
    : QWidget(parent), m_message(message), m_mark(mark)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(messageFont());
    // Read out by a screen reader as it appears.
    setAccessibleName(message);
    AccessibleAlert::attach(this);
}

QSize ToastView::textSize() const
{
    // Line feeds in a message give more lines; nothing is wrapped.
    return QFontMetrics(font()).size(0, m_message);
}

QSize ToastView::sizeHint() const
{
    const QSize text = textSize();
    // A text 100 wide needs 14 + 20 + 10 + 100 + 14 = 158 and is raised to the minimum of 200; one
    // 200 wide gives 258.
    const int width = horizontalMargin + symbolSide + spacing + text.width() + horizontalMargin;
    const int height = verticalMargin + std::max(symbolSide, text.height()) + verticalMargin;
    return {std::max(width, minimumWidth), std::max(height, minimumHeight)};
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassCard::paint(painter, rect());
    painter.setRenderHint(QPainter::Antialiasing);

    const QSize text = textSize();
    // Mark and text are each centred on this line, so they stay level when the card is taller than
    // its content. At height 44 it is 22, and the mark's top is at 12.
    const int middle = height() / 2;

    const QRectF symbol(horizontalMargin, middle - symbolSide / 2.0, symbolSide, symbolSide);
    if (m_mark == Mark::done) {
        CheckDisc::paint(painter, symbol);
    } else {
        painter.drawPixmap(symbol.topLeft(),
                           SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                               QSize(symbolSide, symbolSide), Theme::warning(), devicePixelRatioF()));
    }

    const QRect textRect(horizontalMargin + symbolSide + spacing, middle - text.height() / 2, text.width(),
                         text.height());
    painter.setPen(Theme::primaryText());
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace quorvane

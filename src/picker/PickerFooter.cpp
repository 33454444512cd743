/*
 * Paints the shortcut hints along the bottom of the picker without child widgets. setTab()
 * replaces the list of hints and asks for a repaint, and paintEvent() then places them from left
 * to right, moving x along as it goes. sizeHint() works out the height from the same padding, font
 * and symbol size, so a change to one of them affects both.
 */
#include "picker/PickerFooter.h"

#include "ui/Theme.h"
#include "ui/PickerPainting.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 8;
constexpr int kHintSpacing = 12;
constexpr int kInnerSpacing = 3;

qreal symbolPixels()
{
    return 9;
}

QFont keyCapFont()
{
    return Theme::font(8, QFont::DemiBold);
}

} // namespace

PickerFooter::PickerFooter(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt does not erase the widget before a paint, and paintEvent() fills no background either, so
    // what lies behind the footer shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void PickerFooter::setTab(PickerTab tab)
{
    m_hints = footerHints(tab);
    update();
}

QSize PickerFooter::sizeHint() const
{
    const int text = QFontMetrics(Theme::Typography::metadata()).height();
    // The taller of text and symbol decides: a 14-pixel font gives 8 + 14 + 8 = 30. The width of 0
    // leaves the width to the layout.
    return {0, kPadY + std::max(text, int(symbolPixels())) + kPadY};
}

void PickerFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::Typography::metadata();
    const QFontMetrics metrics(font);
    const QColor color = Theme::metadataText();
    const QRect line = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    int x = line.left();
    for (const FooterHint& hint : m_hints) {
        if (!hint.keyCap.isEmpty()) {
            const QSizeF cap = PickerPainting::keyCapSize(hint.keyCap, keyCapFont());
            PickerPainting::drawKeyCap(painter, QRectF(x, line.center().y() - cap.height() / 2 + 0.5, cap.width(),
                                                       cap.height()),
                                       hint.keyCap, keyCapFont(), color);
            // Rounded up so that the text starts clear of the cap: a width of 27.3 moves x by 28.
            x += int(std::ceil(cap.width()));
        } else {
            const qreal size = symbolPixels();
            PickerPainting::drawSymbol(painter, hint.symbol, QRectF(x, line.top(), size, line.height()), size, color);
            x += int(size);
        }
        x += kInnerSpacing;
        painter.setFont(font);
        painter.setPen(color);
        // The extra pixel keeps the last letter from being clipped and is not counted in the step
        // to the next hint: text 40 wide at x = 60 puts that one at 60 + 40 + 12 = 112.
        painter.drawText(QRect(x, line.top(), metrics.horizontalAdvance(hint.text) + 1, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, hint.text);
        x += metrics.horizontalAdvance(hint.text) + kHintSpacing;
    }
}

} // namespace quorvane

/*
 * Draws symbols, key caps and the empty states. An empty state is one centred column: lookOf()
 * gives its measures, fonts and colours, emptyStateText() its words. emptyStateHeight() and
 * paintEmptyState() walk that column in the same order, one adding up heights and the other
 * drawing. The two have to change together, or the text no longer fits the height that was
 * measured for it.
 */
#include "ui/PickerPainting.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane::PickerPainting {

namespace {

// How each empty state is set: its column spacing, symbol, fonts and the
// padding above and below.
struct EmptyStateLook {
    int spacing;
    qreal symbolSize;
    QColor symbolColor;
    QFont titleFont;
    QColor titleColor;
    QFont detailFont;
    QColor detailColor;
    int padding;
    int sideInset; // the detail's inset from the sides
};

// The braces fill EmptyStateLook by position, so a member added or moved there has to be added or
// moved in each of these lists.
EmptyStateLook lookOf(PickerEmptyState state)
{
    switch (state) {
    case PickerEmptyState::nothingCopied:
    case PickerEmptyState::loadingHistory:
        return {10, 28, Theme::metadataText(), Theme::font(14, QFont::Medium), Theme::subtleText(),
                Theme::Typography::caption(), Theme::metadataText(), 32, 16};
    case PickerEmptyState::noSnippetsYet:
        return {12, 30, Theme::accent(), Theme::font(14, QFont::DemiBold), Theme::primaryText(), Theme::font(12),
                Theme::subtleText(), 40, 24};
    case PickerEmptyState::noBoardsYet:
        return {16, 32, Theme::accent(), Theme::font(15, QFont::DemiBold), Theme::primaryText(), Theme::font(12),
                Theme::metadataText(), 40, 24};
    case PickerEmptyState::noResults:
    case PickerEmptyState::noMatchingSnippets:
    case PickerEmptyState::none:
        // The two search states share the plain look below. `none` is listed for completeness; the
        // height and paint functions return before asking for its look.
        break;
    }
    return {8, 24, Theme::metadataText(), Theme::Typography::body(), Theme::metadataText(), Theme::Typography::caption(),
            Theme::metadataText(), 24, 16};
}

// AlignTop matters because the text is laid into rectangles 10000 high: centred vertically, it
// would land far below the column.
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
// The hint sits close under the detail, in the smallest type.
constexpr int kHintGap = 2;

// Kept in one function because measuring and painting the hint must use the same font.
QFont hintFont()
{
    return Theme::font(11);
}

} // namespace

void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, qreal size, const QColor& color,
                qreal rotationDegrees)
{
    // At least one pixel, so that a size such as 0.3 does not round to an empty picture.
    const int pixels = std::max(1, int(std::lround(size)));
    const QPixmap pixmap = SymbolIcons::pixmap(name, QSize(pixels, pixels), color, painter.device()->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    const QPointF centre = box.center();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the centre of the box, rotate() turns the symbol about its own middle,
    // and the target rectangle below runs from minus half to plus half.
    painter.translate(centre);
    if (rotationDegrees != 0)
        painter.rotate(rotationDegrees);
    // The source is the whole pixmap in its own pixels, the target is in the painter's units, so a
    // denser pixmap is fitted to the same size on screen.
    painter.drawPixmap(QRectF(-pixels / 2.0, -pixels / 2.0, pixels, pixels), pixmap, pixmap.rect());
    painter.restore();
}

QSizeF keyCapSize(const QString& key, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Leaves 4 on each side and 1 above and below: a name 20 wide in a font 14 high gives a cap of
    // 28 by 16.
    return {metrics.horizontalAdvance(key) + 8, metrics.height() + 2};
}

void drawKeyCap(QPainter& painter, const QRectF& box, const QString& key, const QFont& font, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = color;
    border.setAlphaF(0.7);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path; half a unit inwards keeps the whole stroke inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, key);
    painter.restore();
}

int emptyStateHeight(PickerEmptyState state, int width)
{
    if (state == PickerEmptyState::none)
        return 0;
    const EmptyStateLook look = lookOf(state);
    const EmptyStateText text = emptyStateText(state);
    // Stays positive in a very narrow column: a width of 30 with insets of 24 would otherwise give
    // -18.
    const int textWidth = std::max(width - 2 * look.sideInset, 1);
    // Everything above the title: for nothingCopied that is 32 + 28 + 10 = 70.
    int height = look.padding + int(std::ceil(look.symbolSize)) + look.spacing;
    height += QFontMetrics(look.titleFont).boundingRect(QRect(0, 0, textWidth, 10000), kTextFlags, text.title).height();
    if (!text.detail.isEmpty())
        height += look.spacing
            + QFontMetrics(look.detailFont).boundingRect(QRect(0, 0, textWidth, 10000), kTextFlags, text.detail).height();
    if (!text.hint.isEmpty())
        height += kHintGap
            + QFontMetrics(hintFont()).boundingRect(QRect(0, 0, textWidth, 10000), kTextFlags, text.hint).height();
    return height + look.padding;
}

void paintEmptyState(QPainter& painter, const QRect& rect, PickerEmptyState state)
{
    if (state == PickerEmptyState::none)
        return;
    const EmptyStateLook look = lookOf(state);
    const EmptyStateText text = emptyStateText(state);
    // Rounded up as in emptyStateHeight(), so that the title starts at the height counted there.
    const int symbolSize = int(std::ceil(look.symbolSize));
    const int textWidth = std::max(rect.width() - 2 * look.sideInset, 1);
    int y = rect.top() + look.padding;

    drawSymbol(painter, text.symbol, QRectF(rect.left(), y, rect.width(), symbolSize), symbolSize, look.symbolColor);
    y += symbolSize + look.spacing;

    painter.save();
    painter.setFont(look.titleFont);
    painter.setPen(look.titleColor);
    const QRect titleRect(rect.left() + look.sideInset, y, textWidth, 10000);
    // boundingRect() measures with the painter's current font, so setFont() has to come before it,
    // here and for the detail.
    const QRect titleBounds = painter.boundingRect(titleRect, kTextFlags, text.title);
    painter.drawText(titleRect, kTextFlags, text.title);
    y += titleBounds.height();
    if (!text.detail.isEmpty()) {
        y += look.spacing;
        painter.setFont(look.detailFont);
        painter.setPen(look.detailColor);
        const QRect detailRect(rect.left() + look.sideInset, y, textWidth, 10000);
        y += painter.boundingRect(detailRect, kTextFlags, text.detail).height();
        painter.drawText(detailRect, kTextFlags, text.detail);
    }
    // The last line of the column, so y is not moved on past it.
    if (!text.hint.isEmpty()) {
        y += kHintGap;
        painter.setFont(hintFont());
        painter.setPen(Theme::metadataText());
        painter.drawText(QRect(rect.left() + look.sideInset, y, textWidth, 10000), kTextFlags, text.hint);
    }
    painter.restore();
}

} // namespace quorvane::PickerPainting

/*
 * Measures and paints a label chip, and asks for the label editor on a double click. The size
 * hints, the cut of the label and the painting share one font, tag size and set of paddings, so
 * the room the chip asks for is the room its drawing uses; a change to one of these must reach
 * them all.
 */
#include "ui/LabelChipView.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/RowStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

constexpr qreal padX = 7;
constexpr qreal padY = 3;
constexpr qreal gap = 4;

QFont labelFont()
{
    return Theme::font(11, QFont::DemiBold);
}

qreal tagPixels()
{
    return 9;
}

// All the width that is not text: 7 + 9 + 4 + 7 = 27 pixels, so a chip 100 wide leaves 73 for the
// label.
qreal fixedWidth()
{
    return padX + tagPixels() + gap + padX;
}

} // namespace

LabelChipView::LabelChipView(const ItemLabelChip& chip, QWidget* parent)
    : QWidget(parent)
    , m_chip(chip)
{
    setToolTip(chip.label);
    setAccessibleName(chip.label);
    setAccessibleDescription(QStringLiteral("Double-click to edit the label"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString LabelChipView::shownLabel() const
{
    // A chip squeezed below 27 pixels gets no room rather than a negative one.
    const qreal room = std::max<qreal>(0, width() - fixedWidth());
    return QFontMetricsF(labelFont()).elidedText(m_chip.label, Qt::ElideRight, room);
}

QSize LabelChipView::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal height = std::max(metrics.height(), tagPixels()) + 2 * padY;
    // Rounded up, since a lost fraction would cut the label even at its full hint.
    return {int(std::ceil(fixedWidth() + metrics.horizontalAdvance(m_chip.label))), int(std::ceil(height))};
}

QSize LabelChipView::minimumSizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The least width still holds the tag and an ellipsis.
    return {int(std::ceil(fixedWidth() + metrics.horizontalAdvance(QStringLiteral("\u2026")))), sizeHint().height()};
}

void LabelChipView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void LabelChipView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void LabelChipView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Other buttons' double clicks are taken too, but open nothing.
    if (event->button() == Qt::LeftButton)
        Q_EMIT editRequested();
}

void LabelChipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_chip.tint();
    const QRectF frame(rect());

    // The border lies inside the capsule's edge.
    const qreal border = 0.5;
    // A pen is centred on its path, so half its width, 0.25, is taken off each side.
    const QRectF inner = frame.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    QColor fill = tint;
    fill.setAlphaF(0.15);
    painter.fillPath(capsule, fill);
    QColor stroke = tint;
    stroke.setAlphaF(0.35);
    painter.setPen(QPen(stroke, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    const qreal tag = tagPixels();
    const QPixmap symbol = SymbolIcons::pixmap(QStringLiteral("tag.fill"), QSize(int(tag), int(tag)), tint,
                                               painter.device()->devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source is the whole pixmap in its own pixels, so a denser one still fills the same 9 by
    // 9 square.
    painter.drawPixmap(QRectF(padX, (height() - tag) / 2, tag, tag), symbol, QRectF(symbol.rect()));

    painter.setFont(labelFont());
    painter.setPen(RowStyle::color(m_chip.textRole()));
    painter.drawText(QRectF(padX + tag + gap, 0, width() - fixedWidth() + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
}

} // namespace quorvane

/*
 * Paints the rounded surface of a panel dialog and the dimming behind it, and lays out its
 * contents. makeColumn() comes before addTitleRow(), which takes the title's parent from the
 * column and so needs one already installed on a widget. The static helpers hold no state and can
 * be used without a card.
 */
#include "boards/panel/PanelDialogCard.h"

#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 0.75;
} // namespace

PanelDialogCard::PanelDialogCard(QWidget* parent)
    : QWidget(parent)
{
}

void PanelDialogCard::paintBackdrop(QPainter& painter, const QRect& panel)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(panel), cornerRadius, cornerRadius);
    painter.fillPath(backdrop, QColor(0, 0, 0, 128));
    painter.restore();
}

QRect PanelDialogCard::centred(const QSize& layer, int margin, const QSize& maxSize)
{
    // A 400 by 300 layer with margin 20 and maximum 380 by 500 gives 360 by 260 at (20, 20). A
    // layer narrower than its two margins would give a negative width, so each side stops at 0.
    const int w = std::max(0, std::min(maxSize.width(), layer.width() - 2 * margin));
    const int h = std::max(0, std::min(maxSize.height(), layer.height() - 2 * margin));
    return {(layer.width() - w) / 2, (layer.height() - h) / 2, w, h};
}

QVBoxLayout* PanelDialogCard::makeColumn(int margin, int spacing)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* PanelDialogCard::addTitleRow(QVBoxLayout* column, QWidget* symbol, const QString& title, int spacing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    if (symbol)
        row->addWidget(symbol);
    auto* label = new QLabel(title, column->parentWidget());
    label->setFont(Theme::font(14, QFont::DemiBold));
    row->addWidget(label);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

void PanelDialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Theme::surfaceElevated());
    // Stroked inside the edge: the half of the pen outside would be cut off.
    painter.setPen(QPen(Theme::glassSeparator(), borderWidth));
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
}

void PanelDialogCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void setLabelColour(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's own palette, so its other colour roles stay as they were.
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

} // namespace quorvane

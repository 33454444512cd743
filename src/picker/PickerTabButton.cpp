/*
 * Draws one tab of the header and describes it, and the group around it, to screen readers. The
 * active flag drives everything: setActive stores it, and then the label's weight, the painted
 * colours and the accessible state are all read from it. The accessible objects come from a
 * factory that both the constructor and makeTabList install, so it is in place before Qt can ask
 * about either kind of widget.
 */
#include "picker/PickerTabButton.h"

#include "ui/AccessibleFactory.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

constexpr int kPadX = 10;
constexpr int kPadY = 5;
constexpr int kSpacing = 4;
constexpr qreal kRadius = 7;

qreal symbolPixels()
{
    return 10;
}

// Marks a plain widget as the tab list, since the factory has no class of its own to know it by.
const char* const kTabListProperty = "quorvanePageTabList";

class TabAccessible : public QAccessibleWidget {
public:
    explicit TabAccessible(PickerTabButton* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    // The cast holds because the constructor accepts nothing but a PickerTabButton.
    PickerTabButton* tab() const { return static_cast<PickerTabButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? tab()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = tab()->isActive();
        // Added to what Qt found: a tab under a card is reported as off screen even where its own
        // geometry is in view.
        state.offscreen = state.offscreen || isCovered(tab());
        return state;
    }
    // A card over the picker takes every press, as it takes the pointer's.
    QStringList actionNames() const override { return isCovered(tab()) ? QStringList() : QStringList{pressAction()}; }
    void doAction(const QString& name) override
    {
        // Asked again here, because a card may have come up since the action names were read.
        if (name == pressAction() && !isCovered(tab()))
            tab()->click();
    }
};

// Returning null leaves the object to Qt's other factories, so each widget that is neither a tab
// nor marked as a tab list keeps its usual description.
QAccessibleInterface* tabAccessible(const QString&, QObject* object)
{
    if (auto* tab = qobject_cast<PickerTabButton*>(object))
        return new TabAccessible(tab);
    if (object && object->isWidgetType() && object->property(kTabListProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    return nullptr;
}

void installTabAccessibility()
{
    installAccessibleFactoryOnce(tabAccessible);
}

} // namespace

void PickerTabButton::makeTabList(QWidget& group)
{
    installTabAccessibility();
    group.setProperty(kTabListProperty, true);
}

PickerTabButton::PickerTabButton(PickerTab tab, const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_symbol(symbol)
{
    installTabAccessibility();
    setText(label);
    // A click on a tab leaves the keyboard where it was; setFocus() from code still works.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont PickerTabButton::labelFont() const
{
    return Theme::font(11, m_active ? QFont::DemiBold : QFont::Medium);
}

// An unchanged value returns early, so a screen reader hears nothing twice. The flag is set before
// the event goes out, because a reader may ask for state() in answer to it.
void PickerTabButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateGeometry();
    update();
    QAccessibleEvent event(this, active ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

QSize PickerTabButton::sizeHint() const
{
    // Measured in the bolder weight, so the tab keeps its width when it
    // becomes the active one.
    const QFontMetrics metrics(Theme::font(11, QFont::DemiBold));
    const int symbol = int(std::ceil(symbolPixels()));
    // For a label 40 pixels wide and 14 high, this gives 10 + 10 + 4 + 40 + 10 = 74 by 5 + 14 + 5
    // = 24.
    return {kPadX + symbol + kSpacing + metrics.horizontalAdvance(text()) + kPadX,
            kPadY + std::max(symbol, metrics.height()) + kPadY};
}

void PickerTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_active) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(shape, Theme::accent());
    }
    // On the accent: the window's own background colour, as a cut-out.
    const QColor color = m_active ? Theme::windowBackground() : Theme::subtleText();
    const QFontMetrics metrics(labelFont());
    const qreal symbol = symbolPixels();
    const int contentWidth = int(std::ceil(symbol)) + kSpacing + metrics.horizontalAdvance(text());
    // Centred by the width in the current weight. In a tab 74 wide, a label of 40 when active
    // starts the symbol at x = 10; the same label at 38 when inactive starts it at 11, so the
    // slack is shared by both sides.
    const int x = (width() - contentWidth) / 2;
    PickerPainting::drawSymbol(painter, m_symbol, QRectF(x, 0, std::ceil(symbol), height()), symbol, color);
    painter.setFont(labelFont());
    painter.setPen(color);
    // The rectangle runs past the right edge on purpose of left alignment: only its left side and
    // height place the text.
    painter.drawText(QRect(x + int(std::ceil(symbol)) + kSpacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quorvane

/*
 * Implements a two-line radio row on a checkable button, with its own painting and screen reader
 * role. Clicks and screen reader actions both go through click(), whose toggled signal becomes
 * chosen(). setSelected() changes the same checked state silently, so an owner can update the rows
 * from its own state without hearing a choice back.
 */
#include "boards/panel/SplitChoiceRadio.h"

#include "ui/AccessibleFactory.h"
#include "ui/ButtonKeys.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {
constexpr int markPixels = 14;
constexpr int gap = 8;
constexpr int padY = 4;
constexpr qreal focusPen = 1.5;

QFont labelFont(bool selected)
{
    return Theme::font(12, selected ? QFont::DemiBold : QFont::Medium);
}

QFont detailFont()
{
    return Theme::font(10);
}

// Qt announces a checkable button that is not auto-exclusive as a check
// box; these choices are radio buttons whose owner keeps them exclusive.
class RadioAccessible : public QAccessibleWidget {
public:
    explicit RadioAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Set by hand, since the base class knows the object only as a widget and not as a button.
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Going through click() makes a screen reader's press emit chosen() just as the mouse
        // does.
        if (name == pressAction() || name == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a button.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* radioAccessible(const QString&, QObject* object)
{
    if (auto* choice = qobject_cast<SplitChoiceRadio*>(object))
        return new RadioAccessible(choice);
    // Null tells Qt that this factory does not serve the object, so it goes on to the others.
    return nullptr;
}
} // namespace

SplitChoiceRadio::SplitChoiceRadio(const QString& label, const QString& detail, QWidget* parent)
    : QAbstractButton(parent)
{
    installAccessibleFactoryOnce(radioAccessible);
    setCheckable(true);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, which would defeat
    // setSelected(false).
    setAutoExclusive(false);
    // Reached by Tab only, so a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTexts(label, detail);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_settingSelected)
            return;
        // A click on the selected row has just unchecked it. It is checked again under the guard,
        // so the nested toggled signal returns early, and chosen() is still emitted once.
        if (!on)
            setSelected(true);
        Q_EMIT chosen();
    });
}

void SplitChoiceRadio::setSelected(bool selected)
{
    // The flag must be up before setChecked(), which emits toggled synchronously.
    m_settingSelected = true;
    setChecked(selected);
    m_settingSelected = false;
}

void SplitChoiceRadio::setTexts(const QString& label, const QString& detail)
{
    m_label = label;
    m_detail = detail;
    setText(label);
    setAccessibleName(label);
    setAccessibleDescription(detail);
    setToolTip(detail);
    // The size hint depends on both texts, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize SplitChoiceRadio::sizeHint() const
{
    // Measured in the heavier selected font, whatever the state, so that selecting a row does not
    // change its hint. With line heights 15 and 12 the height is 15 + 1 + 12 + 8 = 36.
    const QFontMetricsF label(labelFont(true));
    const QFontMetricsF detail(detailFont());
    const qreal width = markPixels + gap + std::max(label.horizontalAdvance(m_label), detail.horizontalAdvance(m_detail));
    const qreal height = std::max<qreal>(markPixels, label.height() + 1 + detail.height()) + 2 * padY;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SplitChoiceRadio::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void SplitChoiceRadio::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QPixmap mark = SymbolIcons::pixmap(selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                             QSize(markPixels, markPixels),
                                             selected ? Theme::accent() : Theme::metadataText(), devicePixelRatioF());
    painter.drawPixmap(QPointF(0, (height() - markPixels) / 2.0), mark);

    const QFontMetricsF label(labelFont(selected));
    const QFontMetricsF detail(detailFont());
    const qreal textHeight = label.height() + 1 + detail.height();
    qreal y = (height() - textHeight) / 2;
    const qreal x = markPixels + gap;
    painter.setFont(labelFont(selected));
    painter.setPen(Theme::primaryText());
    // drawText() takes the baseline, hence the ascent added to the top of the line.
    painter.drawText(QPointF(x, y + label.ascent()), m_label);
    y += label.height() + 1;
    painter.setFont(detailFont());
    painter.setPen(Theme::metadataText());
    painter.drawText(QPointF(x, y + detail.ascent()), m_detail);

    if (hasFocus()) {
        // Around the texts, inside the row, so that the mark keeps its place.
        const qreal inset = focusPen / 2;
        // The left edge falls at 14 + 4 = 18, midway between the mark's end at 14 and the text's
        // start at 22. The other sides move in by half the pen so the stroke is not clipped.
        const QRectF ring = QRectF(rect()).adjusted(markPixels + gap / 2.0, inset, -inset, -inset);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::accent(), focusPen));
        painter.drawRoundedRect(ring, 4, 4);
    }
}

} // namespace quorvane

/*
 * Paints a small icon button, turns pointer events into hover fades and clicks, and describes the
 * button to screen readers. Enter and leave go through setHovered(), which runs m_fade; each step
 * of the fade stores m_fillLevel and repaints. A press arms m_pressed, and a release inside the
 * square then emits clicked(). A screen reader's press emits the same signal without passing
 * through the mouse handlers.
 */
#include "ui/ActionButtonView.h"

#include "ui/AccessibleFactory.h"
#include "ui/ScrolledAway.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace quorvane {

namespace {

// A screen reader reads the button as a button, named by its tooltip, and
// presses it as a click does.
class ActionButtonAccessible : public QAccessibleWidget {
public:
    explicit ActionButtonAccessible(ActionButtonView* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Only adds to what Qt found: a widget Qt already reports as offscreen stays so.
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }
    QStringList actionNames() const override
    {
        return isCovered(widget()) ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || isCovered(widget()))
            return;
        // After the request: the click may take the button away.
        auto* button = static_cast<ActionButtonView*>(widget());
        QTimer::singleShot(0, button, [guard = QPointer<ActionButtonView>(button)] {
            if (guard)
                Q_EMIT guard->clicked();
        });
    }
};

QAccessibleInterface* actionButtonAccessible(const QString&, QObject* object)
{
    // Qt offers this factory objects of other classes too; null leaves them to the next one.
    if (auto* button = qobject_cast<ActionButtonView*>(object))
        return new ActionButtonAccessible(button);
    return nullptr;
}

} // namespace

ActionButtonView::ActionButtonView(const QString& icon, const QColor& color, qreal rotation, qreal size,
                                   bool isDestructive, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_rotation(rotation)
    , m_size(size)
    , m_destructive(isDestructive)
    , m_fade(new QVariantAnimation(this))
{
    installAccessibleFactoryOnce(actionButtonAccessible);
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(TimingCurves::easeOut());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fillLevel = value.toReal();
        update();
    });
}

QColor ActionButtonView::hoverFill() const
{
    if (!m_destructive)
        return Theme::windowBackground();
    QColor red = Theme::danger();
    red.setAlphaF(0.15);
    return red;
}

void ActionButtonView::setBaseFill(const QColor& fill)
{
    m_baseFill = fill;
    update();
}

void ActionButtonView::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // The new fade starts from the level now shown, so a reversal does not jump: leaving at 0.4
    // fades from 0.4 to 0, still over the full fadeMs.
    m_fade->stop();
    m_fade->setStartValue(m_fillLevel);
    m_fade->setEndValue(hovered ? 1.0 : 0.0);
    m_fade->start();
    Q_EMIT hoveredChanged(hovered);
}

void ActionButtonView::showHoverNow(bool hovered)
{
    // A fade left running would overwrite the level set here at its next step.
    m_fade->stop();
    m_hovered = hovered;
    m_fillLevel = hovered ? 1.0 : 0.0;
    update();
}

void ActionButtonView::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void ActionButtonView::leaveEvent(QEvent*)
{
    setHovered(false);
    // A release after this is no click until the button is pressed anew.
    m_pressed = false;
}

void ActionButtonView::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held disarms the click as well.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ActionButtonView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The widget that took the press also gets the release, wherever the pointer is by then, so
    // the place is checked. The position is rounded first: x = 27.6 becomes 28, just outside the 0
    // to 27 of the square.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, since a receiver may delete the button; no member is touched
    // after it.
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
}

void ActionButtonView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick double click is one more click on the
    // button, never a double click on the row.
    mousePressEvent(event);
}

bool ActionButtonView::event(QEvent* event)
{
    // Each change of tooltip replaces the accessible name, including one set by hand before.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QWidget::event(event);
}

void ActionButtonView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (m_baseFill.alpha() > 0)
        painter.fillPath(square, m_baseFill);
    if (m_fillLevel > 0) {
        painter.fillPath(square, Theme::withOpacity(hoverFill(), m_fillLevel));
    }

    // Rounded to whole pixels and never below 1: a size of 0.3 would round to 0 and ask for an
    // empty picture.
    const int pixels = std::max(1, int(std::lround(m_size)));
    const QPixmap symbol =
        SymbolIcons::pixmap(m_icon, QSize(pixels, pixels), m_color, painter.device()->devicePixelRatioF());
    if (symbol.isNull())
        return;
    // Only the symbol turns; the square stays upright.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre, so the rotation turns the symbol about its own middle. At
    // size 12 the picture spans -6 to 6, which is 8 to 20 in the 28 pixel square.
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_rotation);
    painter.drawPixmap(QRectF(-pixels / 2.0, -pixels / 2.0, pixels, pixels), symbol, QRectF(symbol.rect()));
}

} // namespace quorvane

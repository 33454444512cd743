/*
 * Carries the shared behaviour of a list row: hover and keyboard highlight, the button bar, and
 * the click that chooses the row. Event handlers and setters change the flags, then call
 * updateLook(), which asks the subclass whether the bar shows and schedules a repaint. Hover
 * events also write to the shared navigation state when one is set. Choosing the row, pressing a
 * button and hovering leave as signals.
 */
#include "picker/rows/ListRowView.h"

#include "ui/Theme.h"
#include "picker/state/PickerNavState.h"
#include "picker/rows/HairlinePanel.h"
#include "picker/rows/RowButtonBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

ListRowView::ListRowView(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    // Qt then repaints the widget when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a layout ask the row for a height that depends on its width, as wrapped content needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    m_layout->setSpacing(spacing);
}

ListRowView::~ListRowView() = default;

void ListRowView::setNavState(PickerNavState* navState)
{
    m_navState = navState;
}

// Changes this row's look only. Unlike enterEvent(), it neither writes the navigation state nor
// emits hoveredChanged().
void ListRowView::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    updateLook();
}

void ListRowView::setKeyboardHighlighted(bool highlighted)
{
    if (highlighted == m_keyboardHighlighted)
        return;
    m_keyboardHighlighted = highlighted;
    updateLook();
}

void ListRowView::updateLook()
{
    if (m_bar)
        m_bar->setVisible(showsBar());
    update();
}

void ListRowView::setBar(RowButtonBar* bar)
{
    // Deleting the old bar also takes it out of its layout and ends its connections. The row keeps
    // one bar at a time, and null leaves it without one. Visibility is not set here; updateLook()
    // does that.
    delete m_bar;
    m_bar = bar;
    if (m_bar)
        connect(m_bar, &RowButtonBar::triggered, this, &ListRowView::buttonTriggered);
}

RowButtonBar* ListRowView::hoverBar() const
{
    // Asks whether the bar would show if the row did, so the answer does not depend on the row
    // itself being on screen.
    return m_bar && m_bar->isVisibleTo(this) ? m_bar : nullptr;
}

std::optional<RowButton> ListRowView::buttonAt(const QPoint& pos) const
{
    const RowButtonBar* shown = hoverBar();
    if (!shown)
        return std::nullopt;
    // The bar expects its own coordinates, so its top left corner in the row is subtracted.
    return shown->buttonAt(pos - shown->geometry().topLeft());
}

void ListRowView::paintEvent(QPaintEvent*)
{
    if (!isLit())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    HairlinePanel::paint(painter, QRectF(rect()), cornerRadius, Theme::glassRowHover(), Theme::glassSeparator());
}

void ListRowView::enterEvent(QEnterEvent*)
{
    // There is no early return for an unchanged flag: setHovered() may have set it before, and the
    // navigation state must still be written.
    m_hovered = true;
    if (m_navState) {
        m_navState->setHoveredId(rowId());
        // The pointer takes over from the keyboard.
        if (m_navState->isUsingKeyboard())
            m_navState->setUsingKeyboard(false);
    }
    updateLook();
    Q_EMIT hoveredChanged(true);
}

void ListRowView::leaveEvent(QEvent*)
{
    m_hovered = false;
    // A press ends when the pointer leaves, so a later release does not choose the row.
    m_pressed = false;
    // Whatever another row wrote meanwhile: the last event wins.
    if (m_navState)
        m_navState->setHoveredId(std::nullopt);
    updateLook();
    Q_EMIT hoveredChanged(false);
}

void ListRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepting the press keeps it from going on to the parent widget.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No double-click action: the second click is one more single click.
    mousePressEvent(event);
}

void ListRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press that this row took itself.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signal goes out, and also when the release falls outside the row and
    // chooses nothing.
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint()))
        Q_EMIT selectRequested();
}

} // namespace quorvane

#include "picker/PickerPanelWindow.h"

#include "picker/PickerView.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPainter>

namespace quorvane {

std::atomic<bool> PickerPanelWindow::s_open{false};

PickerPanelWindow::PickerPanelWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    // Black at 15 %, blurred by 20, 8 down.
    , m_shadow(PickerView::cornerRadius, QColor(0, 0, 0, 38), 20, QPoint(0, 8))
{
}

PickerPanelWindow::~PickerPanelWindow()
{
    // Gone with the process's picker: nothing is open any more. The
    // controller is going too, so it is not told.
    onCloseAsked = {};
    onHiddenWhileOpen = {};
    markClosing();
}

void PickerPanelWindow::setShadowShown(bool shown)
{
    m_shadowShown = shown;
    if (layout())
        layout()->setContentsMargins(shadowRoom());
    update();
}

void PickerPanelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    markOpen();
}

void PickerPanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!isOpen())
        return;
    // Told while the answer still says open, so the close is logged as the
    // picker's own closes are; closed after it, whatever the controller did.
    if (onHiddenWhileOpen)
        onHiddenWhileOpen();
    markClosing();
}

void PickerPanelWindow::closeEvent(QCloseEvent* event)
{
    // Closing already (a fade-out), or nobody to close it: Qt hides it.
    if (!isOpen() || !onCloseAsked) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    onCloseAsked();
}

void PickerPanelWindow::paintEvent(QPaintEvent*)
{
    if (!m_shadowShown)
        return;
    QPainter painter(this);
    m_shadow.paint(painter, rect().marginsRemoved(shadowRoom()));
}

} // namespace quorvane

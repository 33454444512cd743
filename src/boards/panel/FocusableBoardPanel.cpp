#include "boards/panel/FocusableBoardPanel.h"

#include "platform/FrontApplication.h"
#include "platform/WindowFocusOffers.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvane {

FocusableBoardPanel::FocusableBoardPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Board"));
    setAccessibleName(QStringLiteral("Board panel"));
    setObjectName(QStringLiteral("boardPanel"));
    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    // The panel's size is the user's (and the controller's, which fits it
    // to the items): a control that shows for a moment must never widen it
    // past the screen's edge, as a layout's minimum size would.
    content->setSizeConstraint(QLayout::SetNoConstraint);
    m_leaveTimeout = new QTimer(this);
    m_leaveTimeout->setSingleShot(true);
    m_leaveTimeout->setInterval(1000);
    connect(m_leaveTimeout, &QTimer::timeout, this, &FocusableBoardPanel::endLeaving);
}

void FocusableBoardPanel::setAllowsKey(bool allows)
{
    if (m_allowsKey == allows)
        return;
    m_allowsKey = allows;
    applyFocusFlag();
}

void FocusableBoardPanel::applyFocusFlag()
{
    // Only showing the panel allows the keyboard in the window-manager
    // hints when a field asked for it; otherwise the hint says "never
    // focus me", so a click into the panel leaves the keyboard where it is.
    const bool refuse = !m_holdsKeyboard;
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
}

void FocusableBoardPanel::setFocusOffers(WindowFocusOffers* offers)
{
    if (m_offers == offers)
        return;
    if (m_offers)
        disconnect(m_offers, nullptr, this, nullptr);
    m_offers = offers;
    if (offers) {
        connect(offers, &WindowFocusOffers::offered, this, &FocusableBoardPanel::acceptOffer);
        connect(offers, &WindowFocusOffers::fellBackTo, this, &FocusableBoardPanel::passFallbackOn);
    }
}

void FocusableBoardPanel::acceptOffer(quint64 windowId)
{
    if (!internalWinId() || quint64(internalWinId()) != windowId || !isVisible() || !m_allowsKey || m_holdsKeyboard)
        return;
    // Come by the keyboard: the control it lands on shows its ring, as
    // after a Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    takeKeyboard(m_keyboardEntry ? m_keyboardEntry() : nullptr);
}

void FocusableBoardPanel::passFallbackOn(quint64 windowId)
{
    if (!internalWinId() || quint64(internalWinId()) != windowId || m_holdsKeyboard || !m_front)
        return;
    // Nobody chose the panel: the keyboard belongs to the program in front
    // before our windows, as if the panel were not there.
    if (const std::optional<FrontApp> app = m_front->lastForeign(); app && app->windowId != 0)
        m_front->activate(app->windowId);
}

void FocusableBoardPanel::takeKeyboard(QWidget* field)
{
    m_pendingField = field;
    if (!m_holdsKeyboard) {
        // Remember who had the keyboard: another program's window, or one
        // of ours (the settings window the panel was opened from).
        m_previousWindow.reset();
        m_previousOwnWindow.clear();
        if (m_front) {
            if (const auto front = m_front->frontmost()) {
                QWidget* ours = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->internalWinId() && quint64(top->internalWinId()) == front->windowId)
                        ours = top;
                if (ours && ours != this)
                    m_previousOwnWindow = ours;
                else if (!ours && front->windowId != 0)
                    m_previousWindow = front->windowId;
            }
        }
    }
    m_allowsKey = true;
    m_holdsKeyboard = true;
    applyFocusFlag();
    // Just given back, the keyboard is on its way to the other window and
    // Qt still counts the panel active until the server's word of it
    // arrives: asking now would be asking an active window. The request
    // waits for that word.
    if (m_leaving)
        return;
    activateForField();
}

void FocusableBoardPanel::activateForField()
{
    if (isActiveWindow()) {
        if (m_pendingField)
            m_pendingField->setFocus(Qt::OtherFocusReason);
        m_pendingField.clear();
        return;
    }
    if (QWindow* handle = windowHandle()) {
        raise();
        handle->requestActivate();
    }
}

void FocusableBoardPanel::endLeaving()
{
    if (!m_leaving)
        return;
    m_leaving = false;
    m_leaveTimeout->stop();
    if (m_holdsKeyboard)
        activateForField();
}

void FocusableBoardPanel::giveKeyboardBack()
{
    m_pendingField.clear();
    stopWatchingDialog();
    if (!m_holdsKeyboard)
        return;
    m_holdsKeyboard = false;
    const bool wasActive = isActiveWindow();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    applyFocusFlag();
    bool handedOn = false;
    if (m_front && m_previousWindow) {
        handedOn = m_front->activate(*m_previousWindow);
    } else if (m_previousOwnWindow && m_previousOwnWindow->isVisible()) { // a closed picker is not brought back
        m_previousOwnWindow->activateWindow();
        handedOn = true;
    }
    // Until Qt hears that the panel is no longer active (or, should the
    // manager keep the keyboard here, a while), a field that asks for the
    // keyboard again waits.
    m_leaving = wasActive && handedOn;
    if (m_leaving)
        m_leaveTimeout->start();
    m_previousWindow.reset();
    m_previousOwnWindow.clear();
}

bool FocusableBoardPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        m_leaving = false;
        m_leaveTimeout->stop();
        if (m_pendingField) {
            m_pendingField->setFocus(Qt::OtherFocusReason);
            m_pendingField.clear();
        }
        break;
    case QEvent::WindowDeactivate:
        if (m_leaving) {
            // The keyboard given back has left: a field that asked for it
            // since gets it now.
            endLeaving();
            break;
        }
        if (m_holdsKeyboard) {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog && dialog != this) {
                holdThrough(dialog);
                break;
            }
            // The user went to another window: it keeps the keyboard, and
            // the panel goes back to never taking it.
            m_holdsKeyboard = false;
            m_previousWindow.reset();
            m_previousOwnWindow.clear();
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
            applyFocusFlag();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool FocusableBoardPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && event->type() == QEvent::Hide) {
        stopWatchingDialog();
        // On the next turn: the code that ran the dialog may open another.
        QTimer::singleShot(0, this, &FocusableBoardPanel::resumeAfterDialog);
    }
    return QWidget::eventFilter(watched, event);
}

void FocusableBoardPanel::holdThrough(QWidget* dialog)
{
    if (!m_pendingField)
        m_pendingField = focusWidget();
    if (m_dialog == dialog)
        return;
    stopWatchingDialog();
    m_dialog = dialog;
    dialog->installEventFilter(this);
}

void FocusableBoardPanel::resumeAfterDialog()
{
    if (!m_holdsKeyboard || m_dialog)
        return;
    if (QWidget* next = QApplication::activeModalWidget(); next && next != this) {
        holdThrough(next);
        return;
    }
    if (isVisible())
        takeKeyboard(m_pendingField);
}

void FocusableBoardPanel::stopWatchingDialog()
{
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    m_dialog.clear();
}

void FocusableBoardPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_frameObserver && isVisible())
        m_frameObserver(geometry());
}

void FocusableBoardPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_frameObserver && isVisible())
        m_frameObserver(geometry());
}

void FocusableBoardPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground());
}

} // namespace quorvane

#include "boards/panel/PanelDialogLayer.h"

#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/panel/PanelDialogCard.h"
#include "ui/ScrolledAway.h"
#include "ui/FocusLoop.h"
#include "ui/Transition.h"
#include "ui/WindowDragArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace quorvane {

PanelDialogLayer::PanelDialogLayer(QWidget* parent)
    : QWidget(parent)
    , m_dragStrip(new WindowDragArea(this))
{
    // What it covers is out of a screen reader's reach too.
    markAsCover(this);
    // Its card gives back the keyboard it took, and no more.
    FocusableBoardPanel::markAsBorrower(this);
    if (parent)
        parent->installEventFilter(this);
}

void PanelDialogLayer::backdropPressed(QMouseEvent*) {}

void PanelDialogLayer::paintBackdrop(QPainter& painter)
{
    PanelDialogCard::paintBackdrop(painter, rect());
}

void PanelDialogLayer::coverParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void PanelDialogLayer::takeKeyboardNextTurn(QWidget* target, std::function<bool()> stillShown,
                                            std::function<void()> then)
{
    QPointer<QWidget> field(target);
    // Where the keyboard comes back to while the card shows, by the window
    // switcher too.
    FocusableBoardPanel::setBorrowerEntry(this, target);
    QTimer::singleShot(0, this, [field, stillShown = std::move(stillShown), then = std::move(then)] {
        if (!field || (stillShown && !stillShown()))
            return;
        if (FocusableBoardPanel* panel = boardPanelOf(field))
            panel->takeKeyboard(field);
        else
            field->setFocus(Qt::OtherFocusReason);
        if (then)
            then();
    });
}

void PanelDialogLayer::showAsWanted(bool wanted, int fadeInMs, bool keyboardBack, QWidget* focus,
                                    std::function<void()> focused)
{
    if (!switchShown(wanted))
        return;
    if (!wanted) {
        Transition::hide(this, 100);
        if (keyboardBack)
            giveKeyboardBack();
        return;
    }
    coverParent();
    placeCard();
    Transition::show(this, fadeInMs);
    raise();
    // The control exists and shows now; it can take the focus on the next
    // turn, unless the layer closed again meanwhile (and may still fade).
    takeKeyboardNextTurn(focus, [this] { return m_shown; }, std::move(focused));
}

bool PanelDialogLayer::switchShown(bool wanted)
{
    if (wanted == m_shown) {
        if (wanted)
            raise();
        return false;
    }
    m_shown = wanted;
    return true;
}

void PanelDialogLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* focus = window()->focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        m_keyboardBefore = focus;
}

void PanelDialogLayer::moveKeyboardOffCard()
{
    QWidget* focus = window()->focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return;
    const auto takes = [this](const QWidget* widget) {
        return widget && widget->isVisible() && widget->isEnabled() && widget->window() == window()
               && widget != this && !isAncestorOf(widget);
    };
    QWidget* back = m_keyboardBefore;
    // None had it, or it went meanwhile (a row made anew): where the window
    // switcher would put the keyboard, else the panel's first control Tab
    // reaches, else the panel itself.
    if (!takes(back))
        if (FocusableBoardPanel* panel = boardPanelOf(this))
            back = panel->keyboardEntry();
    for (QWidget* next = window()->nextInFocusChain(); !takes(back) && next && next != window();
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !next->focusProxy())
            back = next;
    (takes(back) ? back : window())->setFocus(Qt::OtherFocusReason);
}

void PanelDialogLayer::giveKeyboardBack()
{
    moveKeyboardOffCard();
    if (FocusableBoardPanel* panel = boardPanelOf(this))
        panel->returnBorrowedKeyboard();
}

void PanelDialogLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

void PanelDialogLayer::mousePressEvent(QMouseEvent* event)
{
    // The backdrop takes the press so the rows under it stay untouched.
    event->accept();
    backdropPressed(event);
}

void PanelDialogLayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelDialogLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_dragStrip->setGeometry(0, 0, width(), PanelDialogCard::panelHeaderHeight);
    placeCard();
}

bool PanelDialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        coverParent();
    return QWidget::eventFilter(watched, event);
}

bool PanelDialogLayer::focusNextPrevChild(bool next)
{
    FocusLoop::step(this, next);
    return true;
}

} // namespace quorvane

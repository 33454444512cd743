#include "boards/panel/FocusableBoardPanel.h"
#include "ui/NativeWindowId.h"

#include "platform/WindowFocusOffers.h"
#include "ui/KeyboardOwner.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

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
    // Only a field that asked lets the window manager give the panel the
    // keyboard; otherwise the hint says "never focus me", so a click into
    // the panel leaves the keyboard where it is.
    const bool refuse = !m_holdsKeyboard;
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
}

void FocusableBoardPanel::setKeyboardOwner(KeyboardOwner* owner)
{
    if (m_owner == owner)
        return;
    if (m_owner)
        disconnect(m_owner, nullptr, this, nullptr);
    m_owner = owner;
    if (owner)
        connect(owner, &KeyboardOwner::holderChanged, this, &FocusableBoardPanel::followOwner);
}

void FocusableBoardPanel::setFocusOffers(WindowFocusOffers* offers)
{
    if (m_offers == offers)
        return;
    if (m_offers)
        disconnect(m_offers, nullptr, this, nullptr);
    m_offers = offers;
    if (offers)
        connect(offers, &WindowFocusOffers::offered, this, &FocusableBoardPanel::acceptOffer);
}

void FocusableBoardPanel::acceptOffer(quint64 windowId)
{
    if (!nativeWindowId(*this) || nativeWindowId(*this) != windowId || !isVisible() || !m_allowsKey || m_holdsKeyboard)
        return;
    // Come by the keyboard: the control it lands on shows its ring, as
    // after a Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* card = borrowerEntry()) {
        takeKeyboard(card);
        // The user chose the panel: it keeps the keyboard once the card is
        // answered, as it does when the card came while it held it.
        m_heldForItself = true;
        return;
    }
    takeKeyboard(keyboardEntry());
}

namespace {

const char* const kBorrower = "quorvaneBorrowsKeyboard";
const char* const kBorrowerEntry = "quorvaneBorrowerEntry";

} // namespace

void FocusableBoardPanel::setBorrowerEntry(QWidget* borrower, QWidget* entry)
{
    if (borrower)
        borrower->setProperty(kBorrowerEntry, QVariant::fromValue(QPointer<QWidget>(entry)));
}

QWidget* FocusableBoardPanel::borrowerEntry() const
{
    // Children come in stacking order: the last that shows lies on top.
    QWidget* found = nullptr;
    for (QWidget* each : findChildren<QWidget*>()) {
        if (!each->isVisible() || Transition::isLeaving(each) || !each->property(kBorrower).toBool())
            continue;
        const QPointer<QWidget> entry = each->property(kBorrowerEntry).value<QPointer<QWidget>>();
        if (entry && entry->isVisible() && entry->isEnabled())
            found = entry;
    }
    return found;
}

void FocusableBoardPanel::markAsBorrower(QWidget* widget)
{
    if (widget)
        widget->setProperty(kBorrower, true);
}

bool FocusableBoardPanel::isInBorrower(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (widget->property(kBorrower).toBool())
            return true;
    return false;
}

void FocusableBoardPanel::takeKeyboard(QWidget* field)
{
    const bool borrowing = isInBorrower(field);
    // What the panel held before the first borrower stays noted beneath
    // every borrower after it.
    if (!borrowing)
        m_heldForItself = true;
    else if (!m_holdsKeyboard)
        m_heldForItself = false;
    m_lent = m_lent || borrowing;
    m_pendingField = field;
    m_allowsKey = true;
    m_holdsKeyboard = true;
    applyFocusFlag();
    Q_ASSERT(m_owner);
    m_taking = true;
    m_owner->take(this, field);
    m_taking = false;
    if (isActiveWindow() && m_pendingField) {
        m_pendingField->setFocus(Qt::OtherFocusReason);
        m_pendingField.clear();
    }
}

void FocusableBoardPanel::returnBorrowedKeyboard()
{
    if (!m_lent)
        return;
    m_lent = false;
    if (!m_heldForItself) {
        giveKeyboardBack();
        return;
    }
    // The panel had the keyboard before: it stays, on a control of the
    // panel rather than on the borrower's, which is going.
    m_pendingField.clear();
    QWidget* focus = focusWidget();
    if ((!focus || !focus->isVisible() || isInBorrower(focus)) && keyboardEntry())
        keyboardEntry()->setFocus(Qt::OtherFocusReason);
}

void FocusableBoardPanel::giveKeyboardBack()
{
    m_pendingField.clear();
    if (!m_holdsKeyboard)
        return;
    letGo();
    Q_ASSERT(m_owner);
    m_owner->release(this);
}

void FocusableBoardPanel::letGo()
{
    m_holdsKeyboard = false;
    m_heldForItself = false;
    m_lent = false;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    applyFocusFlag();
    Q_EMIT keyboardLetGo();
}

void FocusableBoardPanel::followOwner()
{
    if (m_taking || !m_holdsKeyboard || !m_owner || m_owner->holds(this))
        return;
    // The user went to another program: it keeps the keyboard, and the
    // panel goes back to never taking it.
    m_pendingField.clear();
    letGo();
}

bool FocusableBoardPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_pendingField && m_holdsKeyboard) {
        m_pendingField->setFocus(Qt::OtherFocusReason);
        m_pendingField.clear();
    }
    return QWidget::event(event);
}

void FocusableBoardPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_shown, true))
        Q_EMIT shownChanged(true);
}

void FocusableBoardPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (std::exchange(m_shown, false))
        Q_EMIT shownChanged(false);
}

void FocusableBoardPanel::closeEvent(QCloseEvent* event)
{
    if (!m_closeHandler || !isVisible()) {
        QWidget::closeEvent(event);
        return;
    }
    // The panel stays until its own close says it goes: a question about
    // unsaved work may keep it.
    event->ignore();
    m_closeHandler();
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

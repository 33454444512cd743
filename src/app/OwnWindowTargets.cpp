/*
 * Copies the keyboard owner's state into plain values under a lock, so that another thread can
 * choose a paste's destination without touching widgets. update() renews the copy on the owner's
 * signals and when the panel is set. targetFor() asks keyboardReturnsTo() first, then tries the
 * board panel, and otherwise answers nowhere with a notice.
 */
#include "app/OwnWindowTargets.h"
#include "ui/NativeWindowId.h"

#include "ui/KeyboardOwner.h"

#include <QCoreApplication>
#include <QWidget>

namespace quorvane {

OwnWindowTargets::OwnWindowTargets(KeyboardOwner& owner, QObject* parent) : QObject(parent), m_owner(owner)
{
    connect(&owner, &KeyboardOwner::holderChanged, this, &OwnWindowTargets::update);
    connect(&owner, &KeyboardOwner::handingBackChanged, this, &OwnWindowTargets::update);
    update();
}

void OwnWindowTargets::setBoardPanelWindow(QWidget* window)
{
    m_panel = window;
    update();
}

QString OwnWindowTargets::ownWindowNotice()
{
    return QStringLiteral("Nothing was pasted: a Quorvane window has the keyboard. Click the window to paste into, "
                          "then press the key again.");
}

void OwnWindowTargets::update()
{
    const quint64 panel = m_panel ? nativeWindowId(*m_panel) : 0;
    const QWidget* holder = m_owner.holder();
    const quint64 holderWindow = holder ? nativeWindowId(*holder) : 0;
    const auto destination = [](const std::optional<FrontApp>& program) -> std::optional<PasteDestination> {
        if (!program)
            return std::nullopt;
        return PasteDestination::program(program->windowId, program->bundleId, program->name);
    };
    const std::optional<PasteDestination> beneath = destination(m_owner.userProgram());
    const std::optional<PasteDestination> handingBackTo = destination(m_owner.programTakingKeyboardBack());
    // Everything is worked out before locking, so readers wait only for the assignments and see
    // all five values change together.
    std::lock_guard lock(m_lock);
    m_panelWindow = panel;
    m_holderWindow = holderWindow;
    m_oursHold = holder != nullptr;
    m_beneath = beneath;
    m_handingBackTo = handingBackTo;
}

PasteDestination OwnWindowTargets::targetFor(const GlobalKeyboard::FocusedWindow& focused) const
{
    // Must come before the lock below: this call takes the same mutex, which is not recursive.
    if (std::optional<PasteDestination> back = keyboardReturnsTo(focused))
        return *back;
    std::lock_guard lock(m_lock);
    // Zero means no known window; without the first test an unset panel would match it.
    if (focused.window != 0 && focused.window == m_panelWindow && m_beneath)
        return *m_beneath;
    return PasteDestination::nowhere(ownWindowNotice());
}

std::optional<PasteDestination> OwnWindowTargets::keyboardReturnsTo(const GlobalKeyboard::FocusedWindow& focused) const
{
    if (focused.window == 0)
        return std::nullopt;
    std::lock_guard lock(m_lock);
    if (focused.pid != QCoreApplication::applicationPid()) {
        // Once the focus is on the program being handed to, there is nothing left to redirect.
        if (m_handingBackTo && focused.window != m_handingBackTo->window)
            return m_handingBackTo;
        return std::nullopt;
    }
    // One whose id is not known yet is taken to hold it.
    const bool letGo = !m_oursHold || (m_holderWindow != 0 && focused.window != m_holderWindow);
    // With holder 5, our window 7 has let go and 5 has not; with a holder of unknown id, neither
    // has.
    if (letGo)
        return m_handingBackTo ? m_handingBackTo : m_beneath;
    return std::nullopt;
}

std::optional<PasteDestination> OwnWindowTargets::programBeneath() const
{
    std::lock_guard lock(m_lock);
    return m_beneath;
}

} // namespace quorvane

#include "app/KeyboardMonitor.h"

#include "store/DiagnosticLogger.h"

#include <algorithm>

// The picker gesture's state, shared by the keyboard thread and the main
// thread: whether the picker is asked for, shown or let go of, and the hold
// or close action waiting for its 0.3 s.

namespace quorvane {

bool KeyboardMonitor::isPickerMarkedVisible() const
{
    {
        std::lock_guard lock(m_lock);
        if (m_pickerAskedFor)
            return true;
        if (m_pickerLetGo)
            return false;
    }
    // The window itself: however it went (Escape, a pick, the window
    // manager's close, a click elsewhere), it is no longer open.
    return m_services.pickerWindowVisible && m_services.pickerWindowVisible();
}

void KeyboardMonitor::stamp()
{
    const TimePoint now = m_services.clock();
    std::lock_guard lock(m_lock);
    m_lastGestureActivityAt = now;
}

bool KeyboardMonitor::gestureRecentlyActive()
{
    const TimePoint now = m_services.clock();
    std::lock_guard lock(m_lock);
    return m_lastGestureActivityAt && now - *m_lastGestureActivityAt < m_services.timings.recentActivity;
}

void KeyboardMonitor::resetPickerState()
{
    // Keys typed while it was being asked for go wherever the keyboard is.
    m_line.openGate(0);
    {
        std::lock_guard lock(m_lock);
        ++m_pickerCloses;
        m_plainTakenByPicker.reset();
        m_pickerAskedFor = false;
        m_suppressingV = false;
        m_pickerReadyToClose = false;
        m_pickerKeyboardWindow = 0;
        m_pendingAction = 0;
    }
    stamp();
    requestGrabRefresh();
}

namespace {

// The display server's clock is 32 bits of milliseconds and wraps. A key
// typed in the same millisecond as the pick (a machine types that fast)
// counts as after it: read so, no paste is lost.
bool pressedAfter(quint64 serverTime, quint64 than)
{
    return than == 0 || serverTime == 0 || serverTimesApart(serverTime, than) >= 0;
}

} // namespace

void KeyboardMonitor::pickerClosed(quint64 closedAt)
{
    const std::optional<PasteDestination> beneath =
        m_services.programBeneath ? m_services.programBeneath() : std::nullopt;
    const quint64 picksBefore = m_line.pendingPasteMark();
    m_line.openGate(0);
    std::optional<KeyStamp> reread;
    std::optional<KeyStamp> tapped;
    std::optional<KeyStamp> plainAfterPick;
    quint64 token = 0;
    {
        // One section: a release read meanwhile finds either the picker's
        // close still waiting or the fresh press, never neither.
        std::lock_guard lock(m_lock);
        const bool closeWaits =
            pickersPressWaits() && !m_suppressForQueue && pressedAfter(m_pendingSince.serverTime, closedAt);
        const std::optional<KeyStamp> tap = std::exchange(m_tapTakenByPicker, std::nullopt);
        if (const std::optional<KeyStamp> plain = std::exchange(m_plainTakenByPicker, std::nullopt);
            plain && closedAt != 0 && pressedAfter(plain->serverTime, closedAt))
            plainAfterPick = plain;
        ++m_pickerCloses;
        m_pickerAskedFor = false;
        m_pickerReadyToClose = false;
        m_pickerKeyboardWindow = 0;
        // A press read after the window went, before it said so here, is
        // the window's already: its gesture stays.
        const bool pressAfterwards = m_suppressingV && m_pendingAction != 0 && m_pendingKind == Action::Hold;
        if (!pressAfterwards) {
            m_suppressingV = false;
            m_pendingAction = 0;
        }
        if (closeWaits) {
            reread = m_pendingSince;
            m_suppressingV = true;
            token = armAction(Action::Hold, *reread);
        } else if (tap && closedAt != 0 && pressedAfter(tap->serverTime, closedAt)) {
            tapped = tap;
        }
        if (reread || tapped) {
            // The pick came first: it is pasted, and a tap pastes again
            // after it, where the pick went.
            m_picksBeforePress = picksBefore;
            m_gestureHold = 0;
            m_pressTarget = beneath;
        }
    }
    stamp();
    requestGrabRefresh();
    // A Ctrl+Shift+V pressed after the pick, read while the picker was
    // still open: pasted after the pick, where the pick went.
    if (plainAfterPick) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_DECIDE"),
                                       {{QStringLiteral("branch"), QStringLiteral("shift-strip-after-pick")},
                                        {QStringLiteral("autorepeat"), QStringLiteral("0")},
                                        {QStringLiteral("consumed"), QStringLiteral("1")}});
        joinPlainPaste(beneath ? *beneath : PasteDestination::program(0, QString()), m_keyboard.holdKeys(),
                       plainAfterPick->serverTime);
    }
    if (reread) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_PRESS_REREAD"));
        startActionTimer(Action::Hold, token, reread->receivedAt);
    } else if (tapped) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_DECIDE"), {{QStringLiteral("branch"), QStringLiteral("tap-after-pick")},
                                                                        {QStringLiteral("autorepeat"), QStringLiteral("0")},
                                                                        {QStringLiteral("consumed"), QStringLiteral("1")}});
        giveTapBack(tapped->serverTime);
    }
}

void KeyboardMonitor::dismissPicker(const QString& reason)
{
    const bool wasVisible = isPickerMarkedVisible();
    bool wasShown;
    {
        std::lock_guard lock(m_lock);
        wasShown = m_pickerShowing;
        ++m_pickerCloses;
        m_plainTakenByPicker.reset();
        m_pickerAskedFor = false;
        m_suppressingV = false;
        m_pickerReadyToClose = false;
        m_pickerKeyboardWindow = 0;
        // Until the main thread has hidden it, the window says nothing of
        // whether the picker is open: this says it is not.
        m_pickerLetGo = wasVisible && wasShown;
    }
    stamp();
    m_line.openGate(0);
    if (!wasVisible)
        return;
    DiagnosticLogger::shared().log(QStringLiteral("PICKER_CLOSE"), {{QStringLiteral("reason"), reason}});
    requestGrabRefresh();
    // A hold and a second hold both decided while the main thread was busy:
    // the show still on its way finds the picker closed and does nothing,
    // so there is nothing to hide either.
    if (wasShown)
        onMain([this] {
            call(onHidePicker);
            std::lock_guard lock(m_lock);
            m_pickerLetGo = false;
        });
}

void KeyboardMonitor::pickerHoldsKeyboard(quint64 window)
{
    {
        std::lock_guard lock(m_lock);
        m_pickerKeyboardWindow = window;
    }
    m_line.openGate(window);
}

bool KeyboardMonitor::claimQuickTapPaste()
{
    if (isPickerMarkedVisible())
        return false;
    std::lock_guard lock(m_lock);
    if (!m_suppressingV || m_suppressForQueue)
        return false;
    // The picker took this press: gone, it has yet to say whether a pick
    // came before it (pickerClosed()).
    if (pickersPressWaits())
        return false;
    m_suppressingV = false;
    m_pendingAction = 0;
    return true;
}

bool KeyboardMonitor::claimHoldFire(quint64 token)
{
    if (isPickerMarkedVisible())
        return false;
    std::lock_guard lock(m_lock);
    if (!m_suppressingV || m_pendingAction != token)
        return false;
    m_pendingAction = 0;
    m_pressTarget.reset();
    m_pickerAskedFor = true;
    m_pickerReadyToClose = false;
    m_pickerShowing = false;
    m_pickerShownAt.reset();
    m_pickerKeyboardWindow = 0;
    m_pickerLetGo = false;
    return true;
}

bool KeyboardMonitor::claimCloseFire(quint64 token)
{
    std::lock_guard lock(m_lock);
    if (m_pendingAction != token)
        return false;
    m_pendingAction = 0;
    return true;
}

// Any thread, once a hold was claimed: the keys typed from Ctrl+V's press
// on wait at the line's gate until the picker has the keyboard, and are
// typed into it then. The picker itself is shown on the main thread.
void KeyboardMonitor::askForPicker()
{
    quint64 hold;
    {
        std::lock_guard lock(m_lock);
        hold = std::exchange(m_gestureHold, 0);
    }
    PasteRequest gate;
    gate.kind = PasteRequest::Kind::picker;
    gate.target = PasteDestination::gate();
    gate.keysHeld = hold;
    m_line.add(std::move(gate));
    onMain([this] { showClaimedPicker(); });
}

// Main thread, once a hold was claimed (here or on the keyboard thread).
// A second hold that closed the picker again before the main thread got
// here leaves nothing to show.
void KeyboardMonitor::showClaimedPicker()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_pickerAskedFor || m_pickerShowing)
            return;
        m_pickerShowing = true;
    }
    refreshGrabs();
    call(onShowPicker);
    const TimePoint now = m_services.clock();
    std::lock_guard lock(m_lock);
    // Counted from when the show was done: a main thread slow to show it
    // has not lost the show.
    m_pickerShownAt = now;
    // From here on the window tells whether the picker is open; without
    // one to ask, the monitor's own mark stands until the picker closes.
    if (m_services.pickerWindowVisible)
        m_pickerAskedFor = false;
}

// Our own stroke took the keyboard while V was held, so its release will not
// come: a hold not yet decided is dropped rather than read as a quick tap.
bool KeyboardMonitor::abandonHold()
{
    if (isPickerMarkedVisible())
        return false;
    std::lock_guard lock(m_lock);
    if (!m_suppressingV)
        return false;
    m_suppressingV = false;
    m_pendingAction = 0;
    return true;
}

// Under the lock: a Ctrl+V the open picker took as the start of a close is
// down and waits.
bool KeyboardMonitor::pickersPressWaits() const
{
    return m_suppressingV && m_pendingAction != 0 && m_pendingKind == Action::Close;
}

// A press the open picker took as the start of a close counts too: a pick
// closing the picker meanwhile makes it the window's (see pickerClosed()).
bool KeyboardMonitor::isPressUndecided() const
{
    std::lock_guard lock(m_lock);
    return m_pendingAction != 0;
}

// The picker was asked for and never came on screen (its show was lost):
// the next Ctrl+V starts afresh rather than being swallowed for good.
bool KeyboardMonitor::healIfPickerStateIsStale()
{
    {
        const TimePoint now = m_services.clock();
        std::lock_guard lock(m_lock);
        if (!m_pickerAskedFor || !m_pickerShownAt || now - *m_pickerShownAt <= m_services.timings.healAfter)
            return false;
    }
    if (m_services.pickerWindowVisible && m_services.pickerWindowVisible())
        return false;
    resetPickerState();
    DiagnosticLogger::shared().log(QStringLiteral("PICKER_STATE_SELFHEAL"));
    return true;
}

// Hold and close actions fire 0.3 s after V went down: by a timer on the
// main thread while V is still held, or, when that thread is late, at the
// first key event that comes 0.3 s or more after the press. A release
// before that cancels them by dropping their token; whichever of the two
// comes second finds another token (or none) and does nothing.
quint64 KeyboardMonitor::armAction(Action action, const KeyStamp& since)
{
    const quint64 token = ++m_actionSeq;
    m_pendingAction = token;
    m_pendingKind = action;
    m_pendingSince = since;
    return token;
}

void KeyboardMonitor::startActionTimer(Action action, quint64 token, TimePoint pressedAt)
{
    onMain([this, action, token, pressedAt] {
        // Counted from the press: a main thread that comes to it late
        // waits only for what is left.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_services.clock() - pressedAt);
        const auto remaining = std::clamp(m_services.timings.hold - elapsed, std::chrono::milliseconds(0),
                                          m_services.timings.hold);
        m_services.startTimer(remaining, [this, action, token] { fireAction(action, token); });
    });
}

void KeyboardMonitor::scheduleAction(Action action, const KeyEvent& event)
{
    quint64 token;
    {
        std::lock_guard lock(m_lock);
        token = armAction(action, {event.serverTime, event.receivedAt});
    }
    startActionTimer(action, token, event.receivedAt);
}

void KeyboardMonitor::fireAction(Action action, quint64 token)
{
    if (action == Action::Hold) {
        if (claimHoldFire(token))
            askForPicker();
        return;
    }
    if (claimCloseFire(token))
        dismissPicker(QStringLiteral("second-cmdv"));
}

std::chrono::milliseconds KeyboardMonitor::elapsedSince(const KeyStamp& from, const KeyEvent& event)
{
    using std::chrono::milliseconds;
    if (from.serverTime != 0 && event.serverTime != 0) {
        // The server stamps each key as it is typed, however late we read it.
        const qint32 diff = serverTimesApart(event.serverTime, from.serverTime);
        return milliseconds(std::max(diff, 0));
    }
    return std::max(std::chrono::duration_cast<milliseconds>(event.receivedAt - from.receivedAt), milliseconds(0));
}

// Keyboard thread, before each key is routed: a hold or close whose 0.3 s
// had passed when this key came fires now, whatever the main thread is
// doing, so the key is read as the user meant it (a release after a hold
// is no tap). The picker itself is shown when the main thread gets to it.
void KeyboardMonitor::settleDueAction(const KeyEvent& event)
{
    if (event.endedByStroke)
        return; // our own stroke's doing, not a time the user chose
    quint64 token;
    Action action;
    {
        std::lock_guard lock(m_lock);
        if (m_pendingAction == 0 || elapsedSince(m_pendingSince, event) < m_services.timings.hold)
            return;
        token = m_pendingAction;
        action = m_pendingKind;
    }
    fireAction(action, token);
}
} // namespace quorvane

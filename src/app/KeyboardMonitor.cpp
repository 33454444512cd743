#include "app/KeyboardMonitor.h"

#include "app/PasteQueue.h"
#include "picker/PickerDialogState.h"
#include "app/QuickWipeShortcut.h"
#include "boards/BoardSession.h"
#include "platform/Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QMetaObject>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;
const KeyChord kCtrlShiftV = Qt::CTRL | Qt::SHIFT | Qt::Key_V;
const KeyChord kEscape = KeyChord(Qt::Key_Escape);

constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers held(const KeyEvent& event) { return event.modifiers & kHeldModifiers; }

// Only Ctrl+V itself is the gesture: Ctrl+Alt+V, Ctrl+Super+V and the like
// are other programs' shortcuts and must reach them unchanged.
bool isPlainCtrl(const KeyEvent& event) { return held(event) == Qt::ControlModifier; }

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

void logDecision(const QString& branch)
{
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_DECIDE"), {{QStringLiteral("branch"), branch},
                                                                    {QStringLiteral("autorepeat"), flag(false)},
                                                                    {QStringLiteral("consumed"), flag(true)}});
}

void call(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

} // namespace

// Lets the keyboard thread reach the monitor only while it exists: the
// monitor clears it under the mutex, which waits for a key being handled.
struct KeyboardMonitor::HandlerGuard {
    std::mutex mutex;
    KeyboardMonitor* monitor = nullptr;
};

KeyboardMonitor::KeyboardMonitor(const Services& services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_keyboard(*services.keyboard),
      m_paste(*services.keyboard, services.frontApplication,
              services.clipboardManager ? &services.clipboardManager->pasteboard() : nullptr, services.keyboardOwner,
              services.showProblem)
{
    m_paste.setRefusedHandler([this](const QString& notice) {
        if (onPasteRefused)
            onPasteRefused(notice);
    });
    if (!m_services.clock)
        m_services.clock = [] { return std::chrono::steady_clock::now(); };
    if (!m_services.startTimer) {
        m_services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(fire));
        };
    }
    connect(&m_keyboard, &GlobalKeyboard::grabsReestablished, this, &KeyboardMonitor::onGrabsReestablished,
            Qt::QueuedConnection);
    if (m_services.pasteQueue) {
        connect(m_services.pasteQueue, &PasteQueue::activeChanged, this, &KeyboardMonitor::refreshGrabs);
        // A step of an earlier queue still settling holds back no Ctrl+V
        // of the new one.
        connect(m_services.pasteQueue, &PasteQueue::started, this, [this] {
            std::lock_guard lock(m_lock);
            m_queueAdvancePending = false;
        });
    }
    m_keysBehind = std::make_unique<KeysBehindPastes>(
        [this](quint64 keysHeld) {
            --m_pastesOnTheirWay;
            if (keysHeld)
                m_keyboard.letGoOfKeys(keysHeld);
        },
        m_services.startTimer,
        KeysBehindPastes::Limits{m_services.timings.pasteLanding, m_services.timings.pasteRead});
    if (m_services.clipboardManager)
        connect(&m_services.clipboardManager->pasteboard(), &Pasteboard::readByAnotherProgram, this, [this] {
            // Told as the request comes in: the keys behind the paste go
            // after the answer, on a later turn of the event loop.
            QTimer::singleShot(0, this, [this] { m_keysBehind->clipboardRead(); });
        });
    if (BoardSession* board = m_services.boardSession) {
        connect(board, &BoardSession::activeChanged, this, &KeyboardMonitor::refreshGrabs);
        // A board item on the clipboard is pasted into the front window,
        // like a pick; the board has already waited its moment.
        connect(board, &BoardSession::pasteRequested, this, [this] { postSyntheticPaste(true, takeBoardLanding()); });
        connect(board, &BoardSession::pasteFailed, this, [this] {
            if (const SyntheticPaste::Landed landed = takeBoardLanding())
                landed(false);
        });
    }
}

KeyboardMonitor::~KeyboardMonitor() { stopMonitoring(); }

template <typename F>
void KeyboardMonitor::onMain(F&& f)
{
    // Dropped with the monitor if it is gone before the main thread gets to it.
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Starting and stopping

bool KeyboardMonitor::startMonitoring()
{
    if (m_monitoring)
        return true;
    m_startFailure = StartFailure::None;
    m_startFailureMessage.clear();
    if (!m_keyboard.isAvailable()) {
        fail(StartFailure::KeyboardUnavailable, m_keyboard.unavailableReason());
        return false;
    }

    m_guard = std::make_shared<HandlerGuard>();
    m_guard->monitor = this;
    m_keyboard.setEventHandler([guard = m_guard](const KeyEvent& event) {
        std::lock_guard lock(guard->mutex);
        if (guard->monitor)
            guard->monitor->handle(event);
    });
    m_monitoring = true;
    m_grabbedChords.clear();
    m_holdingChords.clear();
    refreshGrabs();
    if (!m_monitoring)
        return false; // refreshGrabs() found Ctrl+V taken and stopped again

    DiagnosticLogger::shared().log(QStringLiteral("EVENT_TAP_ACTIVE"));
    logSecureInputStatus(m_keyboard);
    return true;
}

bool KeyboardMonitor::isGrabInPlace() const
{
    if (!m_monitoring)
        return false;
    const QList<GrabResult> grabs = m_keyboard.grabs();
    return std::any_of(grabs.cbegin(), grabs.cend(), [](const GrabResult& g) {
        return g.chord == kCtrlV && g.status == GrabStatus::Grabbed;
    });
}

void KeyboardMonitor::setQuickWipeWatched(bool watched)
{
    m_quickWipeWatched = watched;
    refreshGrabs();
}

void KeyboardMonitor::logSecureInputStatus(GlobalKeyboard& keyboard)
{
    if (keyboard.otherWindowHoldsKeyboardGrab().value_or(false))
        DiagnosticLogger::shared().log(QStringLiteral("SECURE_INPUT_ACTIVE"), {{QStringLiteral("active"), QStringLiteral("true")}});
}

void KeyboardMonitor::stopMonitoring()
{
    if (m_guard) {
        m_keyboard.setEventHandler(nullptr);
        std::lock_guard lock(m_guard->mutex);
        m_guard->monitor = nullptr;
    }
    m_guard.reset();
    if (m_monitoring || !m_grabbedChords.isEmpty())
        m_keyboard.setGrabs({});
    m_grabbedChords.clear();
    m_holdingChords.clear();
    m_monitoring = false;
}

void KeyboardMonitor::fail(StartFailure failure, const QString& message)
{
    m_startFailure = failure;
    m_startFailureMessage = message;
    if (failure == StartFailure::ShortcutTaken) {
        DiagnosticLogger::shared().log(QStringLiteral("SHORTCUT_TAKEN"),
                                       {{QStringLiteral("chord"), chordName(kCtrlV)}});
        // Queued: the owner may well replace this monitor in its answer.
        onMain([this, message] {
            if (onShortcutTaken)
                onShortcutTaken(message);
        });
    } else {
        DiagnosticLogger::shared().logError(QStringLiteral("Failed to grab Ctrl+V — keyboard monitor not started"),
                                            message);
    }
}

QString KeyboardMonitor::shortcutTakenMessage(const KeyChord& chord)
{
    return QStringLiteral("%1 is taken by another program, so holding it cannot open Quorvane. "
                          "Quit the program that uses %1 as a global shortcut, then try again.")
        .arg(chordName(chord));
}

// ---------------------------------------------------------------------------
// Grabs: only what the routing needs at the moment

QList<KeyChord> KeyboardMonitor::boardChords()
{
    QList<KeyChord> chords;
    for (int key = Qt::Key_1; key <= Qt::Key_9; ++key)
        chords.append(Qt::META | Qt::ALT | Qt::Key(key));
    chords.append(Qt::META | Qt::ALT | Qt::Key_0);
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        chords.append(Qt::META | Qt::ALT | Qt::Key(key));
    return chords;
}

std::optional<int> KeyboardMonitor::boardItemIndex(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & kHeldModifiers) != (Qt::MetaModifier | Qt::AltModifier))
        return std::nullopt;
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_1;
    if (key == Qt::Key_0)
        return 9;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 10 + (key - Qt::Key_A);
    return std::nullopt;
}

QList<KeyChord> KeyboardMonitor::wantedChords() const
{
    QList<KeyChord> chords = {kCtrlV, kCtrlShiftV};
    if (isPickerMarkedVisible() || queueActive())
        chords.append(kEscape);
    if (boardActive())
        chords.append(boardChords());
    if (m_quickWipeWatched)
        chords.append(QuickWipeShortcut::chord());
    return chords;
}

void KeyboardMonitor::requestGrabRefresh()
{
    onMain([this] { refreshGrabs(); });
}

// The chords whose press asks for a paste of ours: what is typed right
// after them waits for that paste.
QList<KeyChord> KeyboardMonitor::holdingChords() const
{
    QList<KeyChord> chords = {kCtrlShiftV};
    if (queueActive())
        chords.append(kCtrlV);
    if (boardActive())
        chords.append(boardChords());
    return chords;
}

void KeyboardMonitor::refreshGrabs()
{
    if (!m_monitoring)
        return;
    const QList<KeyChord> wanted = wantedChords();
    const QList<KeyChord> holding = holdingChords();
    if (wanted == m_grabbedChords && holding == m_holdingChords)
        return;
    m_grabbedChords = wanted;
    m_holdingChords = holding;
    reportGrabs(m_keyboard.setGrabs(wanted, holding));
}

void KeyboardMonitor::reportGrabs(const QList<GrabResult>& results)
{
    QStringList taken;
    for (const GrabResult& result : results) {
        if (result.chord == kCtrlV && result.status != GrabStatus::Grabbed) {
            stopMonitoring();
            if (result.status == GrabStatus::TakenByAnotherProgram)
                fail(StartFailure::ShortcutTaken, shortcutTakenMessage(kCtrlV));
            else
                fail(StartFailure::KeyboardUnavailable,
                     QStringLiteral("The keyboard layout has no V key that Ctrl+V could be grabbed on."));
            return;
        }
        if (result.status == GrabStatus::TakenByAnotherProgram)
            taken.append(chordName(result.chord));
    }
    // Plain-text paste or board keys held by another program: the gesture
    // still works, so this is only recorded.
    if (!taken.isEmpty())
        DiagnosticLogger::shared().log(QStringLiteral("SHORTCUT_TAKEN"),
                                       {{QStringLiteral("chord"), taken.join(QStringLiteral(", "))}});
}

void KeyboardMonitor::onGrabsReestablished(const QList<GrabResult>& results)
{
    if (!m_monitoring)
        return;
    reportGrabs(results);
    if (!m_monitoring) {
        resetPickerState();
        if (m_startFailure == StartFailure::KeyboardUnavailable)
            call(onAccessibilityRevoked);
    }
}

// ---------------------------------------------------------------------------
// Picker state

bool KeyboardMonitor::isPickerMarkedVisible() const
{
    std::lock_guard lock(m_lock);
    return m_pickerVisible;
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
    {
        std::lock_guard lock(m_lock);
        m_pickerVisible = false;
        m_suppressingV = false;
        m_pickerReadyToClose = false;
        m_pendingAction = 0;
    }
    stamp();
    requestGrabRefresh();
}

void KeyboardMonitor::dismissPicker(const QString& reason)
{
    bool wasVisible;
    bool wasShown;
    {
        std::lock_guard lock(m_lock);
        wasVisible = m_pickerVisible;
        wasShown = m_pickerShownAt.has_value();
        m_pickerVisible = false;
        m_suppressingV = false;
        m_pickerReadyToClose = false;
    }
    stamp();
    if (!wasVisible)
        return;
    DiagnosticLogger::shared().log(QStringLiteral("PICKER_CLOSE"), {{QStringLiteral("reason"), reason}});
    requestGrabRefresh();
    // A hold and a second hold both decided while the main thread was busy:
    // the show still on its way finds the picker closed and does nothing,
    // so there is nothing to hide either.
    if (wasShown)
        onMain([this] { call(onHidePicker); });
}

bool KeyboardMonitor::claimQuickTapPaste()
{
    std::lock_guard lock(m_lock);
    if (!m_suppressingV || m_pickerVisible || m_suppressForQueue)
        return false;
    m_suppressingV = false;
    m_pendingAction = 0;
    return true;
}

bool KeyboardMonitor::claimHoldFire(quint64 token)
{
    std::lock_guard lock(m_lock);
    if (!m_suppressingV || m_pendingAction != token || m_pickerVisible)
        return false;
    m_pendingAction = 0;
    m_pickerVisible = true;
    m_pickerReadyToClose = false;
    m_pickerShownAt.reset();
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

// Main thread, once a hold was claimed (here or on the keyboard thread).
// A second hold that closed the picker again before the main thread got
// here leaves nothing to show.
void KeyboardMonitor::showClaimedPicker()
{
    {
        const TimePoint now = m_services.clock();
        std::lock_guard lock(m_lock);
        if (!m_pickerVisible || m_pickerShownAt)
            return;
        m_pickerShownAt = now;
    }
    refreshGrabs();
    call(onShowPicker);
}

// Our own stroke took the keyboard while V was held, so its release will not
// come: a hold not yet decided is dropped rather than read as a quick tap.
bool KeyboardMonitor::abandonHold()
{
    std::lock_guard lock(m_lock);
    if (!m_suppressingV || m_pickerVisible)
        return false;
    m_suppressingV = false;
    m_pendingAction = 0;
    return true;
}

bool KeyboardMonitor::healIfPickerStateIsStale()
{
    {
        // Counted from the show: until the main thread has shown the
        // picker, its window cannot be visible yet.
        const TimePoint now = m_services.clock();
        std::lock_guard lock(m_lock);
        if (!m_pickerVisible || !m_pickerShownAt || now - *m_pickerShownAt <= m_services.timings.healAfter)
            return false;
    }
    if (!m_services.pickerWindowVisible || m_services.pickerWindowVisible())
        return false;
    resetPickerState();
    DiagnosticLogger::shared().log(QStringLiteral("PICKER_STATE_SELFHEAL"));
    return true;
}

void KeyboardMonitor::logIfRecent(const QString& phase, const QString& reason, bool picker, bool suppressing,
                                  bool autoRepeat)
{
    if (!gestureRecentlyActive())
        return;
    DiagnosticLogger::shared().log(QStringLiteral("V_PASSTHROUGH"), {{QStringLiteral("phase"), phase},
                                                                     {QStringLiteral("reason"), reason},
                                                                     {QStringLiteral("picker"), flag(picker)},
                                                                     {QStringLiteral("suppressing"), flag(suppressing)},
                                                                     {QStringLiteral("autorepeat"), flag(autoRepeat)}});
}

// Hold and close actions fire 0.3 s after V went down: by a timer on the
// main thread while V is still held, or, when that thread is late, at the
// first key event that comes 0.3 s or more after the press. A release
// before that cancels them by dropping their token; whichever of the two
// comes second finds another token (or none) and does nothing.
void KeyboardMonitor::scheduleAction(Action action, const KeyEvent& event)
{
    quint64 token;
    {
        std::lock_guard lock(m_lock);
        token = ++m_actionSeq;
        m_pendingAction = token;
        m_pendingKind = action;
        m_pendingSince = {event.serverTime, event.receivedAt};
    }
    onMain([this, action, token, pressedAt = event.receivedAt] {
        // Counted from the press: a main thread that comes to it late
        // waits only for what is left.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_services.clock() - pressedAt);
        const auto remaining = std::clamp(m_services.timings.hold - elapsed, std::chrono::milliseconds(0),
                                          m_services.timings.hold);
        m_services.startTimer(remaining, [this, action, token] { fireAction(action, token); });
    });
}

void KeyboardMonitor::fireAction(Action action, quint64 token)
{
    if (action == Action::Hold) {
        if (claimHoldFire(token))
            showClaimedPicker();
        return;
    }
    if (claimCloseFire(token))
        dismissPicker(QStringLiteral("second-cmdv"));
}

std::chrono::milliseconds KeyboardMonitor::elapsedSince(const KeyStamp& from, const KeyEvent& event)
{
    using std::chrono::milliseconds;
    if (from.serverTime != 0 && event.serverTime != 0) {
        // The server stamps each key as it is typed, however late we read
        // it; its clock is 32 bits of milliseconds and wraps.
        const auto diff = qint32(quint32(event.serverTime) - quint32(from.serverTime));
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
    if (action == Action::Hold) {
        if (claimHoldFire(token))
            onMain([this] { showClaimedPicker(); });
        return;
    }
    if (claimCloseFire(token))
        dismissPicker(QStringLiteral("second-cmdv"));
}

bool KeyboardMonitor::queueActive() const
{
    return m_services.pasteQueue && m_services.pasteQueue->isActiveThreadSafe();
}

bool KeyboardMonitor::boardActive() const
{
    return m_services.boardSession && m_services.boardSession->isActiveThreadSafe();
}

// ---------------------------------------------------------------------------
// Routing, on the keyboard thread

void KeyboardMonitor::handle(const KeyEvent& event)
{
    settleDueAction(event);
    // A press that arrives while no key holds the keyboard is one of our
    // grabbed chords: the focused window never saw it.
    m_eventReachedOnlyUs = event.isPress() && m_heldBy == Qt::Key_unknown;
    if (m_eventReachedOnlyUs)
        m_heldBy = event.key;
    else if (event.isRelease() && (event.endedByStroke || event.key == m_heldBy))
        m_heldBy = Qt::Key_unknown;

    m_unclaimedHold = event.keysHeld;
    if (event.isRelease())
        handleRelease(event);
    else
        handlePress(event);
    // The press asked for no paste after all: what follows it need not wait.
    if (const quint64 keysHeld = std::exchange(m_unclaimedHold, 0))
        m_keyboard.letGoOfKeys(keysHeld);
}

void KeyboardMonitor::pasteInOrder(std::function<void(SyntheticPaste::Landed)> paste)
{
    const quint64 keysHeld = std::exchange(m_unclaimedHold, 0);
    ++m_pastesOnTheirWay;
    onMain([this, keysHeld, paste = std::move(paste)] { paste(m_keysBehind->pasteOnItsWay(keysHeld)); });
}

void KeyboardMonitor::typeOnInOrder(std::function<void()> type)
{
    if (m_pastesOnTheirWay.load() > 0)
        onMain([this, type = std::move(type)]() mutable { m_keysBehind->typeOn(std::move(type)); });
    else
        type();
}

SyntheticPaste::Landed KeyboardMonitor::takeBoardLanding()
{
    if (m_boardLandings.empty())
        return {};
    SyntheticPaste::Landed landed = std::move(m_boardLandings.front());
    m_boardLandings.pop_front();
    return landed;
}

// Lets a key through after all. Only a grabbed press needs typing again:
// keys that came during another key's hold, and all releases, were never
// the focused window's to begin with.
void KeyboardMonitor::pass(const KeyEvent& event)
{
    // A modifier pressed while the keys are held goes with the key it
    // modifies; typed alone it could open a menu bar.
    if (m_eventReachedOnlyUs && !event.isAutoRepeat && !isModifierKey(event.key))
        typeOnInOrder([this, chord = event.chord()] { m_keyboard.postStroke(chord); });
}

bool KeyboardMonitor::isModifierKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// A key pressed while another key still holds the keyboard for us (V, or a
// board chord) would be lost to the focused window: fast typists often press
// the next key before letting go of V. During an undecided hold the user has
// evidently typed on, so the Ctrl+V was a tap: it is pasted first, then the
// key is typed, in that order. Other keys held for us follow the work
// already handed to the main thread (the picker's show, a queue step).
void KeyboardMonitor::typeOnDuringHold(const KeyEvent& event)
{
    if (isModifierKey(event.key) || event.isAutoRepeat)
        return;
    const KeyChord chord = event.chord();
    if (claimQuickTapPaste()) {
        logDecision(QStringLiteral("quick-tap-rollover"));
        stamp();
        cancelPendingPaste();
        giveTapBack([this, chord] { m_keyboard.postStroke(chord); });
        return;
    }
    onMain([this, chord] { m_keysBehind->typeOn([this, chord] { m_keyboard.postStroke(chord); }); });
}

// The tap's Ctrl+V, then `then` (a key typed during the tap). Typed here on
// the keyboard thread, at once: keys the user types after the tap go
// straight to their window, and a main thread busy for seconds must not let
// them overtake it. Only a field of ours pastes on the main thread; the
// keys typed after the tap go to that same thread's window, after it.
void KeyboardMonitor::giveTapBack(std::function<void()> then)
{
    // Behind a paste of ours still on its way, the tap waits its turn.
    if (ownTextInputHasFocus() || m_pastesOnTheirWay.load() > 0) {
        onMain([this, then = std::move(then)]() mutable {
            m_keysBehind->typeOn([this, then = std::move(then)] {
                m_paste.postTap();
                if (then)
                    then();
                call(onCmdVTap);
            });
        });
        return;
    }
    m_paste.typeTap();
    if (then)
        then();
    onMain([this] { call(onCmdVTap); });
}

void KeyboardMonitor::handleRelease(const KeyEvent& event)
{
    if (event.key != Qt::Key_V)
        return;
    {
        std::lock_guard lock(m_lock);
        if (m_suppressForQueue) {
            m_suppressForQueue = false;
            m_suppressingV = false;
            return;
        }
    }
    if (queueActive()) {
        {
            std::lock_guard lock(m_lock);
            if (m_suppressingV) {
                m_suppressingV = false;
                return;
            }
        }
        logIfRecent(QStringLiteral("up"), QStringLiteral("queue-plain"), false, false, false);
        return;
    }
    if (event.endedByStroke && abandonHold()) {
        DiagnosticLogger::shared().log(QStringLiteral("GESTURE_ABANDONED"),
                                       {{QStringLiteral("reason"), QStringLiteral("stroke")}});
        return;
    }
    if (claimQuickTapPaste()) {
        logDecision(QStringLiteral("quick-tap"));
        stamp();
        cancelPendingPaste();
        giveTapBack();
        return;
    }
    if (!isPickerMarkedVisible()) {
        logIfRecent(QStringLiteral("up"), QStringLiteral("normal-keyup"), false, false, false);
        return;
    }
    const bool textFocus = ownTextInputHasFocus();
    {
        std::lock_guard lock(m_lock);
        m_suppressingV = false;
        m_pendingAction = 0;
        if (!textFocus) {
            m_pickerReadyToClose = true;
            return;
        }
    }
    logIfRecent(QStringLiteral("up"), QStringLiteral("textfocus"), true, false, false);
}

void KeyboardMonitor::handlePress(const KeyEvent& event)
{
    if (m_quickWipeWatched && QuickWipeShortcut::matches(event.key, event.modifiers)) {
        if (!event.isAutoRepeat)
            onMain([this] { call(onQuickWipe); });
        return;
    }
    if (event.key == Qt::Key_Escape) {
        if (queueActive()) {
            onMain([this] {
                if (m_services.pasteQueue)
                    m_services.pasteQueue->stop();
                call(onQueueStopped);
            });
            return;
        }
        if (isPickerMarkedVisible()) {
            const bool dialogOpen = m_services.dialogState && m_services.dialogState->isOpen();
            onMain([this, dialogOpen] {
                if (dialogOpen)
                    call(onDismissDialogs);
                else
                    dismissPicker(QStringLiteral("esc"));
            });
            return;
        }
    }

    // A field of the board panel is no place for a board key's character:
    // the item goes to the program the user works in (the panel hands the
    // keyboard back as the paste starts). Other fields of ours type it.
    if (boardActive() && (!ownTextInputHasFocus() || m_focus.isInBoardPanel())) {
        if (const std::optional<int> index = boardItemIndex(event.key, event.modifiers)) {
            if (event.isAutoRepeat)
                return;
            logDecision(QStringLiteral("board"));
            pasteInOrder([this, index = *index](SyntheticPaste::Landed landed) {
                if (!m_services.boardSession || !m_services.boardSession->paste(index)) {
                    landed(false);
                    return;
                }
                m_boardLandings.push_back(std::move(landed));
            });
            return;
        }
    }

    if (event.key != Qt::Key_V) {
        if (m_eventReachedOnlyUs)
            pass(event);
        else
            typeOnDuringHold(event);
        return;
    }
    if (m_eventReachedOnlyUs) {
        // A fresh grabbed press means every key of the last hold went up,
        // so a gesture still waiting for its release lost it: start over
        // rather than swallow V for good.
        std::lock_guard lock(m_lock);
        if (m_suppressingV) {
            m_suppressingV = false;
            m_suppressForQueue = false;
            m_pendingAction = 0;
        }
    }
    if (isPickerMarkedVisible())
        handleVPressWithPickerOpen(event);
    else
        handleVPress(event);
}

void KeyboardMonitor::handleVPressWithPickerOpen(const KeyEvent& event)
{
    if (healIfPickerStateIsStale()) {
        if (event.isAutoRepeat)
            return;
        logIfRecent(QStringLiteral("down"), QStringLiteral("heal"), true, false, false);
        pass(event);
        return;
    }
    const bool textFocus = ownTextInputHasFocus();
    if (isPlainCtrl(event) && !textFocus) {
        {
            std::lock_guard lock(m_lock);
            if (!m_pickerReadyToClose || m_suppressingV)
                return;
            m_suppressingV = true;
        }
        stamp();
        scheduleAction(Action::Close, event);
        return;
    }
    if (!textFocus)
        return; // the picker is open: stray V presses stay out of other windows
    if (isPlainCtrl(event) && event.isAutoRepeat)
        return;
    bool suppressing;
    {
        std::lock_guard lock(m_lock);
        suppressing = m_suppressingV;
    }
    logIfRecent(QStringLiteral("down"), QStringLiteral("textfocus"), true, suppressing,
                !isPlainCtrl(event) && event.isAutoRepeat);
    pass(event);
}

void KeyboardMonitor::handleVPress(const KeyEvent& event)
{
    {
        std::lock_guard lock(m_lock);
        if (m_suppressingV)
            return; // repeats and extra presses while a gesture runs
    }
    const Qt::KeyboardModifiers modifiers = held(event);
    if (!(modifiers & Qt::ControlModifier)) {
        logIfRecent(QStringLiteral("down"), QStringLiteral("no-gesture"), false, false, event.isAutoRepeat);
        pass(event);
        return;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (event.isAutoRepeat)
            return;
        logDecision(QStringLiteral("shift-strip"));
        stamp();
        pasteInOrder([this](SyntheticPaste::Landed landed) { plainTextPaste(std::move(landed)); });
        return;
    }
    if (!isPlainCtrl(event)) {
        pass(event);
        return;
    }
    if (queueActive()) {
        {
            std::lock_guard lock(m_lock);
            if (m_queueAdvancePending)
                return;
            m_queueAdvancePending = true;
            m_suppressingV = true;
            m_suppressForQueue = true;
        }
        logDecision(QStringLiteral("queue"));
        pasteInOrder([this](SyntheticPaste::Landed landed) { queueStep(std::move(landed)); });
        return;
    }
    if (event.isAutoRepeat)
        return;
    {
        std::lock_guard lock(m_lock);
        m_suppressingV = true;
    }
    stamp();
    scheduleAction(Action::Hold, event);
}

// ---------------------------------------------------------------------------
// Work on the main thread

void KeyboardMonitor::plainTextPaste(SyntheticPaste::Landed landed)
{
    if (ClipboardManager* store = m_services.clipboardManager) {
        Pasteboard& pasteboard = store->pasteboard();
        if (const std::optional<QString> text = pasteboard.contents().text) {
            const QByteArray utf8 = text->toUtf8();
            PasteboardPayload payload;
            payload.set(PasteboardWriter::plainTextUtf8Type(), utf8);
            payload.set(PasteboardWriter::plainTextType(), utf8);
            // Our own write: the poll must not take the rewrite for a copy.
            store->writeOwn(payload);
        }
    }
    // As a pick from the picker: the user's Ctrl and Shift are let go of
    // before the stroke is typed, so that their release never lands in the
    // middle of it.
    schedulePendingPaste(std::chrono::milliseconds(0), std::move(landed));
}

void KeyboardMonitor::queueStep(SyntheticPaste::Landed landed)
{
    postSyntheticPaste(false, std::move(landed));
    PasteQueue* queue = m_services.pasteQueue;
    const quint64 run = queue ? queue->run() : 0;
    m_services.startTimer(m_services.timings.queueAdvance, [this, queue, run] {
        // The queue was stopped or another began meanwhile: that one is
        // not this step's to move on.
        if (!queue || queue->run() != run)
            return;
        {
            std::lock_guard lock(m_lock);
            m_queueAdvancePending = false;
        }
        if (!queue->isActiveThreadSafe())
            return;
        if (queue->advance())
            call(onQueueAdvanced);
        else
            call(onQueueCompleted);
    });
}

void KeyboardMonitor::postSyntheticPaste(bool forceExternal, SyntheticPaste::Landed landed)
{
    if (QThread::currentThread() != thread()) {
        onMain([this, forceExternal, landed = std::move(landed)] { postSyntheticPaste(forceExternal, landed); });
        return;
    }
    m_paste.post(forceExternal, std::move(landed));
}

std::function<void(std::chrono::milliseconds)> KeyboardMonitor::pasteScheduler()
{
    QPointer<KeyboardMonitor> guarded(this);
    return [guarded](std::chrono::milliseconds delay) {
        if (guarded)
            guarded->schedulePendingPaste(delay);
    };
}

void KeyboardMonitor::schedulePendingPaste(std::chrono::milliseconds delay)
{
    schedulePendingPaste(delay, {});
}

void KeyboardMonitor::schedulePendingPaste(std::chrono::milliseconds delay, SyntheticPaste::Landed landed)
{
    if (QThread::currentThread() != thread()) {
        onMain([this, delay, landed = std::move(landed)] { schedulePendingPaste(delay, landed); });
        return;
    }
    quint64 generation;
    {
        std::lock_guard lock(m_lock);
        generation = ++m_pasteGeneration;
    }
    // The paste this one supersedes will never be made.
    if (const SyntheticPaste::Landed superseded = std::exchange(m_pendingLanded, {}))
        superseded(false);
    m_pendingLanded = std::move(landed);
    m_pendingLandedGeneration = generation;
    DiagnosticLogger::shared().log(
        QStringLiteral("PASTE_SCHEDULE"),
        {{QStringLiteral("gen"), QString::number(generation)},
         {QStringLiteral("delay"), QString::asprintf("%.2f", std::chrono::duration<double>(delay).count())}});
    m_services.startTimer(delay, [this, generation] { firePendingPaste(generation, std::chrono::milliseconds(0)); });
}

void KeyboardMonitor::firePendingPaste(quint64 generation, std::chrono::milliseconds waited)
{
    bool current;
    {
        std::lock_guard lock(m_lock);
        current = m_pasteGeneration == generation;
    }
    if (!current) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_SKIP"),
                                       {{QStringLiteral("gen"), QString::number(generation)},
                                        {QStringLiteral("reason"), QStringLiteral("superseded")}});
        if (const SyntheticPaste::Landed cancelled = takePendingLanded(generation))
            cancelled(false);
        return;
    }
    const Timings& timings = m_services.timings;
    const Qt::KeyboardModifiers held = m_keyboard.heldModifiers() & kHeldModifiers;
    if (held && waited < timings.modifiersUpLimit) {
        const std::chrono::milliseconds next = waited + timings.modifiersUpPoll;
        m_services.startTimer(timings.modifiersUpPoll, [this, generation, next] { firePendingPaste(generation, next); });
        return;
    }
    LogDetails details{{QStringLiteral("gen"), QString::number(generation)}};
    if (waited.count() > 0)
        details.insert(QStringLiteral("keysUpAfterMs"), QString::number(waited.count()));
    if (held)
        details.insert(QStringLiteral("stillHeld"), QStringLiteral("1"));
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_FIRE"), details);
    postSyntheticPaste(false, takePendingLanded(generation));
}

SyntheticPaste::Landed KeyboardMonitor::takePendingLanded(quint64 generation)
{
    if (generation != m_pendingLandedGeneration)
        return {};
    return std::exchange(m_pendingLanded, {});
}

void KeyboardMonitor::cancelPendingPaste()
{
    quint64 generation;
    {
        std::lock_guard lock(m_lock);
        generation = ++m_pasteGeneration;
    }
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_CANCEL"), {{QStringLiteral("gen"), QString::number(generation)}});
}

} // namespace quorvane

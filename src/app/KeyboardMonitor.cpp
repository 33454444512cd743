#include "app/KeyboardMonitor.h"

#include "app/PasteQueue.h"
#include "app/QuickWipeShortcut.h"
#include "boards/BoardSession.h"
#include "picker/PickerDialogState.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QCoreApplication>
#include <QMetaObject>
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
      m_line(*services.pasteLine)
{
    if (!m_services.clock)
        m_services.clock = [] { return std::chrono::steady_clock::now(); };
    if (!m_services.startTimer) {
        m_services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(fire));
        };
    }
    connect(&m_keyboard, &GlobalKeyboard::grabsReestablished, this, &KeyboardMonitor::onGrabsReestablished,
            Qt::QueuedConnection);
    if (m_services.pasteQueue)
        connect(m_services.pasteQueue, &PasteQueue::activeChanged, this, &KeyboardMonitor::refreshGrabs);
    if (BoardSession* board = m_services.boardSession)
        connect(board, &BoardSession::activeChanged, this, &KeyboardMonitor::refreshGrabs);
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

// The chords whose press may ask for a paste of ours, or for the picker:
// what is typed right after them waits for it. A plain tap of Ctrl+V is
// one: the window must get its paste before the keys typed after it.
QList<KeyChord> KeyboardMonitor::holdingChords() const
{
    QList<KeyChord> chords = {kCtrlV, kCtrlShiftV};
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
        m_pickerAskedFor = false;
        m_suppressingV = false;
        m_pickerReadyToClose = false;
        m_pickerKeyboardWindow = 0;
        m_pendingAction = 0;
    }
    stamp();
    requestGrabRefresh();
}

void KeyboardMonitor::dismissPicker(const QString& reason)
{
    const bool wasVisible = isPickerMarkedVisible();
    bool wasShown;
    {
        std::lock_guard lock(m_lock);
        wasShown = m_pickerShowing;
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
    fireAction(action, token);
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
    // The press asked for nothing after all: what follows it need not wait,
    // once the keys already on their way have been typed.
    m_line.letGoWhenDone(claimHold());
}

KeyboardMonitor::KeyPlace KeyboardMonitor::placeOfKeys() const
{
    KeyPlace place;
    place.focused = m_keyboard.focusedWindow();
    const bool ours = place.focused && place.focused->window != 0
                      && place.focused->pid == QCoreApplication::applicationPid();
    // A field of ours counts only while a window of ours has the keyboard:
    // gone to another program, Qt may not have heard of it yet.
    place.ownField = ownTextInputHasFocus() && (!place.focused || ours);
    return place;
}

// Where the user types now, as the display server says: a field of ours
// (when it takes the paste), another program's window, or a window of ours
// that leads elsewhere or nowhere.
PasteDestination KeyboardMonitor::targetOfKey(const KeyPlace& place, bool intoOwnField) const
{
    if (intoOwnField && place.ownField)
        return PasteDestination::ownField();
    const std::optional<GlobalKeyboard::FocusedWindow>& focused = place.focused;
    if (!focused || focused->window == 0)
        return PasteDestination::nowhere(QStringLiteral("Nothing was pasted: no window has the keyboard."));
    if (focused->pid == QCoreApplication::applicationPid())
        return m_services.ownWindowTarget ? m_services.ownWindowTarget(*focused) : PasteDestination::nowhere();
    return PasteDestination::program(focused->window, focused->windowClass);
}

void KeyboardMonitor::joinLine(PasteRequest request) { m_line.add(std::move(request)); }

// Lets a key through after all. Only a grabbed press needs typing again:
// keys that came during another key's hold, and all releases, were never
// the focused window's to begin with.
void KeyboardMonitor::pass(const KeyEvent& event)
{
    if (m_eventReachedOnlyUs && !event.isAutoRepeat)
        m_line.typeOn(event.chord(), event.serverTime);
}

// A key pressed while another key still holds the keyboard for us (V, a
// board chord, or the hold of a paste) would be lost to the focused window:
// fast typists often press the next key before letting go of V. During an
// undecided hold the user has evidently typed on, so the Ctrl+V was a tap:
// it is pasted first, then the key is typed, in that order. Other keys
// follow the pastes and the picker already asked for, through the line.
void KeyboardMonitor::typeOnDuringHold(const KeyEvent& event)
{
    if (event.isAutoRepeat)
        return;
    if (!isModifierKey(event.key) && claimQuickTapPaste()) {
        logDecision(QStringLiteral("quick-tap-rollover"));
        stamp();
        giveTapBack();
    }
    m_line.typeOn(event.chord(), event.serverTime);
}

// The tap's Ctrl+V joins the line at once, ahead of the keys typed after
// it, which the keyboard holds from the press: a main thread busy for
// seconds cannot let them overtake it. A field of ours pastes; any other
// window gets Ctrl+V itself, whatever its class.
void KeyboardMonitor::giveTapBack()
{
    // A pick still waiting for its turn would paste the same item again.
    m_line.cancelPendingPaste();
    PasteRequest tap;
    tap.kind = PasteRequest::Kind::tap;
    const KeyPlace place = placeOfKeys();
    if (place.ownField) {
        tap.target = PasteDestination::ownField();
    } else if (const std::optional<GlobalKeyboard::FocusedWindow>& focused = place.focused;
               focused && focused->window != 0) {
        tap.target = PasteDestination::program(focused->window, focused->windowClass);
    } else {
        // Nobody to ask: the stroke goes wherever the keys go.
        tap.target = PasteDestination::program(0, QString());
    }
    {
        std::lock_guard lock(m_lock);
        tap.keysHeld = std::exchange(m_gestureHold, 0);
    }
    joinLine(std::move(tap));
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
    if (event.endedByStroke && abandonHold()) {
        DiagnosticLogger::shared().log(QStringLiteral("GESTURE_ABANDONED"),
                                       {{QStringLiteral("reason"), QStringLiteral("stroke")}});
        std::lock_guard lock(m_lock);
        m_unclaimedHold = std::exchange(m_gestureHold, 0);
        return;
    }
    if (claimQuickTapPaste()) {
        logDecision(QStringLiteral("quick-tap"));
        stamp();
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
    if (handleBoardKey(event))
        return;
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
        quint64 lost = 0;
        {
            std::lock_guard lock(m_lock);
            if (m_suppressingV) {
                m_suppressingV = false;
                m_suppressForQueue = false;
                m_pendingAction = 0;
                lost = std::exchange(m_gestureHold, 0);
            }
        }
        m_line.letGoWhenDone(lost);
    }
    if (isPickerMarkedVisible())
        handleVPressWithPickerOpen(event);
    else
        handleVPress(event);
}

// A board key pastes an item of the open board while no field of ours has
// the keyboard. In a field of ours it pastes nothing, and types nothing
// either: typed on, the chord would put its digit or letter in the text.
bool KeyboardMonitor::handleBoardKey(const KeyEvent& event)
{
    if (!boardActive())
        return false;
    const std::optional<int> index = boardItemIndex(event.key, event.modifiers);
    if (!index)
        return false;
    const KeyPlace place = placeOfKeys();
    if (place.ownField)
        return true;
    if (event.isAutoRepeat)
        return true;
    BoardSession* board = m_services.boardSession;
    const std::optional<BoardSession::HotkeyPaste> item = board->takeForHotkey(*index);
    if (!item)
        return true; // past the end, or a bouncing key
    logDecision(QStringLiteral("board"));
    PasteRequest paste;
    paste.kind = PasteRequest::Kind::boardKey;
    paste.target = targetOfKey(place, false);
    paste.content = [item = *item]() -> PasteContent { return BoardSession::contentFor(item); };
    paste.keysHeld = claimHold();
    paste.ended = [board, index = *index](bool pasted) { board->hotkeyPasteEnded(index, pasted); };
    joinLine(std::move(paste));
    return true;
}

// The picker held the keyboard, and now another program's window has it.
bool KeyboardMonitor::pickerLostKeyboard(const KeyPlace& place) const
{
    {
        std::lock_guard lock(m_lock);
        if (m_pickerKeyboardWindow == 0)
            return false;
    }
    return place.focused && place.focused->window != 0 && place.focused->pid != QCoreApplication::applicationPid();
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
    const KeyPlace place = placeOfKeys();
    if (pickerLostKeyboard(place)) {
        // The window switcher or a click took the keyboard to another
        // program before the picker heard of it: this Ctrl+V is that
        // program's, not the picker's.
        dismissPicker(QStringLiteral("keyboard-elsewhere"));
        handleVPress(event);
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
        PasteRequest plain;
        plain.kind = PasteRequest::Kind::plainText;
        plain.target = targetOfKey(placeOfKeys(), true);
        plain.plainText = true;
        plain.keysHeld = claimHold();
        joinLine(std::move(plain));
        return;
    }
    if (!isPlainCtrl(event)) {
        pass(event);
        return;
    }
    if (queueActive()) {
        if (event.isAutoRepeat)
            return;
        {
            std::lock_guard lock(m_lock);
            m_suppressingV = true;
            m_suppressForQueue = true;
        }
        logDecision(QStringLiteral("queue"));
        PasteRequest step;
        step.kind = PasteRequest::Kind::queueStep;
        step.target = targetOfKey(placeOfKeys(), true);
        step.keysHeld = claimHold();
        // A step that can go nowhere is not taken: the item waits for the
        // next Ctrl+V in a window that takes it.
        if (step.target.kind != PasteDestination::Kind::nowhere) {
            PasteQueue* queue = m_services.pasteQueue;
            const std::optional<PasteQueue::Step> taken = queue->takeStep();
            if (!taken) {
                m_line.letGoWhenDone(step.keysHeld);
                return;
            }
            step.content = [item = taken->item]() -> PasteContent { return PasteboardWriter().payloadFor(item); };
            if (taken->next)
                step.afterwards = [item = *taken->next]() -> std::optional<PasteboardPayload> {
                    return PasteboardWriter().payloadFor(item);
                };
            step.ended = [self = QPointer<KeyboardMonitor>(this), queue, step = *taken](bool pasted) {
                const bool more = queue->stepPasted(step, pasted);
                if (self)
                    call(more ? self->onQueueAdvanced : self->onQueueCompleted);
            };
        }
        joinLine(std::move(step));
        return;
    }
    if (event.isAutoRepeat)
        return;
    {
        std::lock_guard lock(m_lock);
        m_suppressingV = true;
        m_gestureHold = std::exchange(m_unclaimedHold, 0);
    }
    stamp();
    scheduleAction(Action::Hold, event);
}

} // namespace quorvane

#include "app/KeyboardMonitor.h"

#include "app/PasteQueue.h"
#include "app/QuickWipeShortcut.h"
#include "boards/BoardSession.h"
#include "picker/PickerDialogState.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QCoreApplication>
#include <QPointer>

// The routing of each key, on the keyboard thread: what a press or release
// of V, Escape, a board key or any other key means now, and which paste
// joins the line for it.

namespace quorvane {

namespace {

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

void logDecision(const QString& branch)
{
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_DECIDE"), {{QStringLiteral("branch"), branch},
                                                                    {QStringLiteral("autorepeat"), flag(false)},
                                                                    {QStringLiteral("consumed"), flag(true)}});
}

} // namespace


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
    // The keyboard between two windows (one of ours went): the paste goes
    // to whichever takes the keys, and is withheld when none does.
    if (!focused || focused->window == 0)
        return PasteDestination::program(0, QString());
    // A window of ours answers for itself, the way back included.
    if (focused->pid == QCoreApplication::applicationPid())
        return m_services.ownWindowTarget ? m_services.ownWindowTarget(*focused) : PasteDestination::nowhere();
    if (const std::optional<PasteDestination> back = keyboardReturnsTo(*focused))
        return *back;
    return PasteDestination::program(focused->window, focused->windowClass);
}

std::optional<PasteDestination> KeyboardMonitor::keyboardReturnsTo(const GlobalKeyboard::FocusedWindow& focused) const
{
    std::optional<PasteDestination> back =
        m_services.keyboardReturnsTo ? m_services.keyboardReturnsTo(focused) : std::nullopt;
    // Another program passed over is rare, and otherwise hard to tell from
    // a paste gone astray.
    if (back && focused.pid != QCoreApplication::applicationPid())
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_PASSED_OVER"),
                                       {{QStringLiteral("focused"), QString::number(focused.window, 16)},
                                        {QStringLiteral("focusedClass"), focused.windowClass},
                                        {QStringLiteral("to"), QString::number(back->window, 16)}});
    return back;
}

void KeyboardMonitor::joinLine(PasteRequest request) { m_line.add(std::move(request)); }

void KeyboardMonitor::joinPlainPaste(PasteDestination target, quint64 keysHeld, quint64 handedOnAt)
{
    PasteRequest plain;
    plain.kind = PasteRequest::Kind::plainText;
    plain.target = std::move(target);
    plain.plainText = true;
    plain.keysHeld = keysHeld;
    if (handedOnAt != 0)
        m_line.addHandedOn(std::move(plain), handedOnAt);
    else
        joinLine(std::move(plain));
}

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
void KeyboardMonitor::giveTapBack(quint64 handedOnAt)
{
    // A pick still waiting for its turn would paste the same item again;
    // one that joined before this Ctrl+V went down is pasted before it.
    quint64 picksBefore;
    std::optional<PasteDestination> fixedTarget;
    {
        std::lock_guard lock(m_lock);
        picksBefore = m_picksBeforePress;
        fixedTarget = std::exchange(m_pressTarget, std::nullopt);
    }
    m_line.cancelPendingPaste(picksBefore);
    PasteRequest tap;
    tap.kind = PasteRequest::Kind::tap;
    const KeyPlace place = fixedTarget ? KeyPlace() : placeOfKeys();
    if (fixedTarget) {
        tap.target = *fixedTarget;
    } else if (place.ownField) {
        tap.target = PasteDestination::ownField();
    } else if (const std::optional<GlobalKeyboard::FocusedWindow>& focused = place.focused;
               focused && focused->window != 0) {
        // A window only passed through while the keyboard goes back to the
        // program beneath (one of ours that went, or the manager's fallback)
        // hands the tap on to that program; one of ours that holds the
        // keyboard gets the Ctrl+V the user pressed there.
        if (const std::optional<PasteDestination> back = keyboardReturnsTo(*focused))
            tap.target = *back;
        else
            tap.target = PasteDestination::program(focused->window, focused->windowClass);
    } else {
        // Nobody to ask, or the keyboard between two windows: the stroke
        // goes to whichever window takes the keys.
        tap.target = PasteDestination::program(0, QString());
    }
    {
        std::lock_guard lock(m_lock);
        tap.keysHeld = std::exchange(m_gestureHold, 0);
    }
    // Decided once its press no longer held the keys (a press the picker
    // took, handed on as it closed): the keys typed from now on wait for
    // it all the same.
    if (tap.keysHeld == 0)
        tap.keysHeld = m_keyboard.holdKeys();
    if (handedOnAt != 0)
        m_line.addHandedOn(std::move(tap), handedOnAt);
    else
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
    // The picker may close (a pick) while this release is read; each
    // section below acts only if it did not, else the release is read
    // again, as one read after the close.
    const quint64 closesBefore = pickerCloses();
    if (claimQuickTapPaste()) {
        logDecision(QStringLiteral("quick-tap"));
        stamp();
        giveTapBack();
        return;
    }
    if (!isPickerMarkedVisible()) {
        {
            std::lock_guard lock(m_lock);
            if (m_pickerCloses == closesBefore) {
                // A tap of a press the picker took, let go of once its
                // window had gone: the picker tells where it goes when it
                // says it went.
                if (pickersPressWaits() && !event.endedByStroke) {
                    m_tapTakenByPicker = m_pendingSince;
                    m_suppressingV = false;
                    m_pendingAction = 0;
                    return;
                }
            }
        }
        if (pickerCloses() != closesBefore) {
            handleRelease(event);
            return;
        }
        logIfRecent(QStringLiteral("up"), QStringLiteral("normal-keyup"), false, false, false);
        return;
    }
    const bool textFocus = ownTextInputHasFocus();
    {
        std::lock_guard lock(m_lock);
        if (m_pickerCloses == closesBefore) {
            // A close let go of too soon: nothing, unless a pick closes the
            // picker after all, made before this press (see pickerClosed()).
            if (pickersPressWaits() && !event.endedByStroke)
                m_tapTakenByPicker = m_pendingSince;
            m_suppressingV = false;
            m_pendingAction = 0;
            if (!textFocus) {
                m_pickerReadyToClose = true;
                return;
            }
        }
    }
    if (pickerCloses() != closesBefore) {
        handleRelease(event);
        return;
    }
    logIfRecent(QStringLiteral("up"), QStringLiteral("textfocus"), true, false, false);
}

quint64 KeyboardMonitor::pickerCloses() const
{
    std::lock_guard lock(m_lock);
    return m_pickerCloses;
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
            onMain([this, dialogOpen, key = event.chord(), serverTime = event.serverTime] {
                if (dialogOpen)
                    call(onDismissDialogs);
                else if (isPickerMarkedVisible())
                    dismissPicker(QStringLiteral("esc"));
                else
                    // The picker closed (a pick, say) before this Escape was
                    // acted on: it is the program's, typed after what came
                    // before it.
                    m_line.typeOn(key, serverTime);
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
    const quint64 closesBefore = pickerCloses();
    if (isPickerMarkedVisible())
        handleVPressWithPickerOpen(event, closesBefore);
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
    const std::optional<int> index = KeyboardChords::boardItemIndex(event.key, event.modifiers);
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

void KeyboardMonitor::handleVPressWithPickerOpen(const KeyEvent& event, quint64 closesBefore)
{
    if (healIfPickerStateIsStale()) {
        if (event.isAutoRepeat)
            return;
        logIfRecent(QStringLiteral("down"), QStringLiteral("heal"), true, false, false);
        pass(event);
        return;
    }
    // A repeat is the press that opened the picker, still held: while a
    // slow window manager has not yet handed the picker the keyboard, the
    // program beneath still has it, and that is no sign the user left.
    const KeyPlace place = placeOfKeys();
    if (!event.isAutoRepeat && pickerLostKeyboard(place)) {
        // The window switcher or a click took the keyboard to another
        // program before the picker heard of it: this Ctrl+V is that
        // program's, not the picker's.
        dismissPicker(QStringLiteral("keyboard-elsewhere"));
        handleVPress(event);
        return;
    }
    const bool textFocus = ownTextInputHasFocus();
    if (KeyboardChords::isPlainCtrl(event) && !textFocus) {
        quint64 token = 0;
        {
            std::lock_guard lock(m_lock);
            // The picker closed (a pick, say) while this press was read: it
            // never was the picker's, and the picker, gone, will not ask
            // for it. Armed within this one section, a close is found
            // waiting by a pick that closes the picker from here on.
            if (m_pickerCloses == closesBefore) {
                // A press that is no repeat was pressed afresh: the hold
                // that opened the picker is over, whether or not its
                // release was read as such (the field had the focus then).
                if (m_suppressingV || (!m_pickerReadyToClose && event.isAutoRepeat))
                    return;
                m_pickerReadyToClose = true;
                m_suppressingV = true;
                token = armAction(Action::Close, {event.serverTime, event.receivedAt});
            }
        }
        if (token == 0) {
            handleVPress(event);
            return;
        }
        stamp();
        startActionTimer(Action::Close, token, event.receivedAt);
        return;
    }
    if (!textFocus) {
        // The picker is open: stray V presses stay out of other windows.
        // One it closed under (a pick) is a press like any other; a
        // Ctrl+Shift+V becomes the program's if a pick made before it
        // closes the picker (see pickerClosed()).
        bool closedMeanwhile;
        {
            std::lock_guard lock(m_lock);
            closedMeanwhile = m_pickerCloses != closesBefore;
            if (!closedMeanwhile && !event.isAutoRepeat
                && KeyboardChords::held(event) == (Qt::ControlModifier | Qt::ShiftModifier))
                m_plainTakenByPicker = KeyStamp{event.serverTime, event.receivedAt};
        }
        if (closedMeanwhile)
            handleVPress(event);
        return;
    }
    if (KeyboardChords::isPlainCtrl(event) && event.isAutoRepeat)
        return;
    bool suppressing;
    {
        std::lock_guard lock(m_lock);
        suppressing = m_suppressingV;
    }
    logIfRecent(QStringLiteral("down"), QStringLiteral("textfocus"), true, suppressing,
                !KeyboardChords::isPlainCtrl(event) && event.isAutoRepeat);
    pass(event);
}

void KeyboardMonitor::handleVPress(const KeyEvent& event)
{
    {
        std::lock_guard lock(m_lock);
        if (m_suppressingV)
            return; // repeats and extra presses while a gesture runs
    }
    const Qt::KeyboardModifiers modifiers = KeyboardChords::held(event);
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
        joinPlainPaste(targetOfKey(placeOfKeys(), true), claimHold());
        return;
    }
    if (!KeyboardChords::isPlainCtrl(event)) {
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
            // An item whose file has gone pastes nothing, as from anywhere
            // else: no empty text, no link to nothing.
            step.content = [item = taken->item]() -> PasteContent {
                if (PasteboardWriter::lacksItsFile(item))
                    return ClipboardManager::missingFileNotice({item});
                return PasteboardWriter().payloadFor(item);
            };
            if (taken->next)
                step.afterwards = [item = *taken->next]() -> std::optional<PasteboardPayload> {
                    if (PasteboardWriter::lacksItsFile(item))
                        return std::nullopt; // its own step tells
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
    const quint64 picksBefore = m_line.pendingPasteMark();
    {
        std::lock_guard lock(m_lock);
        m_suppressingV = true;
        m_gestureHold = std::exchange(m_unclaimedHold, 0);
        m_picksBeforePress = picksBefore;
        m_pressTarget.reset();
        m_tapTakenByPicker.reset();
    }
    stamp();
    scheduleAction(Action::Hold, event);
}
} // namespace quorvane

#pragma once

#include "app/KeyboardChords.h"
#include "app/OwnTextFocus.h"
#include "app/PasteLine.h"
#include "platform/GlobalKeyboard.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QWidget;

namespace quorvane {

class BoardSession;
class PasteQueue;
class PickerDialogState;

// The desktop-wide keyboard gesture and the keys routed with it.
//
// Holding Ctrl+V for 0.3 s asks for the picker, a shorter Ctrl+V is typed
// on as the very Ctrl+V it was (whatever the window makes of it), and while
// the picker is open a second 0.3 s hold closes it. Ctrl+Shift+V pastes the
// clipboard's text without its formatting; Ctrl+V while the paste queue
// runs pastes the next queued item; Escape stops the queue, else closes an
// open picker dialog, else the picker; Super+Alt with 1-9, 0 or A-Z pastes
// an item of the open board while no text field of ours has the keyboard;
// Ctrl+Alt+Shift+Backspace asks for the quick wipe while that is on.
//
// Keys arrive on the keyboard's own thread and are decided there, from
// flags kept under one lock and from the keys' own times, so a busy main
// thread changes no decision: a release 0.3 s after its press is a hold
// even when the main thread could not run the hold's timer. Every paste a
// key asks for (a tap given back, a board key, a queue step, the
// plain-text paste) joins the paste line as its key is pressed, with its
// item and the window it goes to fixed then, and the keys typed after it
// follow it through the line: the keyboard holds them from the chord's
// press. Only windows, the queue's badge and the picker's show are left to
// the main thread, in the order the keys came. Only the chords the routing
// needs are grabbed: Escape only while the queue runs or the picker is
// open, the board chords only while a board is open, the quick-wipe chord
// only while its setting is on.
class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Timings {
        std::chrono::milliseconds hold{300};          // hold that opens (or closes) the picker
        std::chrono::milliseconds healAfter{500};     // a picker flag this old may be stale
        std::chrono::milliseconds recentActivity{2000}; // pass-through lines are logged this long
    };

    struct Services {
        GlobalKeyboard* keyboard = nullptr;             // required; outlives the monitor
        PasteLine* pasteLine = nullptr;                 // required; outlives the monitor
        PasteQueue* pasteQueue = nullptr;
        BoardSession* boardSession = nullptr;
        const PickerDialogState* dialogState = nullptr;
        // The picker window's own visibility, read on the keyboard thread;
        // without it the monitor's own mark of a picker shown stands.
        std::function<bool()> pickerWindowVisible;
        // Where a paste goes that a key asks for while a window of ours
        // without a text field has the keyboard (the board panel's pastes
        // go to the program beneath it); any thread. None: nowhere.
        std::function<PasteDestination(const GlobalKeyboard::FocusedWindow&)> ownWindowTarget;
        // The program the keyboard is on its way back to, when the window
        // that has it is only a stop on that way (one of ours that holds it
        // no more, or the manager's fallback while it goes back); any
        // thread. None: the window named is where the keys go.
        std::function<std::optional<PasteDestination>(const GlobalKeyboard::FocusedWindow&)> keyboardReturnsTo;
        // The program the user works in beneath our windows, where the
        // keyboard goes back when one of them lets go of it; any thread.
        // None: not known.
        std::function<std::optional<PasteDestination>()> programBeneath;
        Timings timings;
        // The clock of KeyEvent::receivedAt; steady_clock by default.
        std::function<TimePoint()> clock;
        // Runs `fire` on the main thread once `delay` has passed; a precise
        // QTimer by default. Tests put in timers they move by hand.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)> startTimer;
    };

    enum class StartFailure {
        None,
        KeyboardUnavailable, // no X11 session, or the layout has no V key
        ShortcutTaken,       // another program grabbed Ctrl+V first
    };

    explicit KeyboardMonitor(const Services& services, QObject* parent = nullptr);
    ~KeyboardMonitor() override;

    // Called on the main thread; set them before startMonitoring().
    std::function<void()> onShowPicker;   // the hold lasted 0.3 s
    std::function<void()> onHidePicker;   // the monitor closed the picker
    // The gesture can no longer be watched (the keyboard layout lost its V
    // key); the monitor has stopped itself. The owner builds a new one.
    std::function<void()> onAccessibilityRevoked;
    std::function<void()> onCmdVTap;      // a quick tap joined the paste line
    std::function<void()> onDismissDialogs; // Escape while a picker dialog is open
    std::function<void()> onQueueAdvanced;  // a queued item was pasted and the next waits
    std::function<void()> onQueueCompleted; // the last queued item was pasted
    std::function<void()> onQueueStopped;   // Escape stopped the queue
    // Another program holds Ctrl+V: a sentence to show the user. Called when
    // starting fails for that reason, or when the grab is lost later.
    std::function<void(const QString& message)> onShortcutTaken;
    // The quick-wipe chord was pressed somewhere on the desktop.
    std::function<void()> onQuickWipe;

    // Grabs the chords and starts routing. False when the keyboard cannot
    // be watched or Ctrl+V belongs to another program (see startFailure()).
    bool startMonitoring();
    // Releases every grab; the monitor stays stopped.
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }
    StartFailure startFailure() const { return m_startFailure; }
    QString startFailureMessage() const { return m_startFailureMessage; }
    // Whether the Ctrl+V grab is in place now, as the keyboard reports it:
    // without it the gesture hears nothing.
    bool isGrabInPlace() const;

    // Grabs the quick-wipe chord too while on, so that it works whichever
    // program has the focus.
    void setQuickWipeWatched(bool watched);

    // Who holds the keyboard when another program does. The X server does
    // not tell which client owns an active grab, so there is never a name;
    // callers use their wording for "another app".
    static std::optional<QString> secureInputHolderName() { return std::nullopt; }
    // Records that another program holds the keyboard, when it does: our
    // grabs are then in place but hear nothing.
    static void logSecureInputStatus(GlobalKeyboard& keyboard);

    // The picker went away for a reason of its own: forget the gesture.
    void resetPickerState();
    // Main thread: the picker's window went (a pick, Escape, a click, the
    // window manager); `closedAt` as PickerWindow::onDismiss. Its gesture
    // is forgotten, but a Ctrl+V it took (as the start of a close) after
    // the key that closed it was pressed for the window beneath: one still
    // down is read afresh from its press, as a tap or a hold; one already
    // tapped (the main thread came late to the close) pastes there now,
    // after a pick's paste.
    void pickerClosed(quint64 closedAt = 0);
    // Closes the picker the gesture opened; does nothing more when the
    // monitor did not think it open.
    void dismissPicker(const QString& reason);
    // Whether the picker is open: its window says so, or a hold has just
    // asked for it and the main thread is yet to show it.
    bool isPickerMarkedVisible() const;
    // Main thread: the picker has the keyboard (its window `window`): the
    // keys typed while it was being asked for are typed into it now.
    void pickerHoldsKeyboard(quint64 window);

private:
    struct HandlerGuard;
    enum class Action { Hold, Close };
    // When a key went down, by the display server's clock and by ours.
    struct KeyStamp {
        quint64 serverTime = 0;
        TimePoint receivedAt{};
    };
    static std::chrono::milliseconds elapsedSince(const KeyStamp& from, const KeyEvent& event);

    void handle(const KeyEvent& event);
    void handleRelease(const KeyEvent& event);
    void handlePress(const KeyEvent& event);
    bool handleBoardKey(const KeyEvent& event);
    void handleVPressWithPickerOpen(const KeyEvent& event, quint64 closesBefore);
    quint64 pickerCloses() const;
    void handleVPress(const KeyEvent& event);
    void pass(const KeyEvent& event);
    void typeOnDuringHold(const KeyEvent& event);
    // `handedOnAt`: the tap's press, when a window of ours took it and now
    // hands it on (see PasteLine::addHandedOn); 0 for a tap read here.
    void giveTapBack(quint64 handedOnAt = 0);
    void settleDueAction(const KeyEvent& event);

    bool claimQuickTapPaste();
    bool claimHoldFire(quint64 token);
    bool claimCloseFire(quint64 token);
    // Keyboard thread: the picker was asked for; keys typed from now on
    // wait at the line's gate until it has the keyboard.
    void askForPicker();
    void showClaimedPicker();
    bool abandonHold();
    // Any thread: Ctrl+V is down and not yet read as a tap or a hold.
    bool isPressUndecided() const;
    bool pickersPressWaits() const;
    bool healIfPickerStateIsStale();
    bool gestureRecentlyActive();
    void stamp();
    void logIfRecent(const QString& phase, const QString& reason, bool picker, bool suppressing, bool autoRepeat);
    // Under the lock: the action the press at `since` waits for; returns
    // its token, for startActionTimer() once the lock is let go.
    quint64 armAction(Action action, const KeyStamp& since);
    void startActionTimer(Action action, quint64 token, TimePoint pressedAt);
    void scheduleAction(Action action, const KeyEvent& event);
    void fireAction(Action action, quint64 token);

    bool queueActive() const;
    bool boardActive() const;
    bool ownTextInputHasFocus() const { return m_focus.hasFocus(); }

    // Keyboard thread: the hold of every key that the event being handled
    // began, for the paste it asks for; 0 when it began none.
    quint64 claimHold() { return std::exchange(m_unclaimedHold, 0); }
    // Keyboard thread: where the keys go now, as the display server says.
    struct KeyPlace {
        std::optional<GlobalKeyboard::FocusedWindow> focused;
        bool ownField = false; // a text field of ours has the keyboard
    };
    KeyPlace placeOfKeys() const;
    bool pickerLostKeyboard(const KeyPlace& place) const;
    // Keyboard thread: where a paste asked for by a key pressed at `place`
    // goes.
    PasteDestination targetOfKey(const KeyPlace& place, bool intoOwnField) const;
    // Where the keyboard is on its way to, when the window named is only a
    // stop on that way.
    std::optional<PasteDestination> keyboardReturnsTo(const GlobalKeyboard::FocusedWindow& focused) const;
    void joinLine(PasteRequest request);
    // Ctrl+Shift+V: the clipboard's text pasted as plain text at `target`.
    // `handedOnAt`: the server time of a press decided late, which goes
    // ahead of the keys typed after it.
    void joinPlainPaste(PasteDestination target, quint64 keysHeld, quint64 handedOnAt = 0);

    QList<KeyChord> wantedChords() const;
    QList<KeyChord> holdingChords() const;
    void refreshGrabs();
    void requestGrabRefresh();
    void reportGrabs(const QList<GrabResult>& results);
    void onGrabsReestablished(const QList<GrabResult>& results);
    void fail(StartFailure failure, const QString& message);

    template <typename F>
    void onMain(F&& f)
    {
        // Dropped with the monitor if it is gone before the main thread gets to it.
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    }
    static void call(const std::function<void()>& callback)
    {
        if (callback)
            callback();
    }

    Services m_services;
    GlobalKeyboard& m_keyboard;
    PasteLine& m_line;
    OwnTextFocus m_focus;
    std::shared_ptr<HandlerGuard> m_guard;

    // Written on the main thread, read on the keyboard thread.
    std::atomic<bool> m_quickWipeWatched{false};

    // Main thread.
    bool m_monitoring = false;
    QList<KeyChord> m_grabbedChords;
    QList<KeyChord> m_holdingChords;
    StartFailure m_startFailure = StartFailure::None;
    QString m_startFailureMessage;

    // Keyboard thread: the key whose grabbed press holds the keyboard now.
    // Keys pressed meanwhile come to us only because of that hold.
    Qt::Key m_heldBy = Qt::Key_unknown;
    bool m_eventReachedOnlyUs = false;
    // The hold of every key that the event being handled began, until a
    // paste claims it; let go of at once when none does.
    quint64 m_unclaimedHold = 0;
    // The hold Ctrl+V's press began, kept until the gesture is decided: a
    // tap pastes behind it, a hold opens the picker behind it.
    quint64 m_gestureHold = 0;

    // The gesture, shared by both threads. The lock is held only to read
    // and write these, never while calling out.
    mutable std::mutex m_lock;
    bool m_pickerAskedFor = false;   // a hold asked for the picker, and its window has not yet shown
    bool m_suppressingV = false;     // this V's press was swallowed; its repeats and release are the gesture's
    quint64 m_pendingAction = 0;     // token of the hold or close action waiting to fire, 0 for none
    Action m_pendingKind = Action::Hold;
    KeyStamp m_pendingSince;         // the press that started it
    quint64 m_actionSeq = 0;
    bool m_pickerReadyToClose = false; // V went up after the picker opened
    std::optional<TimePoint> m_lastGestureActivityAt;
    bool m_suppressForQueue = false;   // a queue step took this V; its release is swallowed
    quint64 m_picksBeforePress = 0;    // the line's pick mark when this V went down
    // Where a tap of this V goes, fixed when the picker that took its
    // press went; none: where the keyboard is when the tap is read.
    std::optional<PasteDestination> m_pressTarget;
    // The press of the last Ctrl+V tapped while the picker was open, which
    // the picker took as a close let go of too soon.
    std::optional<KeyStamp> m_tapTakenByPicker;
    // The press of the last Ctrl+Shift+V read while the picker was open,
    // which a pick closing it makes the program's (see pickerClosed()).
    std::optional<KeyStamp> m_plainTakenByPicker;
    // When the main thread showed the picker the last hold asked for; none
    // while that show is still on its way.
    std::optional<TimePoint> m_pickerShownAt;
    bool m_pickerShowing = false; // the main thread has begun showing it
    // The picker's window once it held the keyboard; 0 before, and once it
    // was dismissed here ahead of the main thread hiding it.
    quint64 m_pickerKeyboardWindow = 0;
    bool m_pickerLetGo = false; // dismissed here; the window may still be on its way out
    // Counts the picker's closes: a press or release read as the open
    // picker's finds out whether the picker closed while it was read.
    quint64 m_pickerCloses = 0;
};

} // namespace quorvane

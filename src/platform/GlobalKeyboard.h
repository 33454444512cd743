#pragma once

#include <QKeyCombination>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

// A key with the modifiers held, named as Qt names them: Ctrl, Shift, Alt
// and Meta (the Super key). Keys are key positions: Qt::Key_V is the key
// that types "v" in the first group of the layout, whatever the other groups
// type with it. Built as `Qt::CTRL | Qt::Key_V`.
using KeyChord = QKeyCombination;

// The synthetic pastes: Ctrl+V; Ctrl+Shift+V for most terminal windows,
// where Ctrl+V does not paste; Shift+Insert for xterm and its kin, which
// paste the PRIMARY selection with it.
enum class PasteStroke { CtrlV, CtrlShiftV, ShiftInsert };
KeyChord chordFor(PasteStroke stroke);

enum class GrabStatus {
    Grabbed,
    TakenByAnotherProgram, // another client grabbed the same chord first
    Unavailable,           // the layout has no such key or modifier, or no keyboard
};

struct GrabResult {
    KeyChord chord;
    GrabStatus status = GrabStatus::Unavailable;

    friend bool operator==(const GrabResult&, const GrabResult&) = default;
};

// How many milliseconds server time `later` came after `earlier`
// (negative: before). The display server's clock is 32 bits and wraps.
inline qint32 serverTimesApart(quint64 later, quint64 earlier)
{
    return qint32(quint32(later) - quint32(earlier));
}

// The later of two server times, across the wrap; 0 stands for none.
inline quint64 laterServerTime(quint64 a, quint64 b)
{
    if (a == 0 || b == 0)
        return a == 0 ? b : a;
    return serverTimesApart(b, a) > 0 ? b : a;
}

// One key going down or up, seen while it reached us: a grabbed chord
// pressed, or any key while that press keeps the keyboard grabbed.
struct KeyEvent {
    enum class Type { Press, Release };

    Type type = Type::Press;
    Qt::Key key = Qt::Key_unknown;
    // Held when the key changed, the key itself not included; Caps Lock and
    // Num Lock never show here.
    Qt::KeyboardModifiers modifiers;
    // A press of a key that is already down and was not released in between.
    bool isAutoRepeat = false;
    // A release reported because our own stroke took the keyboard over while
    // the key was down: its real release will not reach us. The key may still
    // be physically held.
    bool endedByStroke = false;
    quint32 nativeKeycode = 0;
    // The display server's time in ms when the key changed, a 32-bit clock
    // that wraps (0 for endedByStroke).
    quint64 serverTime = 0;
    std::chrono::steady_clock::time_point receivedAt;
    // Non-zero on the press of a chord grabbed as holding the keys: every
    // key pressed after it comes to the handler too, past this chord's
    // release, until letGoOfKeys(keysHeld) or keysHeldLimit. Whoever reads
    // the press lets go of it exactly once.
    quint64 keysHeld = 0;

    bool isPress() const { return type == Type::Press; }
    bool isRelease() const { return type == Type::Release; }
    KeyChord chord() const { return KeyChord(modifiers, key); }
};

// The keyboard of the whole desktop session, watched on a thread of its own.
//
// Only chords that were grabbed reach us, and reach only us: the focused
// program never sees them. A grabbed chord's press keeps the whole keyboard
// for us until its key goes up, so every key pressed in between (Down,
// Return, Escape during a hold) is delivered too. A chord that should reach
// the focused program after all is replayed with postStroke().
//
// Events go to the handler on the keyboard thread, one at a time, in order;
// the handler is never re-entered. Every other call is synchronous and may
// come from any thread, including from inside the handler. None of them
// waits for the keyboard thread, so a handler that waits for the main thread
// cannot deadlock with a main thread inside setGrabs().
//
// The 0.3 s hold is timed by the caller (a timer from receivedAt, and the
// events' serverTime, which tells how long a key was down however late the
// caller reads it): the port only reports what the keys did.
class GlobalKeyboard : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const KeyEvent&)>;

    using QObject::QObject;
    ~GlobalKeyboard() override = default;

    // False when there is no keyboard to watch (no X11 display, a Wayland
    // session, an X server without the XTEST or XKB extension).
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;

    // Without a handler (none given), no key is held: holds end.
    virtual void setEventHandler(EventHandler handler) = 0;

    // Replaces the grabbed chords with `chords` (an empty list releases
    // them all). A chord is grabbed in every Caps Lock and Num Lock state, or
    // not at all. Results come in the order of `chords`.
    //
    // A press of a chord also in `holdingKeys` holds the keys (see
    // KeyEvent::keysHeld): what the user types right after it waits for
    // what that press asked for. The hold is taken on the keyboard thread
    // as the press is read, while the chord's own grab still has every key
    // (a hand holds a key 50 ms or more), so nothing typed after it slips
    // past. No key of the desktop waits for our process to take it: while
    // we are not running, the chord's own grab ends with its key's release
    // and every other key goes where it would have gone.
    virtual QList<GrabResult> setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys) = 0;
    QList<GrabResult> setGrabs(const QList<KeyChord>& chords) { return setGrabs(chords, {}); }
    virtual QList<GrabResult> grabs() const = 0;

    // Types `chord` into the focused window. Modifiers the user holds that
    // are not part of the chord are lifted for the stroke and put back
    // after; a held key of the chord itself is lifted and stays up. The
    // stroke never reaches our own grabs, so it is never delivered as an
    // event. Ends a grab held by a chord press: keys still down then get an
    // endedByStroke release. False when nothing could be typed.
    virtual bool postStroke(const KeyChord& chord) = 0;
    bool postPaste(PasteStroke stroke) { return postStroke(chordFor(stroke)); }

    enum class StrokeOutcome { typed, failed, pressUnread };
    // As postStroke(), unless a key was pressed that the handler has not
    // been given yet, or is still reading: then nothing is typed
    // (pressUnread), so that a press the stroke would end is read first,
    // and the caller tries again once it has been.
    virtual StrokeOutcome postStrokeBehindPresses(const KeyChord& chord)
    {
        return postStroke(chord) ? StrokeOutcome::typed : StrokeOutcome::failed;
    }

    // Holds the keys now, as a press of a holding chord does, for a paste
    // asked for by other means (a pick in one of our windows): every key
    // pressed from now on comes to the handler, with keysHeld 0, until
    // letGoOfKeys() of the number returned or keysHeldLimit. 0 when the
    // keyboard cannot be had (another program holds it). Any thread.
    virtual quint64 holdKeys() = 0;

    // The keys pressed after the display-server time `since` that went to
    // the focused window before the hold `keysHeld` took the keyboard (not
    // repeats, not modifiers, not our own strokes), by their server times:
    // a window of ours that asked for the paste took them and hands them
    // on. Recent presses only; empty when `since` is 0 or the hold is over.
    // Any thread, right after holdKeys().
    virtual std::vector<quint64> pressesBeforeHold(quint64 keysHeld, quint64 since) = 0;

    // Ends the hold begun by the press that carried `keysHeld`; keys go to
    // the focused window again once no hold is left. Strokes typed during a
    // hold still reach the focused window, and the hold goes on after them.
    // Keys still down then get an endedByStroke release. Any thread; a hold
    // already ended does nothing.
    virtual void letGoOfKeys(quint64 keysHeld) = 0;
    // The longest a hold lasts when nobody lets go of it: the keyboard is
    // never kept from the user for longer, whatever our main thread does.
    static constexpr std::chrono::milliseconds keysHeldLimit{2500};

    // Whether another program holds the whole keyboard (a password prompt,
    // a menu, a screen locker), as far as it kept a grabbed chord from us:
    // our grabs receive nothing then. True from a chord press that never
    // reached us for as long as that program keeps the keyboard; the holder
    // is unknown. Asking takes nothing from the focused window. Our own
    // process's menus hold the keyboard too and count like any other
    // program's. Empty when it cannot be told.
    virtual std::optional<bool> otherWindowHoldsKeyboardGrab() = 0;

    // Which of Ctrl, Shift, Alt and Super are held down now, whichever
    // window has the focus; none when it cannot be told.
    virtual Qt::KeyboardModifiers heldModifiers() = 0;

    // The window our strokes go to now: the one that holds the keyboard
    // focus, traced to its application's top-level window. Any thread.
    struct FocusedWindow {
        quint64 window = 0;         // 0: no window has the focus
        std::optional<qint64> pid;  // its client's process, when known
        QString windowClass;        // WM_CLASS class name, which picks the paste key
        friend bool operator==(const FocusedWindow&, const FocusedWindow&) = default;
    };
    // Nothing when it cannot be told (no display).
    virtual std::optional<FocusedWindow> focusedWindow() = 0;

Q_SIGNALS:
    // The keyboard layout changed and keys of our chords sit on other key
    // codes now, so the chords were grabbed again. Emitted from the
    // keyboard thread.
    void grabsReestablished(const QList<quorvane::GrabResult>& results);
};

// Readable name of a chord for the event log, "Ctrl+Shift+V".
QString chordName(const KeyChord& chord);

// Shift, Ctrl, Alt, AltGr, Super, Hyper and the lock keys: keys that change
// what other keys do, and type nothing of their own.
bool isModifierKey(Qt::Key key);

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::GrabResult)

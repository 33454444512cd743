#pragma once

#include "platform/ClipboardServer.h"
#include "platform/GlobalKeyboard.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <variant>
#include <vector>

class QWidget;

namespace quorvane {

// Where one paste goes, fixed when the key that asked for it was pressed.
struct PasteDestination {
    enum class Kind {
        program,  // another program's window, by a typed stroke
        ownField, // a text field of ours, by its paste()
        nowhere,  // no window to paste into: nothing is typed, the user is told why
        gate,     // no paste: the keys typed after it wait until it is opened
    };
    Kind kind = Kind::nowhere;
    quint64 window = 0;        // program: its top-level window
    QString windowClass;       // program: WM_CLASS class, which picks the paste key
    QString name;              // program: named in notices
    QPointer<QWidget> field;   // ownField: the field; none: the one focused when the paste's turn comes
    QString notice;            // nowhere: what the user is told; empty: nothing
    // nowhere: the item still goes on the clipboard, to be pasted by hand.
    bool keepsItem = false;

    static PasteDestination program(quint64 window, const QString& windowClass, const QString& name = {});
    static PasteDestination ownField(QWidget* field = nullptr);
    static PasteDestination nowhere(const QString& notice = {});
    static PasteDestination gate();
};

// What goes on the clipboard for a paste, or why nothing can.
using PasteContent = std::variant<PasteboardPayload, QString /* a notice for the user */>;

// One request to paste, as its key made it.
struct PasteRequest {
    enum class Kind { tap, pick, boardKey, panelRow, queueStep, plainText, picker };
    Kind kind = Kind::tap;
    PasteDestination target;
    // Made on the line's thread when its turn comes (a picture is read from
    // its file then): what is written to the clipboard before the stroke.
    // Unset: nothing is written, what the clipboard holds is pasted.
    std::function<PasteContent()> content;
    // The clipboard's text alone, as it is when the paste's turn comes.
    bool plainText = false;
    // Written to the clipboard once the paste has landed (a queue's next
    // item, which waits there for the next Ctrl+V).
    std::function<std::optional<PasteboardPayload>()> afterwards;
    // The hold of the keys that its press began: the keys typed from then
    // on are typed after the paste, and it is let go of once the line has
    // nothing left to do.
    quint64 keysHeld = 0;
    // A pick's generation: a later pick or a tapped Ctrl+V made before its
    // turn supersedes its stroke (its item still goes on the clipboard).
    quint64 generation = 0;
    // Main thread, once: how it ended. True when its stroke was typed into
    // another program or its item went into a field of ours.
    std::function<void(bool pasted)> ended;
};

// Every paste goes through one line. A request joins it when its key is
// pressed; the line runs one paste at a time: it waits until the target
// holds the keyboard, writes the clipboard, types the stroke and waits until
// the paste has landed (the target was sent, in full, a type of content we
// offer; or, for a target that reads nothing, a bounded wait), then the
// next. The keys the keyboard held for us meanwhile are typed on behind the
// paste they came after, in order, exactly once, before any key typed
// later; the holds are let go of once nothing is left to do.
//
// None of it waits for the main thread, but a field of ours (pasted there)
// and a gate (opened there): in its own thread, a busy main thread changes
// nothing of the order. Callable from any thread; the work happens in the
// thread the line lives in.
class PasteLine : public QObject {
    Q_OBJECT
public:
    using StartTimer = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;

    struct Timings {
        // The target must hold the keyboard within this long (a window of
        // ours may still be handing it back), looked at this often.
        std::chrono::milliseconds focusWait{1000};
        std::chrono::milliseconds focusPoll{10};
        // After the stroke: a target that asks for nothing this long reads
        // nothing; one that asked is given this long to be sent it all.
        std::chrono::milliseconds readWait{400};
        std::chrono::milliseconds deliveryLimit{1500};
        // After a content was sent: another request of the same paste
        // (a program asking for a second type) comes within this.
        std::chrono::milliseconds settle{15};
        // Another program's clipboard: its reads cannot be seen.
        std::chrono::milliseconds foreignWait{150};
        // A field of ours, or a gate, left to the main thread this long.
        std::chrono::milliseconds mainThreadLimit{1500};
        // Keys that reached a window of ours before the keyboard was held
        // are waited for this long: its thread hands them on.
        std::chrono::milliseconds handOverWait{1000};
        // A stroke would end a Ctrl+V press not yet read as a tap or a
        // hold: it waits for the press this long at most, a little over
        // the hold that decides it.
        std::chrono::milliseconds pressWait{400};
    };

    struct Services {
        GlobalKeyboard* keyboard = nullptr;     // required
        ClipboardServer* server = nullptr;      // required
        // Runs a function on the main thread; tests run it at once.
        std::function<void(std::function<void()>)> onMain;
        // Runs a function in the line's own thread, later; queued to the
        // line by default. Tests may run it at once.
        std::function<void(std::function<void()>)> post;
        // Main thread: pastes into `field` (none: the focused one of ours)
        // `text`, the text of our own clipboard; none: what the clipboard
        // holds, another program's.
        std::function<void(QPointer<QWidget> field, const std::optional<QString>& text)> pasteIntoField;
        // Main thread: tells the user why a paste typed nothing.
        std::function<void(const QString& notice)> showProblem;
        // Main thread: a paste landed in another program's `window`, which
        // held the keyboard for it.
        std::function<void(quint64 window)> landedIn;
        Timings timings;
        // Runs `fire` in the line's thread once `delay` has passed; tests
        // put in timers they move by hand.
        StartTimer startTimer;
        // Any thread: whether the user holds a Ctrl+V press not yet read as
        // a tap or a hold, which a stroke typed now would end. None: never.
        std::function<bool()> pressUndecided;
    };

    explicit PasteLine(const Services& services, QObject* parent = nullptr);
    ~PasteLine() override;

    // Any thread. The request joins the line behind everything before it;
    // returns its place in the line.
    quint64 add(PasteRequest request);
    // Any thread. A paste asked for by a press at `serverTime` that a window
    // of ours took in the instant before it let the keyboard go: it joins
    // as the keys that window hands on do, so that those typed after the
    // press come after it and those typed before it ahead.
    quint64 addHandedOn(PasteRequest request, quint64 serverTime);
    // Any thread. A key the keyboard held for us, typed on behind the
    // pastes asked for before it (by the display server's time), or at
    // once when none is on its way.
    void typeOn(const KeyChord& key, quint64 serverTime = 0);
    // Any thread. A hold to let go of once the line has nothing left to do.
    void letGoWhenDone(quint64 keysHeld);
    // Any thread. The presses at these display-server times went to a
    // window of ours after it asked for the paste at line place `after`,
    // before the keyboard was held, and that window hands them on through
    // typeOn(): they go right behind that paste, and nothing that joined
    // after it goes out (nor is any hold let go of) until each has come or
    // handOverWait has passed.
    void awaitHandOver(const std::vector<quint64>& serverTimes, quint64 after);
    // Any thread. Opens the gate the line waits at: the picker is on screen
    // and takes the keyboard in its window `window` (0: the picker is not
    // coming), and the keys behind the gate are typed into it once it has.
    void openGate(quint64 window);

    // Any thread: replaces Services::pressUndecided, for the keyboard's
    // watcher built after the line (none: it is gone). Returns once no
    // call of the old one is under way.
    void setPressUndecided(std::function<bool()> undecided);

    // Whether a paste is on its way; any thread.
    bool isBusy() const;

    // A pick's place among the picks: every schedule and every cancel makes
    // a new generation, and a pick whose generation is no longer the newest
    // when its turn comes leaves its item on the clipboard without a
    // stroke (a quick tap of Ctrl+V meanwhile pastes it). Any thread.
    quint64 schedulePendingPaste();
    // The picks scheduled so far. A cancel given it makes only picks
    // scheduled after it step aside: a tap pressed after a pick joined is a
    // second paste, asked for after it.
    quint64 pendingPasteMark() const;
    void cancelPendingPaste(quint64 scheduledAfter = 0);

    // Any thread: the clipboard's text while another program holds it, as
    // the main thread last read it; the plain-text paste pastes it.
    void setForeignText(const std::optional<QString>& text);

    // What the user is told when a paste found no window to go to.
    static QString withheldNotice();

private:
    struct Entry {
        std::optional<PasteRequest> paste;
        KeyChord key;
        quint64 serverTime = 0;
        quint64 seq = 0;       // the order in which it joined
        bool handedOn = false; // a key (or a tap's paste) handed on by a window of ours
        bool keyStarted = false; // its key's waits have begun
    };
    enum class Step { idle, focus, landing, field, gate, press };

    quint64 join(PasteRequest request, quint64 handedOnAt);
    void wake();
    void run();
    void begin(PasteRequest& request);
    void awaitFocus(std::chrono::milliseconds waited);
    void awaitGateWindow(quint64 window, std::chrono::milliseconds waited);
    void typeStroke();
    void awaitLanding();
    void logUnread(const QString& how) const;
    void landed();
    void finish(bool pasted);
    // Why nothing could be pasted: logged, and told.
    struct Refusal {
        QString reason;
        QString notice;
    };
    // Writes what the paste pastes to the clipboard (its content, or the
    // clipboard's text alone) and awaits its reads; none when it is there.
    std::optional<Refusal> putOnClipboard();
    void withhold(const QString& reason, const QString& notice);
    bool typeKey(const KeyChord& key);
    GlobalKeyboard::StrokeOutcome strokeBehindPresses(const KeyChord& chord);
    void sendStroke(PasteStroke stroke, LogDetails details);
    void startStepWaits();
    bool waitsForPasteWindow();
    // Whether a stroke must wait now for the user's undecided Ctrl+V press;
    // counts the wait, and says no once it has lasted pressWait.
    bool waitsForPress();
    void letGoOfHolds();
    // Whether `entry` (none: the letting go of the holds) must wait for
    // keys still to be handed on. Needs m_mutex.
    bool waitsForHandOver(const Entry* entry) const;
    // Runs `fire` after `delay` unless the step has moved on meanwhile.
    void after(std::chrono::milliseconds delay, std::function<void()> fire);
    void onRequested(quint64 offer);
    void onDelivered(quint64 offer);
    void onGateOpened();
    std::optional<QString> clipboardText() const;

    Services m_services;

    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;  // guarded
    std::vector<quint64> m_holds; // guarded
    bool m_woken = false;         // guarded
    bool m_gateOpened = false;    // guarded
    std::optional<QString> m_foreignText; // guarded
    quint64 m_pickGeneration = 0; // guarded
    quint64 m_gateWindow = 0;     // guarded
    std::multiset<quint64> m_handOverDue; // guarded: times of keys still to be handed on
    quint64 m_handOverMark = 0;   // guarded: entries from this seq on came after them
    quint64 m_nextSeq = 0;        // guarded
    quint64 m_handOverSession = 0; // guarded

    // The line's own thread.
    std::optional<PasteRequest> m_current;
    // Written in the line's thread, read by isBusy() from any.
    std::atomic<Step> m_step{Step::idle};
    quint64 m_stepSeq = 0;
    std::set<quint64> m_awaited; // offers whose delivery lands the paste
    quint64 m_lent = 0;          // PRIMARY lent for the paste
    bool m_asked = false;
    bool m_delivered = false;
    std::chrono::milliseconds m_pressWaited{0};
    std::chrono::milliseconds m_unreadWaited{0}; // waited for presses to be read
    std::chrono::milliseconds m_keyFocusWaited{0}; // a key waited for the paste's window
    quint64 m_keysFollow = 0; // the window the last paste went to, while keys follow it
    bool m_pressLate = false; // this step's wait for a press is spent
};

} // namespace quorvane

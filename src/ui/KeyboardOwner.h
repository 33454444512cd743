#pragma once

#include "platform/FrontApplication.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QTimer;
class QWidget;
class QWindow;

namespace quorvane {

class WindowFocusOffers;

// Who holds the keyboard, and who gets it next: the one place through
// which every window of ours takes the keyboard and gives it back.
//
// It keeps a stack: at the bottom the program the user works in (noted
// when a window of ours takes the keyboard from it), above it our windows
// in the order they took the keyboard, each with the field that had its
// focus. A window on the stack that hides, closes or goes, by whatever
// path, leaves it; when it held the keyboard, the keyboard goes to what
// lies beneath, never to whatever the window manager would fall back on.
// A modal window of ours (a file dialog, an alert) takes the keyboard as
// it shows; another window of ours the user activates joins the stack too.
// Once the user has moved to another program, our windows no longer hold
// the keyboard and that program is the one beneath them.
//
// A window manager under load may drop a request for the keyboard: each
// hand-over is asked again, ever less often, until the display server
// says the window has it, or given up and logged.
//
// Main thread only.
class KeyboardOwner : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int firstCheckMs = 50;    // a hand-over is first checked this soon
        int longestWaitMs = 800;  // the waits between checks double up to this
        int giveUpMs = 10000;     // and stop after this long
        // Right after a window of ours went, the manager may fall back on
        // another even once the one beneath has the keyboard: it counts as
        // handed over when it still has it this much later.
        int settleMs = 250;
    };

    // Where typing goes.
    struct Place {
        enum class Kind {
            nowhere,     // no program is known
            ownField,    // a text field of ours
            ownWindow,   // a window of ours without a field that takes a paste
            program,     // the program the user works in
            programGone, // that program's window has gone
        };
        Kind kind = Kind::nowhere;
        QPointer<QWidget> widget;        // ownField: the field; ownWindow: the window
        std::optional<FrontApp> program; // program, programGone
    };

    // Without `front`, only our own windows are followed: the program
    // beneath is unknown and never given the keyboard.
    explicit KeyboardOwner(FrontApplication* front, QObject* parent = nullptr);
    ~KeyboardOwner() override;

    void setTimings(const Timings& timings) { m_timings = timings; }
    // Where a hand-over that took retries, or failed, is told (the
    // diagnostic log); unset: nowhere.
    using Log = std::function<void(const QString& event, const QMap<QString, QString>& details)>;
    void setLog(Log log) { m_log = std::move(log); }
    // The window manager's own hand-overs to a window of ours that never
    // takes the keyboard (the board panel): passed on to what holds it.
    void setFocusOffers(WindowFocusOffers* offers);

    // `window` (the top-level of the widget given) takes the keyboard: it
    // goes on top of the stack, is raised and asked for until the server
    // says it has it; `field` (else what had its focus) gets the focus.
    void take(QWidget* window, QWidget* field = nullptr);
    // `window` gives the keyboard up and leaves the stack; when it held the
    // keyboard, what lies beneath gets it.
    void release(QWidget* window);
    // A click into another program is closing our windows: that program
    // keeps the keyboard, and what our windows held is over.
    void userWentElsewhere();
    // A paste of ours landed in `window`, which therefore held the keyboard:
    // a hand-over to it is done, whatever it has seen since (the user may
    // have gone on to another program before it looked).
    void programHeld(quint64 window);

    // Our window on top of the stack; none while the user's program holds
    // the keyboard.
    QWidget* holder() const;
    // The window (or the window of the widget given) is on the stack.
    bool holds(const QWidget* window) const;
    // Both are on the stack, `upper` above `lower`.
    bool isOver(const QWidget* upper, const QWidget* lower) const;
    // The program beneath our windows.
    std::optional<FrontApp> userProgram() const { return m_program; }

    // Where the user types now: the field of ours on top of the stack,
    // else the program beneath. `passOver`: a window whose fields are no
    // place to type into (the board panel, for a board key).
    Place whereTyping(const QWidget* passOver = nullptr);
    // Where the user types once the window `leaving` has gone: what lies
    // beneath it on the stack.
    Place whereTypingBeneath(const QWidget* leaving);
    // The program the user works in, whatever window of ours is on top.
    Place userProgramPlace();

    // Runs `then(true)` once `program` holds the keyboard (asked for when
    // it does not), or `then(false)` when it is gone or never gets it.
    void whenProgramHolds(const FrontApp& program, std::function<void(bool)> then);

    bool isHandingOver() const { return m_handOver.has_value(); }
    // The program being handed the keyboard back after a window of ours
    // went, until the hand-over is done: whatever the manager puts the
    // keyboard on meanwhile is its fallback, not the user's choice (the
    // hand-over itself tells the two apart once it has settled).
    std::optional<FrontApp> programTakingKeyboardBack() const;

    // An enabled, editable widget with a paste() slot (QLineEdit, QTextEdit,
    // QPlainTextEdit and their kin).
    static bool takesPaste(const QWidget* widget);

Q_SIGNALS:
    // The stack changed: another window holds the keyboard, or none of ours.
    void holderChanged();
    // programTakingKeyboardBack() changed.
    void handingBackChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> window;
        QPointer<QWidget> field;
    };
    struct HandOver {
        QPointer<QWidget> window; // ours; else `program`
        quint64 program = 0;
        // A window of ours went: the manager may fall back on another
        // meanwhile, which is no choice of the user's.
        bool afterGoing = false;
        bool heldOnce = false;
        int attempts = 0;
        QElapsedTimer clock;
        QList<std::function<void(bool)>> waiting;
    };

    int indexOf(const QWidget* window) const;
    bool isOurs(quint64 windowId) const;
    QWidget* ownWidgetOf(const QWindow* window) const;
    std::optional<quint64> activeWindow() const;
    void watch(QWidget* window);
    void unwatch(QWidget* window);
    void prune();
    // Notes who holds the keyboard before `taking` takes it: the program in
    // front, or a window of ours the stack does not have yet.
    void noteProgramInFront(const QWidget* taking = nullptr);
    // The user has gone to another program than the one beneath: it is the
    // one beneath now, and our windows hold nothing.
    bool userMovedToAnotherProgram();
    void leaveToProgram(quint64 windowId);
    void handOverToTop();
    void handOverTo(QWidget* window, bool afterGoing);
    void handOverToProgram(quint64 windowId);
    void startHandOver(QWidget* window, quint64 program, bool afterGoing);
    quint64 windowTakingKeyboardBack() const; // 0: none
    void noteHandingBack();
    bool handOverConfirmed() const;
    void checkHandOver();
    // `superseded`: another hand-over replaces it, which is no failure.
    void finishHandOver(bool confirmed, bool superseded = false);
    void focusField(const Entry& entry);
    void windowFocused(QWindow* window);
    void keyboardLeftUs();
    void fellBackTo(quint64 windowId);
    void gone(QObject* window);
    Place placeOf(const Entry& entry) const;
    Place programPlace() const;

    FrontApplication* m_front = nullptr;
    QPointer<WindowFocusOffers> m_offers;
    Timings m_timings;
    Log m_log;
    QList<Entry> m_stack; // bottom first
    std::optional<FrontApp> m_program;
    std::optional<HandOver> m_handOver;
    quint64 m_handingBackTo = 0; // as last told by handingBackChanged()
    QTimer* m_check = nullptr;
};

} // namespace quorvane

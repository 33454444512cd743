#pragma once

#include "platform/GlobalKeyboard.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace quorvane {

// An in-memory session keyboard. Tests type with press() and release(),
// which deliver to the handler at once, on the test's thread, by the rules
// of the real keyboard: only a grabbed chord reaches us, and its press keeps
// the keyboard until its key goes up, so keys typed meanwhile arrive too.
// A key pressed again while down is an auto-repeat. postStroke() is
// recorded, and like the real one ends such a hold with endedByStroke
// releases, delivered after the handler that asked for the stroke returns.
// A press of a holding chord holds every key until letGoOfKeys() or until
// advance() passes keysHeldLimit. Made for one thread: the tests' own.
class FakeGlobalKeyboard : public GlobalKeyboard {
    Q_OBJECT
public:
    using GlobalKeyboard::GlobalKeyboard;

    bool isAvailable() const override { return m_reason.isEmpty(); }
    QString unavailableReason() const override { return m_reason; }
    void setEventHandler(EventHandler handler) override;
    using GlobalKeyboard::setGrabs;
    QList<GrabResult> setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys) override;
    QList<GrabResult> grabs() const override { return m_grabs; }
    bool postStroke(const KeyChord& chord) override;
    quint64 holdKeys() override;
    // The presses set by setPressesBeforeHold(), later than `since`, while
    // the hold is on.
    std::vector<quint64> pressesBeforeHold(quint64 keysHeld, quint64 since) override;
    // Keys that went to the focused window before the next holds.
    void setPressesBeforeHold(std::vector<quint64> serverTimes) { m_pressesBeforeHold = std::move(serverTimes); }
    void letGoOfKeys(quint64 keysHeld) override;
    std::optional<bool> otherWindowHoldsKeyboardGrab() override;
    Qt::KeyboardModifiers heldModifiers() override { return m_heldModifiers; }
    std::optional<FocusedWindow> focusedWindow() override
    {
        // Run first: what it changes is what the caller finds.
        if (std::function<void()> then = std::exchange(m_onNextFocusRead, {}))
            then();
        return m_focused;
    }

    // What the desktop does.
    void setUnavailable(const QString& reason) { m_reason = reason; }
    // Later grabs of `chord` end with `status` (another program holds it,
    // or the layout lacks the key).
    void setGrabOutcome(const KeyChord& chord, GrabStatus status) { m_outcomes.insert(chord.toCombined(), status); }
    void setOtherWindowHoldsKeyboardGrab(std::optional<bool> held) { m_otherHoldsGrab = held; }
    void setStrokesSucceed(bool succeed) { m_strokesSucceed = succeed; }
    // The window that has the keyboard focus.
    void setFocusedWindow(std::optional<FocusedWindow> focused) { m_focused = std::move(focused); }
    // Runs once, the next time the focused window is asked for: the other
    // thread acting in the instant a key's handling looks at the desktop.
    void onNextFocusRead(std::function<void()> then) { m_onNextFocusRead = std::move(then); }
    // Told of every stroke typed, as it is typed.
    void setStrokeWatcher(std::function<void(const KeyChord&)> watcher) { m_strokeWatcher = std::move(watcher); }
    // The modifier keys the user holds down, apart from the chords typed
    // with press() (none unless set).
    void setHeldModifiers(Qt::KeyboardModifiers held) { m_heldModifiers = held; }
    // The layout changed: every chord is grabbed again by the outcomes set
    // now, and grabsReestablished is emitted.
    void changeLayout();

    // Typing. False when the key would not have reached us.
    bool press(const KeyChord& chord);
    bool release(const KeyChord& chord);
    bool tap(const KeyChord& chord) { return press(chord) && release(chord); }
    // Events are stamped with this time; serverTime counts the same ms.
    void advance(std::chrono::milliseconds by);
    std::chrono::steady_clock::time_point now() const { return m_now; }

    // What was asked of it.
    bool isGrabbed(const KeyChord& chord) const;
    QList<KeyChord> grabbedChords() const;
    int setGrabsCalls() const { return m_setGrabsCalls; }
    QList<KeyChord> postedStrokes() const { return m_strokes; }
    void clearPostedStrokes() { m_strokes.clear(); }
    bool isHoldingKeyboard() const { return m_holdingKey != Qt::Key_unknown || !m_holds.empty(); }
    QList<KeyChord> holdingChords() const { return m_holdingChords; }
    // The holds begun and not yet let go of.
    QList<quint64> keysHeld() const;

private:
    void deliver(KeyEvent event);
    void flush();
    KeyEvent stamped(KeyEvent::Type type, const KeyChord& chord) const;

    QString m_reason;
    EventHandler m_handler;
    QList<GrabResult> m_grabs;
    QHash<int, GrabStatus> m_outcomes;
    std::optional<bool> m_otherHoldsGrab = false;
    bool m_strokesSucceed = true;
    Qt::KeyboardModifiers m_heldModifiers;
    int m_setGrabsCalls = 0;
    QList<KeyChord> m_strokes;
    // Another program's window has the keyboard, as it mostly does.
    std::optional<FocusedWindow> m_focused = FocusedWindow{0x1000, 4242, QStringLiteral("TextEditor")};
    std::function<void(const KeyChord&)> m_strokeWatcher;
    std::function<void()> m_onNextFocusRead;

    void endedByStroke();

    QList<KeyChord> m_holdingChords;
    std::map<quint64, std::chrono::steady_clock::time_point> m_holds; // id, until
    std::vector<quint64> m_pressesBeforeHold;
    quint64 m_lastHold = 0;
    Qt::Key m_holdingKey = Qt::Key_unknown;
    QSet<int> m_keysDown;
    Qt::KeyboardModifiers m_lastModifiers;
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};

    bool m_delivering = false;
    std::deque<KeyEvent> m_queue;
};

} // namespace quorvane

#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QKeyEvent;
class QWidget;

namespace quorvane {

// A paste asked for in one of our windows (a pick, a board panel row) holds
// the keyboard from then on, but keys typed in the instant before the hold
// began still reached that window: the user means them for the window the
// paste goes to. The keyboard tells which presses those were, by the
// display server's time of each; when they come here they are taken from
// the window's widgets and handed on, to be typed after the paste. Keys
// the window took before the paste was asked for are told apart by the
// time of the last input it took.
//
// A key whose paste the window carries out a moment later (on a later turn
// of the event loop) has every key after it taken until then: handed on if
// the paste comes, given back to the window if it does not. Main thread.
class KeysAfterPaste : public QObject {
    Q_OBJECT
public:
    using Forward = std::function<void(QKeyCombination key, quint64 serverTime)>;

    KeysAfterPaste(QWidget* window, Forward forward, QObject* parent = nullptr);
    ~KeysAfterPaste() override;

    // The display server's time of the last key or click `window` took;
    // 0 before any.
    quint64 lastInputTime() const { return m_lastInput; }

    // A key pressed at `serverTime` asks for a paste that comes later: the
    // keys after it are taken until handOn() (the paste came) or the next
    // turn of the event loop after the ones already queued (it did not).
    void takeFrom(quint64 serverTime);

    // The paste came: the keys taken since takeFrom() are handed on, and
    // the presses at these times as they come, for `wait` at most; any
    // other key is the window's own.
    void handOn(const std::vector<quint64>& serverTimes, std::chrono::milliseconds wait);
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isForWindow(QObject* watched) const;
    // No paste came of the key: the keys taken go to the window after all.
    void giveBack();

    QPointer<QWidget> m_window;
    Forward m_forward;
    std::multiset<quint64> m_due;
    quint64 m_lastInput = 0;
    quint64 m_session = 0;
    bool m_taking = false;
    std::vector<std::unique_ptr<QKeyEvent>> m_taken;
};

} // namespace quorvane

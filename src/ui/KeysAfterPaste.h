#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <set>
#include <vector>

class QWidget;

namespace quorvane {

// A paste asked for in one of our windows (a pick, a board panel row) holds
// the keyboard from then on, but keys typed in the instant before the hold
// began still reached that window: the user means them for the window the
// paste goes to. The keyboard tells which presses those were, by the
// display server's time of each; when they come here they are taken from
// the window's widgets and handed on, to be typed after the paste. Keys
// the window took before the paste was asked for are told apart by the
// time of the last input it took. Main thread.
class KeysAfterPaste : public QObject {
    Q_OBJECT
public:
    using Forward = std::function<void(QKeyCombination key, quint64 serverTime)>;

    KeysAfterPaste(QWidget* window, Forward forward, QObject* parent = nullptr);
    ~KeysAfterPaste() override;

    // The display server's time of the last key or click `window` took;
    // 0 before any.
    quint64 lastInputTime() const { return m_lastInput; }

    // The presses at these times are handed on as they come, for `wait`
    // at most; any other key is the window's own.
    void handOn(const std::vector<quint64>& serverTimes, std::chrono::milliseconds wait);
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Forward m_forward;
    std::multiset<quint64> m_due;
    quint64 m_lastInput = 0;
    quint64 m_session = 0;
};

} // namespace quorvane

#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorvane {

// The keys typed right after a pick, before the keyboard was held for its
// paste, reached the picker's window: the window the user means them for
// is the one the pick goes to. For a moment after a pick they are taken
// from the picker's widgets and handed on, with the display server's time
// of each, to be typed after the pick's paste. Main thread.
class KeysAfterPick : public QObject {
    Q_OBJECT
public:
    using Forward = std::function<void(QKeyCombination key, quint64 serverTime)>;

    KeysAfterPick(QWidget* window, Forward forward, QObject* parent = nullptr);
    ~KeysAfterPick() override;

    // From now, for `ms` or until stop(), keys that reach `window` go on.
    void start(int ms);
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Forward m_forward;
    bool m_taking = false;
    quint64 m_session = 0;
};

} // namespace quorvane

#pragma once

#include <QObject>

#include <array>

namespace quorvane {

// Remembers the display server's times of the last few pointer presses
// that reached any window of this application, popup menus included. A
// press reported by the desktop-wide pointer watcher with one of these
// times landed on us, even when the menu it chose from has closed since.
class OwnPointerPresses : public QObject {
    Q_OBJECT
public:
    explicit OwnPointerPresses(QObject* parent = nullptr);
    ~OwnPointerPresses() override;

    // Watching costs a look at every event of the application: on only
    // while someone asks.
    void start();
    void stop();

    // False for 0, the time of a press nobody knows.
    bool contains(quint64 serverTime) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(quint64 serverTime);

    bool m_watching = false;
    // A press reaches a window and then each widget under it with the same
    // time: a handful of slots covers several distinct presses.
    std::array<quint64, 8> m_times{};
    std::size_t m_next = 0;
};

} // namespace quorvane

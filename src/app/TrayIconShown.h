#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>

namespace quorvane {

// Tells once the tray icon is on screen, for work that would otherwise
// take the processor from the tray host while it embeds the icon. `show`
// shows the icon; the windows it makes are the icon's, and the icon is on
// screen once one of them is exposed, which happens when the tray host has
// taken it in. An icon that makes no window (no tray host, or a tray
// reached over D-Bus) is told about on the next turn of the event loop;
// a tray host that never takes it in is waited for `longest` at most.
class TrayIconShown : public QObject {
public:
    TrayIconShown(const std::function<void()>& show, std::chrono::milliseconds longest, std::function<void()> shown,
                  QObject* parent = nullptr);

    bool isTold() const { return m_told; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell();

    std::function<void()> m_shown;
    QList<QPointer<QWindow>> m_windows;
    QTimer m_longest;
    bool m_told = false;
};

} // namespace quorvane

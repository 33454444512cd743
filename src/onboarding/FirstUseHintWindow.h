#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class CompositorProbe;
class FirstUseHintCard;
class FloatingCardWindow;
class UserDefaults;
class WindowDesktops;

// The one-time hint under the tray icon for a user who keeps tapping
// Ctrl+V: a small card that never takes the keyboard from the window in
// front, goes away by itself 8 s after it was last shown, and stops for
// good when the user closes it (that alone marks "hasSeenHoldCmdVHint";
// the automatic close does not). Main thread.
class FirstUseHintWindow : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr;
        CompositorProbe* compositor = nullptr;   // none: no fades
        WindowDesktops* desktops = nullptr;      // shown on every desktop when given
        const Clock* clock = nullptr;            // the system clock when none
        std::chrono::milliseconds showFor{8000};
    };

    explicit FirstUseHintWindow(const Services& services, QObject* parent = nullptr);
    ~FirstUseHintWindow() override;

    // Shows the hint under `anchor` (the tray icon's place on screen), or
    // in the top-right corner when it is unknown, and starts the 8 s again.
    void show(const std::optional<QRect>& anchor);
    // Hides the hint when it shows; harmless when it does not.
    void dismiss();

    bool isShown() const;
    // When the automatic close is due; none while hidden.
    std::optional<QDateTime> dismissAt() const { return m_dismissAt; }
    // The automatic close looks at the clock: hides the hint once it is due.
    void checkDeadline();

    FloatingCardWindow* window() const { return m_window; }
    FirstUseHintCard* card() const { return m_card; }

private:
    bool composited();
    void ensureWindow();
    void acknowledge();
    void animateIn(const QPoint& target);

    Services m_services;
    QPointer<FloatingCardWindow> m_window;
    FirstUseHintCard* m_card = nullptr;
    QTimer m_timer;
    std::optional<QDateTime> m_dismissAt;
};

} // namespace quorvane

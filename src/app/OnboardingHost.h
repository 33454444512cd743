#pragma once

#include "onboarding/OnboardingShell.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class CompositorProbe;
class FirstUseHintWindow;
class KeyboardMonitor;
class KeyboardOwner;
class QuickGuideWindow;
class SessionInfo;
class UserDefaults;
class WelcomeWindow;
class WindowDesktops;

// The onboarding inside the running program: the first-run window and what
// it asks of the program, its practice step's claim on holds of Ctrl+V, the
// one-time hint after quick taps, and the quick guide. It keeps the stored
// record of how far the user got.
class OnboardingHost : public QObject, public OnboardingShell {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr;           // required
        SessionInfo* session = nullptr;             // required
        KeyboardOwner* keyboard = nullptr;          // required: the windows take the keyboard there
        CompositorProbe* compositor = nullptr;      // the hint's fades
        WindowDesktops* desktops = nullptr;         // the hint on every desktop
        const Clock* clock = nullptr;               // the hint's time on screen
        // Where the hint points: the tray icon's place on screen, if known.
        std::function<std::optional<QRect>()> trayIconGeometry;
        // The running keyboard monitor; none while it is being set up.
        std::function<const KeyboardMonitor*()> keyMonitor;
        // Restarts the program (see AppDelegate::relaunchApp).
        std::function<void(const QString& reason, double delaySeconds)> relaunch;
        // The user finished the first run; its window is gone.
        std::function<void()> completed;
        // The user closed the first-run window before finishing it.
        std::function<void()> closedUnfinished;
    };

    // Where start-up takes the user.
    enum class Start {
        done,          // onboarded before: no first-run window
        welcome,       // the first-run window from its beginning
        practice,      // a relaunch made for the practice step opens there
    };

    explicit OnboardingHost(Services services, QObject* parent = nullptr);
    ~OnboardingHost() override;

    bool isCompleted() const;
    // Where this start begins. A user onboarded before the hint existed is
    // never shown it.
    Start startingPoint();
    // Setup is to run again at the next start.
    void forgetCompletion();
    // The first-run window is open and not yet finished: board archives
    // opened meanwhile wait for it.
    bool isInProgress() const;

    // The first-run window; made anew on each call, replacing an earlier one.
    void showWelcome(bool startAtReady);
    WelcomeWindow* welcomeWindow() const { return m_welcomeWindow.get(); }
    // Drops the first-run window without finishing it (on the way out).
    void dropWelcome();

    // The practice step asks that holds of Ctrl+V come to it instead of
    // opening the picker. Only an open first-run window may ask.
    void handleGestureModeOn();
    void handleGestureModeOff();
    bool gestureMode() const { return m_gestureMode; }

    // The session allowed the gesture while the first run was under way:
    // the keyboard monitor waits for a fresh start, made before the practice.
    void grantArrivedDuringSetup() { m_needsRelaunchBeforePractice = true; }
    bool needsRelaunchBeforePractice() const { return m_needsRelaunchBeforePractice; }

    // The user held Ctrl+V: the hint has done its job.
    void gestureHeld();
    // After a quick tap of Ctrl+V: the one-time hint, until the user has
    // held Ctrl+V or closed the hint.
    void showFirstUseHintIfNeeded();
    FirstUseHintWindow* firstUseHint() const { return m_firstUseHint.get(); }
    // "How to Use Quorvane": made once, then shown again.
    void showQuickGuide();
    QuickGuideWindow* guideWindow() const { return m_guideWindow.get(); }

    // OnboardingShell: what the first-run window asks.
    bool inputControlGranted() override;
    QString gestureProblem() override;
    bool shouldRelaunchBeforeReady() override { return m_needsRelaunchBeforePractice; }
    void needRelaunchBeforeReady() override;
    void getStarted() override;

private:
    void complete();
    void handleWelcomeClosed();

    Services m_services;
    std::unique_ptr<WelcomeWindow> m_welcomeWindow;
    bool m_gestureMode = false;
    bool m_needsRelaunchBeforePractice = false;
    std::unique_ptr<FirstUseHintWindow> m_firstUseHint;
    std::unique_ptr<QuickGuideWindow> m_guideWindow;
};

} // namespace quorvane

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace quorvane {

class OnboardingShell;
class UserDefaults;

// The steps of the first-run window, in the only order they go: a welcome,
// the session check (shown only when the session cannot serve the
// gesture), a wait that watches for the gesture to become possible, and
// the practice of holding Ctrl+V.
enum class OnboardingStep { welcome, permission, waiting, ready };

// The first-run window's step machine, without the window: which step
// shows, the one-second watch while waiting, the help that comes after ten
// seconds of waiting, the junction that decides between a relaunch and the
// practice, and the practice itself. The practice step only shows while
// the shell says a hold can reach it; the gesture mode is on only while
// the practice step is on screen and has finished coming in. Main thread.
class OnboardingFlow : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int pollMs = 1000;
        int helperRevealMs = 10000;
    };

    OnboardingFlow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady, Timings timings,
                   QObject* parent = nullptr);
    OnboardingFlow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady, QObject* parent = nullptr);
    ~OnboardingFlow() override;

    OnboardingStep step() const { return m_step; }
    bool isWaitingHelperShown() const { return m_helperShown; }
    bool isPolling() const { return m_poll.isActive(); }
    // Why the gesture cannot work yet, as the shell last said it.
    QString problem() const { return m_problem; }
    bool hasDemonstratedHold() const { return m_demonstrated; }
    bool isGestureModeOn() const { return m_gestureModeOn; }

    // The window came on screen (the first time: at the practice step when
    // asked to start there).
    void open();
    // The window left the screen: every watch stops and the gesture mode
    // goes off.
    void close();

    // "Get Started" on the welcome step.
    void getStarted();
    // "Check Again" on the session step: stands for asking the permission.
    void checkAgain();
    // The practice step has shown all its parts.
    void practiceEntranceFinished();
    // The practice step's button; only after a shown hold.
    void gotIt();

Q_SIGNALS:
    void stepChanged(OnboardingStep step);
    void waitingHelperChanged(bool shown);
    void problemChanged(const QString& problem);
    void holdDemonstrated();

private:
    void setStep(OnboardingStep step);
    void proceedAfterAccessGranted();
    void pollTick();
    void refreshProblem();
    void gestureDetected();
    void setGestureMode(bool on);

    OnboardingShell& m_shell;
    UserDefaults* m_defaults;
    bool m_startAtReady;
    Timings m_timings;
    OnboardingStep m_step = OnboardingStep::welcome;
    QTimer m_poll;
    QTimer m_helperReveal;
    bool m_helperShown = false;
    QString m_problem;
    bool m_opened = false;
    bool m_shown = false;
    bool m_relaunchAsked = false;
    bool m_demonstrated = false;
    bool m_gestureModeOn = false;
};

} // namespace quorvane

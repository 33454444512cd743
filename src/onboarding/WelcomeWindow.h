#pragma once

#include "onboarding/OnboardingFlow.h"

#include <QWidget>

class QStackedLayout;

namespace quorvane {

class OnboardingShell;
class OnboardingStepView;
class PermissionStepView;
class PracticeStepView;
class UserDefaults;
class WaitingStepView;
class WelcomeStepView;

// The first-run window, "Welcome to Quorvane": one step at a time, driven
// by its step machine. Closing it stops every watch and turns the gesture
// practice off.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 420;
    static constexpr int contentHeight = 500;

    WelcomeWindow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady,
                  OnboardingFlow::Timings timings = {}, QWidget* parent = nullptr);
    ~WelcomeWindow() override;

    OnboardingFlow& flow() { return m_flow; }
    OnboardingStepView* currentView() const;
    WelcomeStepView* welcomeView() const { return m_welcome; }
    PermissionStepView* permissionView() const { return m_permission; }
    WaitingStepView* waitingView() const { return m_waiting; }
    PracticeStepView* practiceView() const { return m_practice; }

Q_SIGNALS:
    // The user closed the window.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingStepView* viewFor(OnboardingStep step) const;
    void showStep(OnboardingStep step);

    OnboardingFlow m_flow;
    QStackedLayout* m_stack;
    WelcomeStepView* m_welcome;
    PermissionStepView* m_permission;
    WaitingStepView* m_waiting;
    PracticeStepView* m_practice;
    OnboardingStepView* m_shownView = nullptr;
};

} // namespace quorvane

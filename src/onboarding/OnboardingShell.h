#pragma once

#include <QString>

namespace quorvane {

// What the onboarding asks of the application around it. The keyboard
// gesture needs an X11 session (there is no per-application permission on
// Linux) and a running keyboard monitor holding its Ctrl+V grab.
class OnboardingShell {
public:
    virtual ~OnboardingShell() = default;

    // The session lets us watch the keyboard.
    virtual bool inputControlGranted() = 0;
    // Why the gesture cannot work now, in plain words for the user; empty
    // when it can: the keyboard monitor runs with its grab in place.
    virtual QString gestureProblem() = 0;
    // The session became usable while this process ran the onboarding and
    // the keyboard monitor waits for a fresh start.
    virtual bool shouldRelaunchBeforeReady() = 0;
    // Relaunch now; the next process opens at the practice step.
    virtual void needRelaunchBeforeReady() = 0;
    // The user finished the onboarding.
    virtual void getStarted() = 0;

    bool gestureWorksNow() { return gestureProblem().isEmpty(); }
};

} // namespace quorvane

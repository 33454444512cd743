#include "onboarding/OnboardingFlow.h"

#include "onboarding/OnboardingShell.h"
#include "platform/UserDefaults.h"
#include "ui/AppNotifications.h"

namespace quorvane {

OnboardingFlow::OnboardingFlow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady, Timings timings,
                               QObject* parent)
    : QObject(parent), m_shell(shell), m_defaults(defaults), m_startAtReady(startAtReady), m_timings(timings)
{
    m_poll.setInterval(m_timings.pollMs);
    connect(&m_poll, &QTimer::timeout, this, &OnboardingFlow::pollTick);
    m_helperReveal.setSingleShot(true);
    m_helperReveal.setInterval(m_timings.helperRevealMs);
    connect(&m_helperReveal, &QTimer::timeout, this, [this] {
        m_helperShown = true;
        Q_EMIT waitingHelperChanged(true);
    });
    connect(&AppNotifications::shared(), &AppNotifications::onboardingGestureDetected, this,
            &OnboardingFlow::gestureDetected);
}

OnboardingFlow::OnboardingFlow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady, QObject* parent)
    : OnboardingFlow(shell, defaults, startAtReady, Timings(), parent)
{
}

OnboardingFlow::~OnboardingFlow()
{
    // Never leave the shell swallowing holds for a window that is gone.
    setGestureMode(false);
}

void OnboardingFlow::open()
{
    m_shown = true;
    if (m_opened) {
        if (m_step == OnboardingStep::waiting)
            setStep(OnboardingStep::waiting); // the watches start again
        // Every visit of the practice asks for the hold again.
        if (m_step == OnboardingStep::ready)
            m_demonstrated = false;
        return;
    }
    m_opened = true;
    if (!m_startAtReady)
        return;
    // A relaunch brought us here for the practice; it still needs a hold
    // that can reach it.
    refreshProblem();
    setStep(m_problem.isEmpty() ? OnboardingStep::ready : OnboardingStep::waiting);
}

void OnboardingFlow::close()
{
    m_shown = false;
    m_poll.stop();
    m_helperReveal.stop();
    setGestureMode(false);
}

void OnboardingFlow::getStarted()
{
    if (m_step != OnboardingStep::welcome)
        return;
    if (m_shell.inputControlGranted()) {
        proceedAfterAccessGranted();
        return;
    }
    refreshProblem();
    setStep(OnboardingStep::permission);
}

void OnboardingFlow::checkAgain()
{
    if (m_step != OnboardingStep::permission)
        return;
    if (m_defaults)
        m_defaults->set(QStringLiteral("onboardingReachedPermission"), true);
    if (m_shell.inputControlGranted()) {
        proceedAfterAccessGranted();
        return;
    }
    refreshProblem();
    setStep(OnboardingStep::waiting);
}

// The session can serve the gesture. A monitor held back for a clean start
// asks for the relaunch; a running one leads to the practice; otherwise the
// wait goes on until the monitor is up.
void OnboardingFlow::proceedAfterAccessGranted()
{
    if (m_relaunchAsked)
        return;
    if (m_shell.shouldRelaunchBeforeReady()) {
        m_relaunchAsked = true;
        m_poll.stop();
        m_shell.needRelaunchBeforeReady();
        return;
    }
    refreshProblem();
    setStep(m_problem.isEmpty() ? OnboardingStep::ready : OnboardingStep::waiting);
}

void OnboardingFlow::pollTick()
{
    refreshProblem();
    if (m_shell.inputControlGranted())
        proceedAfterAccessGranted();
}

void OnboardingFlow::refreshProblem()
{
    const QString problem = m_shell.gestureProblem();
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged(m_problem);
}

void OnboardingFlow::setStep(OnboardingStep step)
{
    const bool changed = step != m_step;
    m_step = step;
    if (step == OnboardingStep::waiting) {
        if (m_shown && !m_relaunchAsked && !m_poll.isActive()) {
            // The first look comes one interval after the step shows.
            m_poll.start();
            m_helperShown = false;
            m_helperReveal.start();
        }
    } else {
        m_poll.stop();
        m_helperReveal.stop();
    }
    if (step == OnboardingStep::ready && changed)
        m_demonstrated = false;
    if (changed)
        Q_EMIT stepChanged(step);
}

void OnboardingFlow::practiceEntranceFinished()
{
    // A step that left the screen while it was coming in stays out of the
    // gesture: the shell would otherwise swallow holds for nobody.
    if (m_shown && m_step == OnboardingStep::ready)
        setGestureMode(true);
}

void OnboardingFlow::gestureDetected()
{
    if (m_step != OnboardingStep::ready || !m_gestureModeOn || m_demonstrated)
        return;
    m_demonstrated = true;
    Q_EMIT holdDemonstrated();
}

void OnboardingFlow::gotIt()
{
    if (m_step == OnboardingStep::ready && m_demonstrated)
        m_shell.getStarted();
}

void OnboardingFlow::setGestureMode(bool on)
{
    if (m_gestureModeOn == on)
        return;
    m_gestureModeOn = on;
    if (on)
        Q_EMIT AppNotifications::shared().onboardingGestureModeOn();
    else
        Q_EMIT AppNotifications::shared().onboardingGestureModeOff();
}

} // namespace quorvane

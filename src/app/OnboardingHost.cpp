/*
 * Carries the first run from start-up to its end and keeps its progress in the stored defaults.
 * startingPoint() reads them to choose between no window, the welcome page and the practice step;
 * showWelcome() then builds the window, which calls back through the OnboardingShell methods.
 * Finishing goes through getStarted() to a queued complete(), which writes the flags and reports
 * completed. A close by the user reports closedUnfinished instead and leaves the stored flags as
 * they were. Both clear the gesture mode, which is held in memory only.
 */
#include "app/OnboardingHost.h"

#include "app/KeyboardMonitor.h"
#include "onboarding/FirstUseHintWindow.h"
#include "onboarding/QuickGuideWindow.h"
#include "onboarding/WelcomeWindow.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "store/DiagnosticLogger.h"
#include "ui/FloatingCardWindow.h" // the hint hands out its window, which its header only names
#include "ui/WindowPlacement.h"

#include <QPointer>

namespace quorvane {

namespace {

// Read back by later runs: under a changed name a finished first run would count as never done.
const QString kHasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
const QString kHasSeenHoldCmdVHint = QStringLiteral("hasSeenHoldCmdVHint");
// Stored by needRelaunchBeforeReady() and removed by complete(), so a start in between can resume
// at the practice.
const QString kOnboardingAwaitingGesture = QStringLiteral("onboardingAwaitingGesture");
const QString kOnboardingReachedPermission = QStringLiteral("onboardingReachedPermission");

} // namespace

OnboardingHost::OnboardingHost(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
}

// Done in the body, while the hint and guide still exist; left to member destruction, the window
// would go after them.
OnboardingHost::~OnboardingHost()
{
    // The first-run window asks this shell as it goes.
    m_welcomeWindow.reset();
}

bool OnboardingHost::isCompleted() const
{
    return m_services.defaults->boolValue(kHasCompletedOnboarding).value_or(false);
}

OnboardingHost::Start OnboardingHost::startingPoint()
{
    UserDefaults& defaults = *m_services.defaults;
    const bool onboarded = isCompleted();
    // Asks whether the key exists, not its value, so a stored false stays and the hint can still
    // come. It must run before the early return below, which is the path of the onboarded user it
    // serves.
    if (!defaults.contains(kHasSeenHoldCmdVHint) && onboarded)
        defaults.set(kHasSeenHoldCmdVHint, true);
    if (onboarded)
        return Start::done;
    // A relaunch made for the practice opens there, if the session still
    // allows the gesture.
    const bool resume = defaults.boolValue(kOnboardingAwaitingGesture).value_or(false)
                        && m_services.session->isInputControlGranted();
    // Without the permission the stored wish for the practice is kept, so a later start that has
    // it can still resume there.
    return resume ? Start::practice : Start::welcome;
}

void OnboardingHost::forgetCompletion() { m_services.defaults->set(kHasCompletedOnboarding, false); }

bool OnboardingHost::isInProgress() const
{
    return !isCompleted() && m_welcomeWindow && m_welcomeWindow->isVisible();
}

void OnboardingHost::showWelcome(bool startAtReady)
{
    // Destroyed before the new one is built; a bare assignment would have both windows alive for a
    // moment.
    m_welcomeWindow.reset();
    m_welcomeWindow = std::make_unique<WelcomeWindow>(*this, m_services.defaults, startAtReady);
    connect(m_welcomeWindow.get(), &WelcomeWindow::closed, this, &OnboardingHost::handleWelcomeClosed);
    presentCentredOnPointerScreen(m_welcomeWindow.get(), *m_services.keyboard);
}

// Writes no flag itself, so the next start still finds the run unfinished.
void OnboardingHost::dropWelcome() { m_welcomeWindow.reset(); }

bool OnboardingHost::inputControlGranted() { return m_services.session->isInputControlGranted(); }

// Why the hold of Ctrl+V cannot reach the practice now; empty when it can.
QString OnboardingHost::gestureProblem()
{
    // Checked ahead of the monitor, so the session's explanation wins when both stand in the way.
    if (!m_services.session->isInputControlGranted())
        return m_services.session->explanation();
    // An unset function and a null monitor are treated alike, as still being set up.
    const KeyboardMonitor* monitor = m_services.keyMonitor ? m_services.keyMonitor() : nullptr;
    if (!monitor || !monitor->isGrabInPlace()) {
        const QString failure = monitor ? monitor->startFailureMessage() : QString();
        return failure.isEmpty() ? QStringLiteral("Quorvane is still setting up its Ctrl+V shortcut.") : failure;
    }
    return {};
}

void OnboardingHost::needRelaunchBeforeReady()
{
    DiagnosticLogger::shared().log(QStringLiteral("ACCESSIBILITY_RELAUNCH"),
                                   {{QStringLiteral("reason"), QStringLiteral("pre_ready_gesture")}});
    // Stored before the restart is asked for, because the next process reads it in
    // startingPoint().
    m_services.defaults->set(kOnboardingAwaitingGesture, true);
    m_services.relaunch(QStringLiteral("pre_ready_gesture"), 0.2);
}

// Queued, so complete() runs from the event loop after the button's handler has returned; Qt drops
// the call if this object is destroyed first.
void OnboardingHost::getStarted()
{
    // Not from inside the window's own button.
    QMetaObject::invokeMethod(this, &OnboardingHost::complete, Qt::QueuedConnection);
}

void OnboardingHost::complete()
{
    UserDefaults& defaults = *m_services.defaults;
    DiagnosticLogger::shared().log(QStringLiteral("ONBOARDING"), {{QStringLiteral("step"), QStringLiteral("completed")}});
    // Written before the window closes, so isInProgress() already answers false to whatever the
    // close sets off.
    defaults.set(kHasCompletedOnboarding, true);
    defaults.set(kHasSeenHoldCmdVHint, true);
    defaults.remove(kOnboardingReachedPermission);
    defaults.remove(kOnboardingAwaitingGesture);
    m_gestureMode = false;
    if (m_welcomeWindow) {
        // Cut first, or a closed signal from close() would report a finished run as unfinished.
        m_welcomeWindow->disconnect(this);
        m_welcomeWindow->close();
        // Ownership is given up at once and the deletion left to the event loop, so
        // m_welcomeWindow is already null when completed is called below.
        m_welcomeWindow.release()->deleteLater();
    }
    m_services.completed();
}

void OnboardingHost::handleWelcomeClosed()
{
    // Closed by the user: the practice may not keep holds for it, and board
    // archives opened meanwhile need not wait for a first run left unfinished.
    handleGestureModeOff();
    m_services.closedUnfinished();
}

void OnboardingHost::handleGestureModeOn()
{
    // Only the open first-run window may ask; anything else would leave
    // holds swallowed with nobody to tell.
    if (!m_welcomeWindow || !m_welcomeWindow->isVisible())
        return;
    m_gestureMode = true;
    DiagnosticLogger::shared().log(QStringLiteral("ONBOARDING_GESTURE_MODE"), {{QStringLiteral("state"), QStringLiteral("on")}});
}

void OnboardingHost::handleGestureModeOff()
{
    // A close reaches this whether or not the practice had asked for holds; only a real change is
    // logged.
    if (!m_gestureMode)
        return;
    m_gestureMode = false;
    DiagnosticLogger::shared().log(QStringLiteral("ONBOARDING_GESTURE_MODE"), {{QStringLiteral("state"), QStringLiteral("off")}});
}

void OnboardingHost::gestureHeld()
{
    // Stored even when no hint was ever shown, so later taps do not bring it up.
    m_services.defaults->set(kHasSeenHoldCmdVHint, true);
    if (m_firstUseHint)
        m_firstUseHint->dismiss();
}

void OnboardingHost::showFirstUseHintIfNeeded()
{
    const UserDefaults& defaults = *m_services.defaults;
    if (!defaults.boolValue(kHasCompletedOnboarding).value_or(false)
        || defaults.boolValue(kHasSeenHoldCmdVHint).value_or(false))
        return;
    if (!m_firstUseHint) {
        FirstUseHintWindow::Services s;
        s.defaults = m_services.defaults;
        s.compositor = m_services.compositor;
        s.desktops = m_services.desktops;
        s.clock = m_services.clock;
        m_firstUseHint = std::make_unique<FirstUseHintWindow>(s);
    }
    // The tray icon's place is asked for on each call, as the hint window is kept and the icon may
    // have moved.
    m_firstUseHint->show(m_services.trayIconGeometry());
}

void OnboardingHost::showQuickGuide()
{
    if (!m_guideWindow) {
        // The callback belongs to a window that may outlive this object once released, hence the
        // guarded pointer.
        QPointer<OnboardingHost> self(this);
        m_guideWindow = std::make_unique<QuickGuideWindow>([self] {
            // "Got it" drops the window; the next request makes a new one.
            if (self && self->m_guideWindow) {
                // Not reset() here: that would destroy the window, and this callback with it,
                // while it is still running.
                self->m_guideWindow->close();
                self->m_guideWindow.release()->deleteLater();
            }
        });
    }
    m_guideWindow->present(*m_services.keyboard);
}

} // namespace quorvane

// The first-run window's steps: which step follows which with the session
// refusing, allowing or allowing late; the relaunch junction; and that the
// practice only takes holds while it is on screen.
#include "TestEnvironment.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingShell.h"
#include "platform/UserDefaults.h"
#include "ui/AppNotifications.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitPastTimers;

namespace {

// Walks the onboarding flow through its steps against a shell whose answers each test sets and
// whose calls it counts. The fixture's make() opens a flow on that shell and on fresh settings; a
// test then presses the flow's buttons by calling its methods, or changes the shell and lets the
// event loop run until the flow's own polling notices. Practice holds arrive as signals of the
// shared AppNotifications object, which also reports the gesture mode going on and off.
class FakeShell : public OnboardingShell {
public:
    bool granted = false;
    QString problem = QStringLiteral("Quorvane needs an X11 session.");
    bool relaunch = false;
    int relaunches = 0;
    int completions = 0;

    bool inputControlGranted() override { return granted; }
    QString gestureProblem() override { return problem; }
    bool shouldRelaunchBeforeReady() override { return relaunch; }
    void needRelaunchBeforeReady() override { ++relaunches; }
    void getStarted() override { ++completions; }

    // Both answers have to change: a grant with a problem still standing keeps the flow waiting.
    void allow()
    {
        granted = true;
        problem.clear();
    }
};

class OnboardingFlowTest : public ::testing::Test {
protected:
    // The flow comes back already opened, on its first step. It keeps asking the fixture's shell,
    // so a test can change the answers afterwards.
    std::unique_ptr<OnboardingFlow> make(bool startAtReady = false)
    {
        auto flow = std::make_unique<OnboardingFlow>(shell, &defaults, startAtReady, OnboardingFlow::Timings{20, 60});
        flow->open();
        return flow;
    }

    // Declared before defaults, whose path it supplies; being destroyed in reverse order, the
    // folder also outlasts the settings.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    FakeShell shell;
};

TEST_F(OnboardingFlowTest, AnAllowedSessionGoesFromWelcomeStraightToThePractice)
{
    shell.allow();
    auto flow = make();
    EXPECT_EQ(flow->step(), OnboardingStep::welcome);
    flow->getStarted();
    EXPECT_EQ(flow->step(), OnboardingStep::ready);
    EXPECT_FALSE(flow->isPolling());
    // The key is written on the way through a refusal, which this path never meets.
    EXPECT_FALSE(defaults.contains(QStringLiteral("onboardingReachedPermission")));
}

TEST_F(OnboardingFlowTest, ARefusedSessionExplainsWhyAndWaitsWithHelpAfterAWhile)
{
    auto flow = make();
    flow->getStarted();
    EXPECT_EQ(flow->step(), OnboardingStep::permission);
    EXPECT_EQ(flow->problem(), shell.problem);

    // Asking again while still refused is what moves the flow from explaining to waiting, records
    // the key and starts the polling.
    flow->checkAgain();
    EXPECT_EQ(flow->step(), OnboardingStep::waiting);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("onboardingReachedPermission")), true);
    EXPECT_TRUE(flow->isPolling());
    EXPECT_FALSE(flow->isWaitingHelperShown());
    // The help comes from a timer, so the event loop has to run here.
    QTRY_VERIFY_WITH_TIMEOUT(flow->isWaitingHelperShown(), 30000);
    // Still refused: the wait goes on.
    EXPECT_EQ(flow->step(), OnboardingStep::waiting);
}

TEST_F(OnboardingFlowTest, ALateGrantIsNoticedByTheWatchAndLeadsToThePractice)
{
    auto flow = make();
    flow->getStarted();
    flow->checkAgain();
    ASSERT_EQ(flow->step(), OnboardingStep::waiting);
    QSignalSpy problems(flow.get(), &OnboardingFlow::problemChanged);
    // From here the test calls nothing on the flow that could move it: only the polling can find
    // the grant.
    shell.allow();
    QTRY_COMPARE_WITH_TIMEOUT(flow->step(), OnboardingStep::ready, 30000);
    EXPECT_FALSE(flow->isPolling());
    EXPECT_TRUE(flow->problem().isEmpty());
}

// Granted, but the keyboard monitor does not hold its grab (yet): the
// practice would wait for a hold that can never come.
TEST_F(OnboardingFlowTest, ThePracticeNeverShowsWhileTheShortcutCannotReachIt)
{
    shell.granted = true;
    shell.problem = QStringLiteral("Ctrl+V is taken by another program.");
    auto flow = make();
    flow->getStarted();
    // The grant skips the permission step, but the remaining problem holds the flow one step short
    // of the practice.
    EXPECT_EQ(flow->step(), OnboardingStep::waiting);
    EXPECT_EQ(flow->problem(), shell.problem);
    shell.problem.clear();
    QTRY_COMPARE_WITH_TIMEOUT(flow->step(), OnboardingStep::ready, 30000);
}

TEST_F(OnboardingFlowTest, AGrantThatNeedsAFreshStartAsksForOneRelaunchAndStays)
{
    auto flow = make();
    flow->getStarted();
    flow->checkAgain();
    // Both changes are made before the event loop runs again, so no poll can see the grant without
    // the need to relaunch and go on to the practice.
    shell.allow();
    shell.relaunch = true;
    QTRY_COMPARE_WITH_TIMEOUT(shell.relaunches, 1, 30000);
    // Asking for the relaunch ends the polling but not the step, so the practice does not open in
    // this run.
    EXPECT_EQ(flow->step(), OnboardingStep::waiting);
    EXPECT_FALSE(flow->isPolling());
    ASSERT_TRUE(waitPastTimers(100)); // past several polls, were it still polling
    EXPECT_EQ(shell.relaunches, 1);
}

TEST_F(OnboardingFlowTest, ARelaunchedStartOpensAtThePractice)
{
    shell.allow();
    // No getStarted() follows: opening alone has to land on the practice.
    auto flow = make(/*startAtReady=*/true);
    EXPECT_EQ(flow->step(), OnboardingStep::ready);
}

TEST_F(OnboardingFlowTest, HoldsCountOnlyWhileThePracticeShowsAndGotItNeedsOne)
{
    shell.allow();
    auto flow = make(/*startAtReady=*/true);
    // The notifications object is shared by the whole process, so the spies count only what is
    // emitted from here on.
    QSignalSpy on(&AppNotifications::shared(), &AppNotifications::onboardingGestureModeOn);
    QSignalSpy off(&AppNotifications::shared(), &AppNotifications::onboardingGestureModeOff);
    QSignalSpy shown(flow.get(), &OnboardingFlow::holdDemonstrated);

    // Before the step has come in, a hold is not the practice's.
    Q_EMIT AppNotifications::shared().onboardingGestureDetected();
    EXPECT_EQ(shown.count(), 0);
    // Without a demonstrated hold the button does not reach the shell.
    flow->gotIt();
    EXPECT_EQ(shell.completions, 0);

    // The practice takes holds from this call on, not from the moment its step is entered.
    flow->practiceEntranceFinished();
    EXPECT_EQ(on.count(), 1);
    Q_EMIT AppNotifications::shared().onboardingGestureDetected();
    Q_EMIT AppNotifications::shared().onboardingGestureDetected();
    EXPECT_EQ(shown.count(), 1) << "later holds change nothing";
    flow->gotIt();
    flow->gotIt();
    // Once a hold is shown, each press reaches the shell: two presses, two completions.
    EXPECT_EQ(shell.completions, 2);

    // The window closes: the shell stops keeping holds for it.
    flow->close();
    EXPECT_EQ(off.count(), 1);
    EXPECT_FALSE(flow->isGestureModeOn());
    // An entrance that finishes after the step left does not turn it back on.
    flow->practiceEntranceFinished();
    EXPECT_EQ(on.count(), 1);
}

TEST_F(OnboardingFlowTest, AFlowThatGoesAwayTurnsTheGestureModeOff)
{
    shell.allow();
    // Set up outside the inner scope, so it is still listening when the flow is destroyed.
    QSignalSpy off(&AppNotifications::shared(), &AppNotifications::onboardingGestureModeOff);
    {
        auto flow = make(/*startAtReady=*/true);
        // Turns the mode on; with no close() after it, the single "off" has to come from the
        // flow's destruction.
        flow->practiceEntranceFinished();
    }
    EXPECT_EQ(off.count(), 1);
}

TEST_F(OnboardingFlowTest, ComingBackToThePracticeAsksForTheHoldAgain)
{
    shell.allow();
    auto flow = make(/*startAtReady=*/true);
    flow->practiceEntranceFinished();
    Q_EMIT AppNotifications::shared().onboardingGestureDetected();
    ASSERT_TRUE(flow->hasDemonstratedHold());
    // Closing and opening the same flow forgets the earlier hold, so "Got it" is refused again
    // until a new one.
    flow->close();
    flow->open();
    EXPECT_FALSE(flow->hasDemonstratedHold());
    flow->gotIt();
    // Still zero, although a hold was shown before the window closed.
    EXPECT_EQ(shell.completions, 0);
}

} // namespace

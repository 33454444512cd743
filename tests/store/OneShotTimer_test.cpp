// The one-shot timer behind the session wipe and the timed capture pause.
#include "TestEnvironment.h"
#include "store/OneShotTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

// Runs the timer against the real clock with spans of a few dozen milliseconds. Firing is awaited
// with waitUntil, while silence is shown by waiting past the moment when a wrong signal would have
// come.
TEST(OneShotTimer, FiresOnceAfterItsSpan)
{
    OneShotTimer timer;
    QSignalSpy fired(&timer, &OneShotTimer::timeout);
    timer.start(30);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(waitUntil([&] { return fired.count() == 1; }));
    ASSERT_TRUE(waitPastTimers(60));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_FALSE(timer.isActive());
}

TEST(OneShotTimer, ZeroOrLessFiresOnTheNextTurn)
{
    OneShotTimer timer;
    QSignalSpy fired(&timer, &OneShotTimer::timeout);
    timer.start(-5);
    // Even an overdue span does not signal from inside start(); the event loop has to turn first.
    EXPECT_EQ(fired.count(), 0);
    EXPECT_TRUE(waitUntil([&] { return fired.count() == 1; }));
}

TEST(OneShotTimer, ASpanLongerThanOneStepFiresOnlyAfterTheLastStep)
{
    // The second argument is the longest single step, so 60 ms takes six steps of 10. After 25 ms
    // some steps have ended, yet the timer must be silent and still active.
    OneShotTimer timer(nullptr, 10);
    QSignalSpy fired(&timer, &OneShotTimer::timeout);
    QElapsedTimer elapsed;
    elapsed.start();
    timer.start(60);
    ASSERT_TRUE(waitPastTimers(25));
    EXPECT_EQ(fired.count(), 0);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return fired.count() == 1; }));
    // 55 and not 60 leaves room for timers that fire slightly early.
    EXPECT_GE(elapsed.elapsed(), 55);
}

TEST(OneShotTimer, ASpanBeyondQTimersRangeIsArmed)
{
    // 30 days: more milliseconds than an int holds.
    OneShotTimer timer;
    QSignalSpy fired(&timer, &OneShotTimer::timeout);
    // 2592000000 against an int's 2147483647. The LL keeps the product in 64 bits; cut to 32 it
    // would turn negative and fire at once.
    timer.start(30LL * 24 * 3600 * 1000);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitPastTimers(50));
    EXPECT_EQ(fired.count(), 0);
}

TEST(OneShotTimer, StopAndRestartReplaceTheSpan)
{
    OneShotTimer timer;
    QSignalSpy fired(&timer, &OneShotTimer::timeout);
    timer.start(20);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    ASSERT_TRUE(waitPastTimers(60));
    EXPECT_EQ(fired.count(), 0);

    timer.start(3600 * 1000);
    timer.start(20);
    EXPECT_TRUE(waitUntil([&] { return fired.count() == 1; }));
}

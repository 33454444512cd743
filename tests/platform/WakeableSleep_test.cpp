// The sleep of a watching thread: it ends at an armed deadline or at a
// wake-up, and at nothing else.
#include "TestEnvironment.h"
#include "platform/WakeableSleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

// A sleep on a thread of its own, whose outcome the test waits for.
class Sleeper {
public:
    explicit Sleeper(WakeableSleep& sleep)
        : m_thread([this, &sleep] {
              const WakeableSleep::Woken woken = sleep.sleep();
              m_deadline = woken.deadline;
              m_wokenUp = woken.wokenUp;
              m_done.store(true);
          })
    {
    }
    ~Sleeper() { m_thread.join(); }
    bool done() const { return m_done.load(); }
    bool deadline() const { return m_deadline; }
    bool wokenUp() const { return m_wokenUp; }

private:
    std::atomic<bool> m_done{false};
    bool m_deadline = false;
    bool m_wokenUp = false;
    std::thread m_thread;
};

TEST(WakeableSleep, ADeadlineEndsTheSleepNoSooner)
{
    WakeableSleep sleep;
    ASSERT_TRUE(sleep.isOpen()) << sleep.error();
    const auto armed = std::chrono::steady_clock::now();
    sleep.setDeadline(30ms);
    const WakeableSleep::Woken woken = sleep.sleep();
    EXPECT_GE(std::chrono::steady_clock::now() - armed, 30ms);
    EXPECT_TRUE(woken.deadline);
    EXPECT_FALSE(woken.wokenUp);
}

// A wake-up given before the sleep ends it at once; one cleared, and a
// deadline cleared, leave the sleeper asleep until the next wake-up.
TEST(WakeableSleep, AWakeUpEndsTheSleepAndClearedOnesDoNot)
{
    WakeableSleep sleep;
    ASSERT_TRUE(sleep.isOpen()) << sleep.error();
    sleep.wakeUp();
    const WakeableSleep::Woken early = sleep.sleep();
    EXPECT_TRUE(early.wokenUp);
    EXPECT_FALSE(early.deadline);

    sleep.wakeUp();
    sleep.clearWakeUp();
    sleep.setDeadline(20ms);
    sleep.setDeadline(0ms);
    Sleeper sleeper(sleep);
    ASSERT_TRUE(waitPastTimers(150));
    EXPECT_FALSE(sleeper.done()) << "nothing was left to end the sleep";
    sleep.wakeUp();
    ASSERT_TRUE(waitUntil([&] { return sleeper.done(); }));
    EXPECT_TRUE(sleeper.wokenUp());
    EXPECT_FALSE(sleeper.deadline());
}

} // namespace

// The action run when the process continues after a stop: one holder at a
// time, and none once it is withdrawn.
#include "platform/ContinueSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using namespace quorvane;

namespace {

void count(void* context) { static_cast<std::atomic<int>*>(context)->fetch_add(1); }

TEST(ContinueSignal, RunsTheActionOfItsOneHolderUntilWithdrawn)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ContinueSignal holder;
    ContinueSignal other;
    ASSERT_TRUE(holder.install(count, &first));
    EXPECT_FALSE(holder.install(count, &first)) << "held already";
    EXPECT_FALSE(other.install(count, &second)) << "one holder per process";

    // A signal sent to oneself is handled before raise() returns.
    ::raise(SIGCONT);
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 0);

    holder.uninstall();
    EXPECT_FALSE(holder.isInstalled());
    ::raise(SIGCONT);
    EXPECT_EQ(first.load(), 1) << "withdrawn";

    ASSERT_TRUE(other.install(count, &second));
    ::raise(SIGCONT);
    EXPECT_EQ(second.load(), 1);
    EXPECT_EQ(first.load(), 1);
}

} // namespace

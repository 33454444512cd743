#include "app/SingleInstance.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(SingleInstanceTest, SecondStartHandsItsArgumentsToTheFirst)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim({}));
    QSignalSpy spy(&first, &SingleInstance::activationRequested);

    // The second start blocks while it connects, so it runs on its own
    // thread while this one serves the first instance's socket.
    bool secondClaimed = true;
    std::thread second([&] {
        SingleInstance other(dir.path());
        secondClaimed = other.claim({QStringLiteral("/tmp/board.qvboard")});
    });
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    second.join();
    EXPECT_FALSE(secondClaimed);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("/tmp/board.qvboard")});
}

TEST(SingleInstanceTest, StaleSocketOfACrashedInstanceIsTakenOver)
{
    QTemporaryDir dir;
    {
        QFile stale(dir.path() + QStringLiteral("/instance.sock"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(dir.path());
    EXPECT_TRUE(instance.claim({}));
}

TEST(SingleInstanceTest, ReleasedInstanceLetsTheNextOneClaim)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim({}));
    first.release();
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.claim({}));
}

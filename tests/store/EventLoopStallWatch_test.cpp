// The watch that tells the log when the GUI thread's loop answered late,
// and with what it was busy.
#include "TestEnvironment.h"
#include "store/EventLoopStallWatch.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

struct Stall {
    std::chrono::milliseconds length{0};
    QString step;
};

// Holds the loop for `span` inside one event of a receiver of our own.
class BusyReceiver : public QObject {
public:
    explicit BusyReceiver(std::chrono::milliseconds span) : m_span(span) {}

protected:
    void timerEvent(QTimerEvent* event) override
    {
        killTimer(event->timerId());
        QThread::msleep(m_span.count());
        done = true;
    }

private:
    std::chrono::milliseconds m_span;

public:
    bool done = false;
};

class EventLoopStallWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        watch.onStall = [this](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
        watch.start();
        // The watch is asking by now.
        ASSERT_TRUE(waitPastTimers(50));
    }

    EventLoopStallWatch watch{EventLoopStallWatch::Options{20ms, 150ms}};
    QList<Stall> stalls;
};

TEST_F(EventLoopStallWatchTest, AStallIsToldOnceItEndsWithItsLengthAndTheEventThatHeldTheLoop)
{
    BusyReceiver busy(400ms);
    busy.startTimer(0);
    ASSERT_TRUE(waitUntil([&] { return busy.done; }));
    ASSERT_TRUE(waitUntil([&] { return !stalls.isEmpty(); }));
    EXPECT_GE(stalls.first().length, 300ms);
    EXPECT_EQ(stalls.first().step, QStringLiteral("QObject/Timer")) << stalls.first().step.toStdString();
    EXPECT_GE(watch.longest(), 300ms);
}

TEST_F(EventLoopStallWatchTest, WorkMarkedAsAStepIsToldByItsLabel)
{
    QTimer::singleShot(0, [] {
        const EventLoopStallWatch::Step step("reading a large copy");
        QThread::msleep(400);
    });
    ASSERT_TRUE(waitUntil([&] { return !stalls.isEmpty(); }));
    EXPECT_EQ(stalls.first().step, QStringLiteral("reading a large copy"));
}

} // namespace

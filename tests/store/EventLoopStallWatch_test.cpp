// The watch that tells the log when the GUI thread's loop answered late,
// and with what it was busy.
#include "EndsWithTest.h"
#include "TestEnvironment.h"
#include "store/EventLoopStallWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <csignal>
#include <cstdio>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

struct Stall {
    std::chrono::milliseconds length{0};
    QString step;
};

// Work that holds the loop in one event of a receiver of our own.
class BusyReceiver : public QObject {
public:
    explicit BusyReceiver(std::function<void()> work) : m_work(std::move(work)) {}

protected:
    void timerEvent(QTimerEvent* event) override
    {
        killTimer(event->timerId());
        m_work();
        done = true;
    }

private:
    std::function<void()> m_work;

public:
    bool done = false;
};

// Receives what the busy work sends it on the way.
class Sink : public QObject {
protected:
    bool event(QEvent*) override { return true; }
};

struct StallCase {
    const char* name;
    std::function<void()> work; // holds the loop for at least 400 ms
    const char* step;           // what the stall is told under
};

void sleepFor(int ms) { QThread::msleep(ms); }

// Sends an event now and then while it works, as building a window does:
// the loop answers none the sooner.
void sendWhileWorking(int ms)
{
    Sink sink;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&sink, &event);
        QThread::msleep(1);
    }
}

class StallTable : public ::testing::TestWithParam<StallCase> {
protected:
    void SetUp() override
    {
        watch.onStall = [this](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
        watch.start();
        // The loop has returned to wait by now.
        ASSERT_TRUE(waitPastTimers(50));
    }

    EventLoopStallWatch watch{EventLoopStallWatch::Options{20ms, 150ms}};
    QList<Stall> stalls;
};

// A stall is told once it ends, once, with its length and what held the loop.
TEST_P(StallTable, IsToldOnceWithItsLengthAndStep)
{
    BusyReceiver busy(GetParam().work);
    busy.startTimer(0);
    ASSERT_TRUE(waitUntil([&] { return busy.done; }));
    ASSERT_TRUE(waitUntil([&] { return !stalls.isEmpty(); }));
    ASSERT_TRUE(waitPastTimers(200));
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_GE(stalls.first().length, 400ms);
    EXPECT_EQ(stalls.first().step, QString::fromLatin1(GetParam().step)) << stalls.first().step.toStdString();
    EXPECT_GE(watch.longest(), 400ms);
    EXPECT_EQ(watch.longestStep(), QString::fromLatin1(GetParam().step));
}

INSTANTIATE_TEST_SUITE_P(
    EventLoopStallWatch, StallTable,
    ::testing::Values(StallCase{"OneLongEvent", [] { sleepFor(400); }, "QObject/Timer"},
                      StallCase{"EventsSentOnTheWay",
                                [] {
                                    // Overdue while the timer's own work runs.
                                    sleepFor(200);
                                    sendWhileWorking(200);
                                },
                                "QObject/Timer"},
                      StallCase{"AMarkedStep",
                                [] {
                                    const EventLoopStallWatch::Step step("reading a large copy");
                                    sleepFor(400);
                                },
                                "reading a large copy"}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Work that runs before the loop is entered counts too: the caller of
// start() is busy until the loop waits (a benchmark's path run in one piece).
TEST(EventLoopStallWatchStart, WorkBeforeTheLoopWaitsCounts)
{
    EventLoopStallWatch watch{EventLoopStallWatch::Options{20ms, 150ms}};
    QList<Stall> stalls;
    watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
    watch.start();
    QThread::msleep(300);
    ASSERT_TRUE(waitPastTimers(10));
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_GE(stalls.first().length, 300ms);
}

// Short events, however many, are no stall, and a loop that waits leaves
// the watching thread asleep: the program must not wake while idle.
TEST(EventLoopStallWatchIdle, AnIdleLoopLeavesTheWatcherAsleep)
{
    // Overdue only after half a second: no pause of a busy machine inside
    // the short work below passes for a stall.
    EventLoopStallWatch watch{EventLoopStallWatch::Options{500ms, 1000ms}};
    QList<Stall> stalls;
    watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
    watch.start();
    ASSERT_TRUE(waitPastTimers(10));
    const quint64 before = watch.watcherWakeups();

    // A second of a waiting loop, with a few timers and posted calls in it.
    int calls = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++calls;
        QMetaObject::invokeMethod(&ticks, [&] { ++calls; }, Qt::QueuedConnection);
    });
    ticks.start(250);
    ASSERT_TRUE(waitPastTimers(1000));
    ticks.stop();

    EXPECT_GE(calls, 6);
    EXPECT_EQ(watch.watcherWakeups(), before);
    EXPECT_TRUE(stalls.isEmpty());
}

// A clock the test moves by hand: the length of a stop is exact.
std::atomic<qint64> s_fakeNs{1'000'000'000};

TEST(EventLoopStallWatchStop, AStopWhileTheLoopWaitsIsToldWhenTheProcessContinues)
{
    EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
    watch.setClock([] { return std::chrono::nanoseconds(s_fakeNs.load()); });
    QList<Stall> stalls;
    watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
    watch.start();
    ASSERT_TRUE(waitPastTimers(10));

    // As the kernel continues a stopped process: the clock went on.
    s_fakeNs += qint64(1500) * 1'000'000;
    ::raise(SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return !stalls.isEmpty(); }));
    ASSERT_TRUE(waitPastTimers(10));
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_EQ(stalls.first().length, 1500ms);
    EXPECT_EQ(stalls.first().step, QStringLiteral("process stopped"));
}

TEST(EventLoopStallWatchStop, AContinueWithoutALongStopIsNoStall)
{
    EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
    watch.setClock([] { return std::chrono::nanoseconds(s_fakeNs.load()); });
    QList<Stall> stalls;
    watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
    watch.start();
    ASSERT_TRUE(waitPastTimers(10));
    s_fakeNs += qint64(20) * 1'000'000;
    ::raise(SIGCONT);
    ASSERT_TRUE(waitPastTimers(50));
    EXPECT_TRUE(stalls.isEmpty());
}

// The child of the test below: a waiting loop with a watch that prints its
// stalls, until its input closes.
TEST(EventLoopStallWatchChild, WatchUntilInputCloses)
{
    if (qEnvironmentVariableIsEmpty("QUORVANE_STALL_CHILD"))
        GTEST_SKIP() << "run by AStoppedProcessLogsTheStop";
    EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
    watch.onStall = [](std::chrono::milliseconds length, const QString& step) {
        std::printf("GUI_STALL ms=%lld step=%s\n", qlonglong(length.count()), qPrintable(step));
        std::fflush(stdout);
    };
    watch.start();
    bool closed = false;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(0, buffer, sizeof buffer) <= 0) {
            closed = true;
            input.setEnabled(false);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    ASSERT_TRUE(waitUntil([&] { return closed; }, 120000));
}

TEST(EventLoopStallWatchStop, AStoppedProcessLogsTheStop)
{
    QProcess child;
    endWithTheTest(child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVANE_STALL_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--test-file=EventLoopStallWatch_test"),
                 QStringLiteral("--gtest_filter=EventLoopStallWatchChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] {
        output += child.readAllStandardOutput();
        return output.contains("ready\n");
    }));

    ::kill(pid_t(child.processId()), SIGSTOP);
    QElapsedTimer stopped;
    stopped.start();
    // The stop itself is what is tested: it lasts past the threshold.
    ASSERT_TRUE(waitUntil([&] { return stopped.elapsed() >= 1200; }));
    ::kill(pid_t(child.processId()), SIGCONT);
    ASSERT_TRUE(waitUntil([&] {
        output += child.readAllStandardOutput();
        return output.contains("step=process stopped");
    }));
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(patienceMs));
    output += child.readAllStandardOutput();

    // Told once, with at least the length of the stop.
    EXPECT_EQ(output.count("step=process stopped"), 1) << output.constData();
    const int end = output.indexOf(" step=process stopped");
    const int at = output.lastIndexOf("GUI_STALL ms=", end) + 13;
    EXPECT_GE(output.mid(at, end - at).toLongLong(), 1200) << output.constData();
}

} // namespace

// The watch that tells the log when the GUI thread's loop answered late,
// and with what it was busy.
#include "EndsWithTest.h"
#include "TestEnvironment.h"
#include "store/EventLoopStallWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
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

// A continue while the loop waits is told with the time the wait began,
// and is no stall: the process may have been stopped for any part of the
// wait, or not at all, and the idle time before a stop is no time the loop
// failed to answer.
TEST(EventLoopStallWatchStop, AContinueWhileTheLoopWaitsIsToldWithoutALength)
{
    for (const qint64 waitedMs : {qint64(20), qint64(1500)}) {
        SCOPED_TRACE(waitedMs);
        EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
        watch.setClock([] { return std::chrono::nanoseconds(s_fakeNs.load()); });
        QList<Stall> stalls;
        watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
        QList<QDateTime> continued;
        watch.onContinued = [&](const QDateTime& waitingSince) { continued.append(waitingSince); };
        watch.start();
        ASSERT_TRUE(waitPastTimers(10));

        // As the kernel continues a process: the clock went on meanwhile.
        s_fakeNs += waitedMs * 1'000'000;
        const QDateTime before = QDateTime::currentDateTime();
        ::raise(SIGCONT);
        ASSERT_TRUE(waitUntil([&] { return !continued.isEmpty(); }));
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(waitPastTimers(10));
        ASSERT_EQ(continued.size(), 1);
        EXPECT_GE(continued.first(), before.addMSecs(-waitedMs));
        EXPECT_LE(continued.first(), after.addMSecs(-waitedMs));
        EXPECT_TRUE(stalls.isEmpty());
        EXPECT_EQ(watch.longest(), 0ms) << "the clock only moved while the loop waited";
    }
}

// A stop while the loop is busy is part of the stall it is in: told as a
// stall of the step that held the loop, with the stop in its length.
TEST(EventLoopStallWatchStop, AStopWhileTheLoopIsBusyCountsInItsStall)
{
    EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
    watch.setClock([] { return std::chrono::nanoseconds(s_fakeNs.load()); });
    QList<Stall> stalls;
    watch.onStall = [&](std::chrono::milliseconds length, const QString& step) { stalls.append({length, step}); };
    int continued = 0;
    watch.onContinued = [&](const QDateTime&) { ++continued; };
    watch.start();
    ASSERT_TRUE(waitPastTimers(10));

    BusyReceiver busy([] {
        s_fakeNs += qint64(1500) * 1'000'000;
        ::raise(SIGCONT);
        // Long enough for the watcher to note the step while it runs.
        sleepFor(150);
    });
    busy.startTimer(0);
    ASSERT_TRUE(waitUntil([&] { return busy.done && !stalls.isEmpty(); }));
    ASSERT_TRUE(waitPastTimers(50));
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_EQ(stalls.first().length, 1500ms);
    EXPECT_EQ(stalls.first().step, QStringLiteral("QObject/Timer"));
    EXPECT_EQ(watch.longest(), 1500ms);
    EXPECT_EQ(continued, 0);
}

// A watch started again after a stop takes no continue from the last run.
TEST(EventLoopStallWatchStop, ARestartedWatchTellsNoContinueOfItsOwn)
{
    EventLoopStallWatch watch{EventLoopStallWatch::Options{50ms, 200ms}};
    int continued = 0;
    watch.onContinued = [&](const QDateTime&) { ++continued; };
    watch.start();
    ASSERT_TRUE(waitPastTimers(10));
    watch.stop();
    watch.start();
    ASSERT_TRUE(waitPastTimers(50));
    EXPECT_EQ(continued, 0);
    ::raise(SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return continued == 1; }));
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
    watch.onContinued = [](const QDateTime& waitingSince) {
        std::printf("CONTINUED since=%lld\n", qlonglong(waitingSince.toMSecsSinceEpoch()));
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

// A real stop of a waiting program: the continue is told once, with a
// wait that began before the stop, and the stop is no stall.
TEST(EventLoopStallWatchStop, AStoppedProcessTellsItContinued)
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
    // The child may still run for a moment after the signal is sent: the
    // stop is timed once the kernel shows it stopped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child.processId()));
    ASSERT_TRUE(waitUntil([&] {
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        stat.close();
        const qsizetype state = line.lastIndexOf(')') + 2;
        return state > 1 && state < line.size() && line.at(state) == 'T';
    }));
    const qint64 stoppedAt = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer stopped;
    stopped.start();
    // Long past the threshold, as an idle program stopped for minutes is.
    ASSERT_TRUE(waitUntil([&] { return stopped.elapsed() >= 1200; }));
    ::kill(pid_t(child.processId()), SIGCONT);
    ASSERT_TRUE(waitUntil([&] {
        output += child.readAllStandardOutput();
        return output.contains("CONTINUED since=");
    }));
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(patienceMs));
    output += child.readAllStandardOutput();

    EXPECT_EQ(output.count("CONTINUED since="), 1) << output.constData();
    const int at = output.indexOf("CONTINUED since=") + 16;
    const qint64 since = output.mid(at, output.indexOf('\n', at) - at).toLongLong();
    EXPECT_GT(since, 0) << output.constData();
    EXPECT_LE(since, stoppedAt) << output.constData();
    // Whatever stall a busy machine gave the child, none holds the stop.
    for (int line = output.indexOf("GUI_STALL ms="); line >= 0; line = output.indexOf("GUI_STALL ms=", line + 1))
        EXPECT_LT(output.mid(line + 13, output.indexOf(' ', line + 13) - line - 13).toLongLong(), 1200) << output.constData();
}

} // namespace

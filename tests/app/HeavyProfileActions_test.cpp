// Every action a user takes on the picker, the Boards tab and Settings
// costs the GUI thread what the user sees, not the size of the items or
// the count of entries behind it: on a profile of multi-megabyte texts,
// pins and snippets, thousands of snippets, half a million board items and
// a hundred thousand exclusions, each does about the work it does on a
// profile a hundred times smaller. The work is the processor time of the
// GUI thread from the action to its end (what a worker thread does is not
// in it), which a busy machine stretches far less than the time on a clock.
#include "ProfileActions.h"
#include "store/UserList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <time.h>

#include <map>

using namespace quorvane;
using namespace quorvane::test;

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Cost {
    double cpuMs = 0;
    bool done = false;
    // Times something waited on this thread for a list still being read
    // (the boards, the pins, the snippets).
    int readWaits = 0;
};

int readWaits()
{
    return UserListBase::loadWaits() + (BoardStore::exists() ? BoardStore::shared().loadWaits() : 0);
}

// Waits for `done` with the thread asleep between events: a wait that
// polled would add its own work for as long as a worker thread runs.
bool waitAsleep(const std::function<bool()>& done)
{
    QTimer tick; // wakes the loop to look again, should nothing else come
    tick.start(100);
    QDeadlineTimer deadline(patienceMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs every action on a program over a profile of `size`: the GUI
// thread's work for each, by name.
std::map<std::string, Cost> costsOn(const HeavyProfile::Size& size)
{
    std::map<std::string, Cost> costs;
    ProgramOnProfile program(size);
    for (const ProfileAction& action : profileActions()) {
        const double before = threadCpuMs();
        const int waitsBefore = UserListBase::loadWaits();
        action.perform(program);
        Cost cost;
        cost.done = waitAsleep([&] { return action.done(program); });
        // What the action set off on this thread (a repaint, a queued
        // result) is part of it.
        waitPastPostedEvents();
        cost.cpuMs = threadCpuMs() - before;
        cost.readWaits = readWaits() - waitsBefore;
        costs[action.name] = cost;
        if (!cost.done)
            break;
    }
    return costs;
}

TEST(HeavyProfileActions, EveryActionCostsTheGuiThreadAboutWhatItCostsOnASmallProfile)
{
    const std::map<std::string, Cost> light = costsOn(HeavyProfile::light);
    const std::map<std::string, Cost> heavy = costsOn(HeavyProfile::heavy);
    QStringList table;
    for (const ProfileAction& action : profileActions()) {
        const auto l = light.find(action.name);
        const auto h = heavy.find(action.name);
        table << QStringLiteral("%1: light %2 ms, heavy %3 ms")
                     .arg(QLatin1String(action.name), -36)
                     .arg(l == light.end() ? -1 : l->second.cpuMs, 8, 'f', 1)
                     .arg(h == heavy.end() ? -1 : h->second.cpuMs, 8, 'f', 1);
    }
    std::printf("%s\n", qPrintable(table.join(QLatin1Char('\n'))));
    for (const ProfileAction& action : profileActions()) {
        SCOPED_TRACE(action.name);
        const auto l = light.find(action.name);
        const auto h = heavy.find(action.name);
        ASSERT_TRUE(l != light.end() && l->second.done) << "not done on the light profile";
        ASSERT_TRUE(h != heavy.end() && h->second.done) << "not done on the heavy profile";
        // A hundred times the data may cost a little more (a longer list
        // to scroll, a bigger file to hand over); never its hundredfold.
        EXPECT_LE(h->second.cpuMs, 3 * l->second.cpuMs + 50) << "light " << l->second.cpuMs << " ms";
    }
    // What is read in the background is not waited for as the program
    // starts.
    EXPECT_EQ(heavy.at("start").readWaits, 0);
}

} // namespace

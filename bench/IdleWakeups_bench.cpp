// How often an idle clipboard manager wakes up, and what CPU it spends: the
// program and CopyQ run side by side on one X server of their own (openbox,
// a tray host, a session bus), each holding the same texts, nothing is
// copied, and the voluntary context switches of all their threads and their
// CPU time are counted over the same minute (each wake-up of a sleeping
// thread ends in one; preemptions by other programs on a busy machine are
// left out). Both are started first and left to settle, so that start-up
// work is not counted.
//
//   IdleWakeups_bench [seconds [items]]      (default 60 and 10000)
//
// The program is $QUORVANE_BINARY, else src/quorvane beside this build's
// bench folder.
#include "support/PeerDesk.h"
#include "support/ProgramBench.h"
#include "platform/UserDefaults.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace quorvane;

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const int items = argc > 2 ? std::max(0, atoi(argv[2])) : 10000;
    const bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    const QString binary = bench::benchedProgram("IdleWakeups_bench");
    if (binary.isEmpty())
        return 0;
    // Past the first-run window, which would otherwise stay open, with room
    // for the history.
    UserDefaults::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    UserDefaults::standard().set(QStringLiteral("hasSetInitialLoginItem"), true);
    UserDefaults::standard().set(QStringLiteral("maxRemember"), qint64(std::max(items, 1000)));
    DiagnosticLogger::shared().setLogDirectory(home.path() + QStringLiteral("/bench-log"));

    const bench::PeerDesk desk("IdleWakeups_bench");
    if (!desk.ok)
        return 0;

    struct Run {
        const char* name;
        std::unique_ptr<bench::DeskProgram> program;
        bench::ProcessSample before;
    };
    std::vector<Run> runs;
    const QProcessEnvironment ours = desk.environment(home.path() + QStringLiteral("/ours"), true);
    bench::saveOurTexts(ours.value(QStringLiteral("XDG_DATA_HOME")), items);
    runs.push_back({"Quorvane", std::make_unique<bench::DeskProgram>(binary, ours), {}});
    if (bench::hasCopyQ()) {
        const QProcessEnvironment theirs = desk.environment(home.path() + QStringLiteral("/copyq"), false);
        if (items <= bench::copyqMaxItems && bench::fillCopyQ(theirs, items))
            runs.push_back({"CopyQ", std::make_unique<bench::DeskProgram>(QStringLiteral("copyq"), theirs), {}});
        else
            std::printf("CopyQ left out: its history of %d texts could not be made\n", items);
    }
    // Settling: start-up, the history's load, the first save and scans are
    // over, and worker threads left idle have ended.
    for (Run& run : runs)
        run.program->settle();
    QThread::sleep(35);
    for (Run& run : runs)
        run.before = run.program->sample();
    QThread::sleep(seconds);

    std::printf("idle, %d texts held, over %d s (per minute; wake-ups are voluntary context switches of all threads):\n",
                items, seconds);
    std::printf("  %-9s %10s %12s\n", "", "wake-ups", "CPU ms");
    double ourWakeups = -1;
    double ourCpu = -1;
    for (Run& run : runs) {
        if (!run.program->running()) {
            std::printf("  %-9s ended during the run\n", run.name);
            continue;
        }
        const bench::ProcessSample after = run.program->sample();
        const double wakeups = double(after.wakeups - run.before.wakeups) * 60.0 / seconds;
        const double cpu = bench::ticksToMs(after.cpuTicks - run.before.cpuTicks) * 60.0 / seconds;
        std::printf("  %-9s %10.1f %12.1f", run.name, wakeups, cpu);
        if (ourWakeups < 0) {
            ourWakeups = wakeups;
            ourCpu = cpu;
        } else {
            std::printf("   Quorvane / %s: wake-ups %.2f (%+.1f a minute), CPU %.2f", run.name,
                        wakeups > 0 ? ourWakeups / wakeups : 0.0, ourWakeups - wakeups, cpu > 0 ? ourCpu / cpu : 0.0);
        }
        std::printf("\n");
    }
    return 0;
}

// How often an idle clipboard manager wakes up: the program and CopyQ run
// side by side on one X server of their own, nothing is copied, and the
// voluntary context switches of all their threads are counted over the
// same minute (each wake-up of a sleeping thread ends in one; preemptions
// by other programs on a busy machine are left out). Both are started first
// and left to settle, so that start-up work is not counted.
//
//   IdleWakeups_bench [seconds]      (default 60)
//
// The program is $QUORVANE_BINARY, else src/quorvane beside this build's
// bench folder.
#include "support/ProgramBench.h"
#include "XvfbServer.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Voluntary context switches of every thread of `pid`.
qint64 contextSwitches(qint64 pid)
{
    qint64 total = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile status(tasks.next() + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

struct Program {
    QString name;
    std::unique_ptr<QProcess> process;
    qint64 before = 0;
};

void stop(Program& program)
{
    if (!program.process || program.process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(program.process->processId()), SIGTERM);
    if (!program.process->waitForFinished(20000)) {
        program.process->kill();
        program.process->waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    if (!quorvane::bench::hasTools("IdleWakeups_bench", {"Xvfb"}))
        return 0;
    const quorvane::bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    const QString binary = quorvane::bench::benchedProgram("IdleWakeups_bench");
    if (binary.isEmpty())
        return 0;
    // Past the first-run window, which would otherwise stay open.
    quorvane::UserDefaults::standard().set(QStringLiteral("hasCompletedOnboarding"), true);

    quorvane::test::XvfbServer server;
    if (!server.start(/*withWindowManager=*/true)) {
        std::printf("IdleWakeups_bench skipped: Xvfb did not start.\n");
        return 0;
    }
    qputenv("DISPLAY", server.display().toUtf8());

    std::vector<Program> programs;
    programs.push_back({QStringLiteral("Quorvane"), nullptr, 0});
    if (!QStandardPaths::findExecutable(QStringLiteral("copyq")).isEmpty())
        programs.push_back({QStringLiteral("CopyQ"), nullptr, 0});
    for (Program& program : programs) {
        program.process = std::make_unique<QProcess>();
        program.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.process->setStandardOutputFile(QProcess::nullDevice());
        if (program.name == QStringLiteral("CopyQ"))
            program.process->start(QStringLiteral("copyq"), {});
        else
            program.process->start(binary, {});
        if (!program.process->waitForStarted(10000)) {
            std::printf("%s did not start\n", qPrintable(program.name));
            return 1;
        }
    }
    // Settling: start-up, the first save and the first scans are over.
    QThread::sleep(15);
    for (Program& program : programs)
        program.before = contextSwitches(program.process->processId());
    QThread::sleep(seconds);
    std::printf("idle wake-ups per minute over %d s (voluntary context switches of all threads):\n", seconds);
    double ours = 0;
    for (Program& program : programs) {
        if (program.process->state() != QProcess::Running) {
            std::printf("  %-9s ended during the run\n", qPrintable(program.name));
            continue;
        }
        const double perMinute =
            double(contextSwitches(program.process->processId()) - program.before) * 60.0 / seconds;
        if (program.name == QStringLiteral("Quorvane"))
            ours = perMinute;
        std::printf("  %-9s %8.1f", qPrintable(program.name), perMinute);
        if (program.name != QStringLiteral("Quorvane") && perMinute > 0)
            std::printf("   (Quorvane / %s: %.2f)", qPrintable(program.name), ours / perMinute);
        std::printf("\n");
    }
    for (Program& program : programs)
        stop(program);
    return 0;
}

// A desk for running our program and CopyQ side by side, each as a user
// starts it: one X server of their own with a window manager and a tray
// host, a session bus, and the same texts in each history. What a bench
// reads of a running program (resident memory, CPU time, wake-ups) comes
// from /proc, the same way for both.
#pragma once

#include "support/ProgramBench.h"
#include "PrivateBus.h"
#include "XvfbServer.h"
#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace quorvane::bench {

// The i-th copied text: a few dozen to a few hundred characters, as copies
// mostly are, each different.
inline QString copiedText(int i)
{
    const QString line = QStringLiteral("Copied line %1 from a document about item %2; ").arg(i).arg(i * 7919 % 100000);
    return line.repeated(1 + (i % 13 == 0 ? 12 : i % 4));
}

// Our history of `count` texts, the newest first, in `dataHome` as the
// program finds it at start.
inline void saveOurTexts(const QString& dataHome, int count)
{
    QList<ClipboardItem> items;
    items.reserve(count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        ClipboardItem item = ClipboardItem::makeText(copiedText(i));
        item.timestamp = now.addSecs(-i);
        item.sourceApp = QStringLiteral("Editor");
        items.append(item);
    }
    HistoryFile(dataHome + QStringLiteral("/Quorvane/ClipboardHistory")).save(items);
}

// The most items CopyQ keeps in a tab.
constexpr int copyqMaxItems = 10000;

inline bool hasCopyQ() { return !QStandardPaths::findExecutable(QStringLiteral("copyq")).isEmpty(); }

// CopyQ's history of the same texts, made afresh in `environment`'s folders
// through its own command line, then CopyQ ended again.
inline bool fillCopyQ(const QProcessEnvironment& environment, int count)
{
    auto copyq = [&](const QStringList& args, QByteArray* out = nullptr) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("copyq"), args);
        if (!tool.waitForFinished(120000)) {
            tool.kill();
            tool.waitForFinished(5000);
            return false;
        }
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    };
    QProcess server;
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral("copyq"), {});
    if (!server.waitForStarted(10000))
        return false;
    bool ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
        ok = copyq({QStringLiteral("config"), QStringLiteral("maxitems"), QString::number(copyqMaxItems)});
        if (!ok)
            QThread::msleep(100);
    }
    // The oldest first: each one added goes on top.
    for (int from = count; ok && from > 0; from -= 1000) {
        QStringList args{QStringLiteral("add")};
        for (int i = from - 1; i >= std::max(0, from - 1000); --i)
            args << copiedText(i);
        ok = copyq(args);
    }
    QByteArray counted;
    ok = ok && copyq({QStringLiteral("count")}, &counted) && counted.trimmed().toInt() == count;
    copyq({QStringLiteral("exit")});
    if (!server.waitForFinished(60000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    return ok;
}

// What /proc tells of a running process.
struct ProcessSample {
    qint64 residentKiB = 0;      // VmRSS
    qint64 cpuTicks = 0;         // user + system, all threads
    qint64 wakeups = 0;          // voluntary context switches of all threads
};

inline ProcessSample sampleProcess(qint64 pid)
{
    ProcessSample sample;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                sample.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command name, which may hold spaces: state is
        // the first, utime the 12th, stime the 13th.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        sample.cpuTicks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile task(tasks.next() + QStringLiteral("/status"));
        if (!task.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : task.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sample.wakeups += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return sample;
}

inline double ticksToMs(qint64 ticks) { return double(ticks) * 1000.0 / double(::sysconf(_SC_CLK_TCK)); }

// A program of the desk, ended by its id when it goes.
class DeskProgram {
public:
    DeskProgram(const QString& program, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, {});
        m_process.waitForStarted(10000);
    }
    ~DeskProgram() { stop(); }
    DeskProgram(const DeskProgram&) = delete;
    DeskProgram& operator=(const DeskProgram&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    ProcessSample sample() const { return sampleProcess(pid()); }

    // Waits until the resident memory has not grown for `still` (start-up,
    // the history's load and the first scans are over), at most `limit`.
    ProcessSample settle(int stillMs = 3000, int limitMs = 120000) const
    {
        QElapsedTimer total;
        total.start();
        ProcessSample last = sample();
        QElapsedTimer unchanged;
        unchanged.start();
        while (running() && total.elapsed() < limitMs) {
            QThread::msleep(250);
            const ProcessSample now = sample();
            if (now.residentKiB > last.residentKiB + 64 || now.cpuTicks > last.cpuTicks + 1)
                unchanged.restart();
            last = now;
            if (unchanged.elapsed() >= stillMs)
                break;
        }
        return last;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// The X server with openbox and a tray host, and a session bus. `ok` says
// whether all came up; `skipped` why not.
class PeerDesk {
public:
    explicit PeerDesk(const char* bench)
    {
        if (!hasTools(bench, {"Xvfb", "openbox", "trayer", "dbus-daemon"}))
            return;
        QString busError;
        if (!m_bus.start(&busError)) {
            std::printf("%s skipped: no session bus (%s).\n", bench, qPrintable(busError));
            return;
        }
        if (!m_server.start(/*withWindowManager=*/true)) {
            std::printf("%s skipped: Xvfb did not start.\n", bench);
            return;
        }
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), m_server.display());
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        qputenv("DISPLAY", m_server.display().toUtf8());
        m_tray = std::make_unique<test::ForeignClient>(
            QStringLiteral("trayer"),
            QStringList{QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--widthtype"),
                        QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("200"),
                        QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
                        QStringLiteral("28")});
        // The tray host is up once it owns the tray selection.
        Display* display = XOpenDisplay(m_server.display().toLocal8Bit().constData());
        if (!display) {
            std::printf("%s skipped: no connection to Xvfb.\n", bench);
            return;
        }
        const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        QElapsedTimer wait;
        wait.start();
        while (XGetSelectionOwner(display, tray) == None && wait.elapsed() < 30000)
            QThread::msleep(20);
        const bool trayUp = XGetSelectionOwner(display, tray) != None;
        XCloseDisplay(display);
        if (!trayUp) {
            std::printf("%s skipped: trayer did not start.\n", bench);
            return;
        }
        ok = true;
    }

    // The desk's environment for one program's run, with its history in
    // folders of its own under `home`. Our program keeps its settings in
    // the bench's own (set through UserDefaults); CopyQ keeps its items with
    // its settings, so it gets its own configuration folder too.
    QProcessEnvironment environment(const QString& home, bool ours) const
    {
        QProcessEnvironment environment = m_environment;
        for (const char* sub : {"config", "data"})
            QDir(home).mkpath(QString::fromLatin1(sub));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        if (!ours)
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        return environment;
    }

    bool ok = false;

private:
    test::PrivateBus m_bus;
    test::XvfbServer m_server;
    std::unique_ptr<test::ForeignClient> m_tray;
    QProcessEnvironment m_environment;
};

} // namespace quorvane::bench

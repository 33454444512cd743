// How soon the program is there for the user after it is started, with a
// short and a long history: from exec to its icon embedded in the tray
// (trayer on an Xvfb of its own). The gesture's key grab is set up before
// the tray icon shows, so the icon is also the moment a hold of Ctrl+V can
// open the picker. Each start is ended the moment its icon shows, while a
// long history is still being read: the time to its exit is reported too,
// and the history file must come out of it unchanged.
//
// With CopyQ installed, it is started the same way in the same run, with
// the same number of texts in its own history (it keeps 10,000 at most),
// rounds alternating.
//
//   StartToTray_bench [rounds]      (default 7; the median is reported)
//
// QUORVANE_BENCH_BOARDS names a board library file (boards.json) that every
// start of ours finds as well, a long one to see what it costs the start.
//
// The program is $QUORVANE_BINARY, else src/quorvane beside this build's
// bench folder.
#include "support/PeerDesk.h"
#include "support/ProgramBench.h"
#include "PrivateBus.h"
#include "XvfbServer.h"
#include "platform/UserDefaults.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace quorvane;
using quorvane::test::ForeignClient;
using quorvane::test::runTool;

namespace {

std::optional<qint64> windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<qint64> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// A small window of `pid` on screen inside another window: its icon,
// embedded by the tray.
bool embeddedIconOf(Display* display, Window window, qint64 pid, Atom pidAtom, bool underRoot)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window child = children[i];
        if (!underRoot && windowPid(display, child, pidAtom) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable
                && attributes.width <= 64 && attributes.height <= 64)
                found = true;
        }
        if (!found)
            found = embeddedIconOf(display, child, pid, pidAtom, false);
    }
    if (children)
        XFree(children);
    return found;
}

int silentErrors(Display*, XErrorEvent*) { return 0; }

struct Start {
    double toTrayMs = 0;
    double quitMs = 0;
    bool ok = false;
};

// Starts `program`, waits for its tray icon, ends it with SIGTERM.
Start measureStart(Display* display, const QString& program, const QProcessEnvironment& environment)
{
    Start out;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return out;
    const qint64 pid = process.processId();
    while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        if (embeddedIconOf(display, DefaultRootWindow(display), pid, pidAtom, true)) {
            out.toTrayMs = double(timer.nsecsElapsed()) / 1e6;
            out.ok = true;
            break;
        }
        QThread::usleep(300);
    }
    QElapsedTimer quit;
    quit.start();
    if (process.state() == QProcess::Running)
        ::kill(pid_t(pid), SIGTERM);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        out.ok = false;
    }
    out.quitMs = double(quit.nsecsElapsed()) / 1e6;
    return out;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The ids of the history file's records, in order.
QStringList recordIds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    for (const QJsonValue& record : QJsonDocument::fromJson(file.readAll()).array())
        ids << record.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (!quorvane::bench::hasTools("StartToTray_bench", {"Xvfb", "trayer"}))
        return 0;
    const quorvane::bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    const QString binary = quorvane::bench::benchedProgram("StartToTray_bench");
    if (binary.isEmpty())
        return 0;
    const bool withCopyQ = bench::hasCopyQ();
    // Past the first-run window, which would otherwise stay open.
    UserDefaults::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    // Someone with 50,000 texts lets the history hold them.
    UserDefaults::standard().set(QStringLiteral("maxRemember"), qint64(100000));
    DiagnosticLogger::shared().setLogDirectory(home.path() + QStringLiteral("/bench-log"));

    // A session bus as on a desktop: without one, each start would launch
    // a bus of its own first.
    test::PrivateBus bus;
    QString busError;
    if (bus.start(&busError))
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    test::XvfbServer server;
    if (!server.start(/*withWindowManager=*/true)) {
        std::printf("StartToTray_bench skipped: Xvfb did not start.\n");
        return 0;
    }
    qputenv("DISPLAY", server.display().toUtf8());
    ForeignClient trayer(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                   QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                                   QStringLiteral("--width"), QStringLiteral("200"),
                                                   QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                                                   QStringLiteral("--height"), QStringLiteral("28")});
    Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
    if (!display) {
        std::printf("StartToTray_bench skipped: no connection to Xvfb.\n");
        return 0;
    }
    // Windows come and go while the tree is walked.
    XSetErrorHandler(&silentErrors);
    // The tray host is up once it owns the tray selection.
    const Atom traySelection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    QElapsedTimer wait;
    wait.start();
    while (XGetSelectionOwner(display, traySelection) == None && wait.elapsed() < 30000)
        QThread::msleep(20);
    if (XGetSelectionOwner(display, traySelection) == None) {
        std::printf("StartToTray_bench skipped: trayer did not start.\n");
        return 0;
    }

    // Each size has its own folders, so that the sizes take turns within a
    // round and a machine getting busier or quieter meets them all alike.
    struct Size {
        int count = 0;
        QString historyPath;
        QStringList savedIds;
        QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment theirs = QProcessEnvironment::systemEnvironment();
        bool copyqFilled = false;
        std::vector<double> oursTray, oursQuit, theirsTray, theirsQuit;
        bool intact = true;
        bool failed = false;
    };
    std::vector<Size> sizes;
    for (const int count : {100, 10000, 50000}) {
        Size size;
        size.count = count;
        const QString data = home.path() + QStringLiteral("/data-%1").arg(count);
        const QString historyDir = data + QStringLiteral("/Quorvane/ClipboardHistory");
        size.historyPath = historyDir + QStringLiteral("/history.json");
        size.ours.insert(QStringLiteral("XDG_DATA_HOME"), data);
        size.theirs.insert(QStringLiteral("XDG_DATA_HOME"), data);
        size.theirs.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config-%1").arg(count));
        bench::saveOurTexts(data, count);
        if (const QString boards = qEnvironmentVariable("QUORVANE_BENCH_BOARDS"); !boards.isEmpty()) {
            QDir().mkpath(data + QStringLiteral("/Quorvane/Boards"));
            QFile::copy(boards, data + QStringLiteral("/Quorvane/Boards/boards.json"));
        }
        size.savedIds = recordIds(size.historyPath);
        size.copyqFilled = withCopyQ && count <= bench::copyqMaxItems && bench::fillCopyQ(size.theirs, count);
        sizes.push_back(size);
    }

    for (int round = 0; round < rounds; ++round) {
        for (Size& size : sizes) {
            const Start ours = measureStart(display, binary, size.ours);
            size.failed |= !ours.ok;
            size.oursTray.push_back(ours.toTrayMs);
            size.oursQuit.push_back(ours.quitMs);
            // Saved again or not, it holds every record, in order.
            size.intact &= recordIds(size.historyPath) == size.savedIds;
            if (size.copyqFilled) {
                const Start theirs = measureStart(display, QStringLiteral("copyq"), size.theirs);
                size.failed |= !theirs.ok;
                size.theirsTray.push_back(theirs.toTrayMs);
                size.theirsQuit.push_back(theirs.quitMs);
            }
        }
    }

    std::printf("exec to tray icon, median of %d starts (each ended by SIGTERM at its icon), sizes taking turns:\n",
                rounds);
    std::printf("  %-9s %7s %12s %9s %14s %s\n", "program", "texts", "to tray ms", "x of 100", "quit after ms",
                "history intact");
    const double ours100 = median(sizes.front().oursTray);
    const double theirs100 = median(sizes.front().theirsTray);
    for (const Size& size : sizes) {
        const double ours = median(size.oursTray);
        std::printf("  %-9s %7d %12.1f %9.2f %14.1f %s\n", "Quorvane", size.count, ours, ours / ours100,
                    median(size.oursQuit), size.intact ? "yes" : "NO");
        if (size.copyqFilled) {
            const double theirs = median(size.theirsTray);
            std::printf("  %-9s %7d %12.1f %9.2f %14.1f   (Quorvane / CopyQ: %.2f)\n", "CopyQ", size.count, theirs,
                        theirs100 > 0 ? theirs / theirs100 : 0.0, median(size.theirsQuit), ours / theirs);
        } else if (withCopyQ && size.count > bench::copyqMaxItems) {
            std::printf("  CopyQ     %7d  keeps at most %d items\n", size.count, bench::copyqMaxItems);
        } else if (withCopyQ) {
            std::printf("  CopyQ     %7d  its history could not be filled\n", size.count);
        }
        if (size.failed)
            std::printf("  (some starts showed no tray icon within 60 s)\n");
    }
    XCloseDisplay(display);
    return 0;
}

/*
 * Gives a test a display of its own and runs the outside programs it needs as child processes.
 * start() brings up the X server, exports DISPLAY, then starts the window manager and lastly
 * splits the screen, each step relying on the one before; a failure after the server is up goes
 * through stop(), which ends the manager before the server. runTool() blocks until one program is
 * done, while ForeignClient keeps its program running beside the test.
 */
#include "XvfbServer.h"

#include "EndsWithTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane::test {

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(bool withWindowManager, const QList<QRect>& monitors)
{
    // The desktop is the smallest rectangle around 1920 x 1080 and all monitors, so it never
    // shrinks below that. QRect::right() is the last column inside, hence the + 1: two 1920 x 1080
    // monitors side by side have right() 3839 and give "3840x1080x24".
    QRect desktop(0, 0, 1920, 1080);
    for (const QRect& monitor : monitors)
        desktop |= monitor;
    const std::string screen =
        std::to_string(desktop.right() + 1) + "x" + std::to_string(desktop.bottom() + 1) + "x24";
    // An Xvfb that never says it is ready (seen once on a loaded machine:
    // idle, the display number never written) is ended and started anew,
    // rather than holding the whole test program.
    bool ready = false;
    for (int attempt = 0; attempt < 3 && !ready; ++attempt)
        ready = startServer(screen);
    if (!ready)
        return false;
    // Set before the manager and xrandr are started, since both find the server through the
    // environment they inherit.
    qputenv("DISPLAY", m_display.toLatin1());
    if (withWindowManager && !startWindowManager()) {
        stop();
        return false;
    }
    if (!monitors.isEmpty() && (!withWindowManager || !splitIntoMonitors(monitors))) {
        stop();
        return false;
    }
    return true;
}

bool XvfbServer::startServer(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        endWithTheTest();
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        // pipe() sets no close-on-exec flag, so this descriptor stays open under the same number
        // in Xvfb, which gets it as text.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be run. _exit skips the exit handlers and buffered
        // output copied from the test program; the parent sees the pipe close without a number.
        _exit(127);
    }
    // With the parent's copy of the write end left open, a server that died would never show as
    // end of file, and the loop below would wait out its 30 seconds.
    close(fds[1]);
    m_xvfbPid = pid;

    // Xvfb writes the display number once it accepts connections.
    QByteArray number;
    QDeadlineTimer deadline(30000);
    char c = 0;
    while (!deadline.hasExpired()) {
        pollfd ready{fds[0], POLLIN, 0};
        // The remaining time is worked out anew for each byte, so signals and slow writes don't
        // stretch the 30 seconds.
        const int polled = poll(&ready, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.append(c);
    }
    close(fds[0]);
    // Only a closing newline proves the number whole. "99" and a newline give ":99"; a pipe closed
    // after the first 9 leaves c at '9', and the attempt is dropped.
    if (number.isEmpty() || c != '\n') {
        stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

bool XvfbServer::splitIntoMonitors(const QList<QRect>& monitors)
{
    // The server's one output ("screen" in Xvfb) goes to the first monitor,
    // so that the whole-screen monitor made for it disappears; the others
    // have no output of their own. Sizes in millimetres at 96 dpi.
    const QList<QByteArray> listed = runTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).split('\n');
    if (listed.size() < 2 || listed.at(1).trimmed().isEmpty())
        return false;
    // The first line of the listing is the count; the line after it describes a monitor and ends
    // with its output's name.
    const QString output = QString::fromLatin1(listed.at(1).simplified().split(' ').last());
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors.at(i);
        // Width/mm x height/mm + x + y, where 254/960 is 25.4 mm over 96 dots in whole numbers:
        // 1920 becomes 508 and 1080 becomes 285, rounded down.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width()).arg(m.width() * 254 / 960)
                                     .arg(m.height()).arg(m.height() * 254 / 960)
                                     .arg(m.x()).arg(m.y());
        int rc = -1;
        runTool(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("monitor-%1").arg(i), geometry,
                                           i == 0 ? output : QStringLiteral("none")}, &rc);
        if (rc != 0)
            return false;
    }
    const QByteArray after = runTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    // The count must match exactly, which also shows that the whole-screen monitor is gone. The
    // newline keeps a wanted 1 from matching 12.
    return after.startsWith("Monitors: " + QByteArray::number(monitors.size()) + '\n');
}

bool XvfbServer::startWindowManager()
{
    m_wm = std::make_unique<QProcess>();
    endWithTheTest(*m_wm);
    m_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_wm->setStandardOutputFile(QProcess::nullDevice());
    m_wm->setStandardErrorFile(QProcess::nullDevice());
    m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_wm->waitForStarted(60000))
        return false;
    // openbox sets _NET_SUPPORTING_WM_CHECK before it handles map
    // requests, so a window mapped right then may never be managed. Ready
    // means: a probe window of ours was taken in (reparented into a frame).
    Display* dpy = XOpenDisplay(m_display.toLatin1().constData());
    if (!dpy)
        return false;
    bool managed = false;
    QDeadlineTimer deadline(60000);
    while (!managed && !deadline.hasExpired()) {
        // Each round maps a new probe and gives it 500 ms, because one mapped too early may stay
        // unmanaged however long it is watched.
        const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(dpy, probe, StructureNotifyMask);
        XMapWindow(dpy, probe);
        XFlush(dpy);
        QDeadlineTimer attempt(500);
        while (!managed && !attempt.hasExpired()) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                // Events of an earlier, destroyed probe can still be queued, so the window is
                // compared too.
                if (ev.type == ReparentNotify && ev.xreparent.window == probe)
                    managed = true;
            }
            QThread::msleep(5);
        }
        XDestroyWindow(dpy, probe);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    return managed;
}

void XvfbServer::stopWindowManager()
{
    if (m_wm) {
        m_wm->terminate();
        if (!m_wm->waitForFinished(2000))
            m_wm->kill();
        m_wm->waitForFinished(1000);
        m_wm.reset();
    }
}

void XvfbServer::stop()
{
    // The manager is a client of the server, so it goes first, while its connection still stands.
    stopWindowManager();
    if (m_xvfbPid > 0) {
        kill(static_cast<pid_t>(m_xvfbPid), SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            // 0 means still running; anything else means reaped or nothing to wait for. After 100
            // rounds of 20 ms, about 2 seconds, SIGKILL follows, with a wait that blocks until the
            // process is reaped.
            if (waitpid(static_cast<pid_t>(m_xvfbPid), &status, WNOHANG) != 0)
                break;
            QThread::msleep(20);
            if (i == 99) {
                kill(static_cast<pid_t>(m_xvfbPid), SIGKILL);
                waitpid(static_cast<pid_t>(m_xvfbPid), &status, 0);
            }
        }
        // Makes a second stop(), such as the destructor's after an explicit one, do nothing, and
        // keeps a signal from reaching a later process with the same number.
        m_xvfbPid = 0;
    }
}

QByteArray runTool(const QString& program, const QStringList& args, int* exitCode,
                   const QByteArray& input, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (!input.isEmpty()) {
        p.write(input);
        p.waitForBytesWritten(5000);
    }
    // Programs that read their input to its end would otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    // A crash counts as -1, like a failed start or a timeout, but keeps the output read so far.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

ForeignClient::ForeignClient(const QString& program, const QStringList& args, const QByteArray& input,
                             bool keepInputOpen)
    : m_proc(std::make_unique<QProcess>())
{
    m_proc->start(program, args);
    // A failed start is not reported here; running() is then false.
    m_proc->waitForStarted(5000);
    if (!input.isEmpty()) {
        m_proc->write(input);
        m_proc->waitForBytesWritten(5000);
    }
    if (!keepInputOpen)
        m_proc->closeWriteChannel();
}

ForeignClient::~ForeignClient() { terminate(); }

bool ForeignClient::running() const { return m_proc && m_proc->state() != QProcess::NotRunning; }

void ForeignClient::terminate()
{
    if (running()) {
        m_proc->terminate();
        if (!m_proc->waitForFinished(2000)) {
            m_proc->kill();
            m_proc->waitForFinished(1000);
        }
    }
}

QList<QRect> requestedMonitors()
{
    QList<QRect> monitors;
    static const QRegularExpression geometry(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
    const QString asked = QString::fromLocal8Bit(qgetenv("QUORVANE_TEST_MONITORS"));
    for (const QString& part : asked.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = geometry.match(part);
        // One malformed part empties the whole list, so start() makes a single screen rather than
        // half a layout. "1920x1080+1920+0" becomes QRect(1920, 0, 1920, 1080).
        if (!m.hasMatch())
            return {};
        monitors.append(QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt()));
    }
    return monitors;
}

QString helperPath(const QString& name)
{
    const QByteArray dir = qgetenv("QUORVANE_TEST_HELPERS");
    return QString::fromLocal8Bit(dir) + QLatin1Char('/') + name;
}

bool readOutputUntil(QProcess& proc, QByteArray& out, const QByteArray& marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The whole buffer is searched, so a marker split over two reads is found, and one already in
    // `out` from an earlier call returns at once.
    while (!out.contains(marker)) {
        if (deadline.hasExpired() || proc.state() == QProcess::NotRunning) {
            // Takes what arrived just before the program ended or time ran out, so a marker in its
            // last words still counts.
            out.append(proc.readAllStandardOutput());
            return out.contains(marker);
        }
        proc.waitForReadyRead(200);
        out.append(proc.readAllStandardOutput());
    }
    return true;
}

} // namespace quorvane::test

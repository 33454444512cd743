#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>

#include <string>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quorvane::test {

// An X server of the test's own: Xvfb picks a free display itself
// (-displayfd), so parallel test programs never collide. Optionally an EWMH
// window manager (openbox) runs on it. Everything started is ended by PID
// in the destructor, also when a test fails.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // One 1920 x 1080 screen; or one screen split into `monitors` (RandR
    // monitors side by side, the first one primary), as two or more
    // monitors on one graphics card show to a program. The split needs the
    // window manager, whose connection keeps the server from resetting.
    bool start(bool withWindowManager, const QList<QRect>& monitors = {});
    void stop();
    QString display() const { return m_display; }

    bool startWindowManager();
    void stopWindowManager();

private:
    // Starts Xvfb and waits for its display number; false (and nothing
    // left running) when it gives none in time.
    bool startServer(const std::string& screen);
    bool splitIntoMonitors(const QList<QRect>& monitors);

    qint64 m_xvfbPid = 0;
    std::unique_ptr<QProcess> m_wm;
    QString m_display;
};

// Runs a foreign program to completion (xclip -o, xdotool) and returns its
// standard output; exitCode receives its exit status (-1 when it did not run).
QByteArray runTool(const QString& program, const QStringList& args,
                   int* exitCode = nullptr, const QByteArray& input = {}, int timeoutMs = 60000);

// A long-lived foreign client, such as `xclip -i` that owns the clipboard
// until another program takes it. Ended in the destructor.
class ForeignClient {
public:
    // The standard input gets `input` and is then closed, unless keepInputOpen
    // (helpers that end when their input ends).
    ForeignClient(const QString& program, const QStringList& args, const QByteArray& input = {},
                  bool keepInputOpen = false);
    ~ForeignClient();
    bool running() const;
    void terminate();
    QProcess& process() { return *m_proc; }

private:
    std::unique_ptr<QProcess> m_proc;
};

// Monitors a test program asks for before main() runs
// (QUORVANE_TEST_MONITORS, e.g. "1920x1080+0+0 1920x1080+1920+0"); none
// when it asks for none or writes something else.
QList<QRect> requestedMonitors();

// Path of a helper program built with the tests (tests/helpers).
QString helperPath(const QString& name);

// Reads `proc`'s output into `out` until it holds `marker`, without running
// the event loop; false when the program ended or `timeoutMs` passed first.
// A slow start on a busy machine is no reason to stop waiting.
bool readOutputUntil(QProcess& proc, QByteArray& out, const QByteArray& marker, int timeoutMs = 60000);

} // namespace quorvane::test

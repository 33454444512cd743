#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane {

namespace {
int g_fds[2] = {-1, -1};
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char c;
        // exit(), not quit(): Qt's quit asks every window to close first and
        // gives up if one stays, as the picker does while it fades out.
        if (read(g_fds[1], &c, 1) > 0)
            QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = &QuitSignals::handle;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

QuitSignals::~QuitSignals()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    if (g_fds[0] >= 0) {
        close(g_fds[0]);
        close(g_fds[1]);
        g_fds[0] = g_fds[1] = -1;
    }
}

void QuitSignals::handle(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(g_fds[0], &c, 1);
}

} // namespace quorvane

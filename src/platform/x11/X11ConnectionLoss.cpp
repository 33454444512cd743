#include "platform/x11/X11ConnectionLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace quorvane {

namespace {

std::mutex g_mutex;
std::unordered_map<Display*, std::function<void()>>& watched()
{
    static auto* displays = new std::unordered_map<Display*, std::function<void()>>;
    return *displays;
}
std::atomic<bool> g_lost{false};
std::atomic<bool> g_announced{false};

// Set and read on the main thread only.
std::function<void()> g_lastWords;
bool g_lastWordsSaid = false;

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Called first, on the thread that noticed, for every connection. Xlib's own
// handler would end the process here; returning hands over to the
// connection's exit handler.
int ioErrorHandler(Display*)
{
    g_lost = true;
    return 0;
}

// A watched connection's exit handler: returning leaves the connection
// marked broken, so that every later call on it fails at once.
void exitHandler(Display* display, void*)
{
    // Xlib locks the display for the thread that noticed, for good, since
    // the process was to end: any other thread closing or using the display
    // later would wait forever.
    XUnlockDisplay(display);
    g_lost = true;
    std::function<void()> onLost;
    {
        std::lock_guard lock(g_mutex);
        const auto it = watched().find(display);
        if (it != watched().end())
            onLost = it->second;
    }
    if (onLost)
        onLost();
    if (!g_announced.exchange(true)) {
        X11ConnectionLoss* loss = &X11ConnectionLoss::shared();
        QMetaObject::invokeMethod(loss, [loss] { Q_EMIT loss->lost(); }, Qt::QueuedConnection);
    }
}

// Runs inside exit(): when the server is gone, Qt has ended the process for
// its connection (or main() returned after the loss). The static objects
// left would be torn down while threads still run on a dead connection, so
// the process ends here, once the last words are said.
void endAfterLoss()
{
    if (!X11ConnectionLoss::shared().isLost())
        return;
    if (onMainThread() && g_lastWords && !g_lastWordsSaid) {
        g_lastWordsSaid = true;
        g_lastWords();
    }
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

X11ConnectionLoss& X11ConnectionLoss::shared()
{
    // Never destroyed: connections are still told about the loss while
    // the process ends. Lives on the main thread, where lost() is emitted.
    static X11ConnectionLoss* instance = [] {
        // A write to a display that went away must fail, so that the loss is
        // handled here and the history saved; SIGPIPE's default would end
        // the process first.
        std::signal(SIGPIPE, SIG_IGN);
        auto* loss = new X11ConnectionLoss;
        if (QCoreApplication* app = QCoreApplication::instance())
            loss->moveToThread(app->thread());
        return loss;
    }();
    return *instance;
}

void X11ConnectionLoss::watch(Display* display, std::function<void()> onLost)
{
    if (!display)
        return;
    shared();
    {
        std::lock_guard lock(g_mutex);
        watched()[display] = std::move(onLost);
    }
    // Process-wide; repeated, because Qt installs its own handler (which
    // ends the process) when its connection opens.
    XSetIOErrorHandler(ioErrorHandler);
    XSetIOErrorExitHandler(display, exitHandler, nullptr);
}

void X11ConnectionLoss::unwatch(Display* display)
{
    std::lock_guard lock(g_mutex);
    watched().erase(display);
}

void X11ConnectionLoss::watchApplicationConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display())
        watch(x11->display());
}

bool X11ConnectionLoss::isLost() const
{
    if (g_lost)
        return true;
    // Qt notices the loss of its connection on its own, and ends the
    // process without asking Xlib.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

void X11ConnectionLoss::setLastWords(std::function<void()> lastWords)
{
    static const bool registered = std::atexit(endAfterLoss) == 0;
    Q_UNUSED(registered);
    g_lastWords = std::move(lastWords);
}

} // namespace quorvane

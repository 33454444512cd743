// How long a program's GUI thread leaves the display server waiting, read
// from outside the same way for any toolkit that answers _NET_WM_PING (Qt
// answers it on its GUI thread): one ping at a time, every few
// milliseconds, to a window of the program, for as long as the standard
// input stays open.
//
//   gui_ping PID [--interval-ms N] [--busy-file FILE]
//
// PID: the process whose window is pinged (_NET_WM_PID); the first of its
// windows that takes the ping is used, looked for again until one shows.
// Printed when the input ends: the longest time a ping waited for its
// answer (one still unanswered counts with its wait so far), the number of
// pings, and how many waited longer than 100 ms.
// FILE: made when the first ping is answered, then a line is added to it,
// the wall-clock time in milliseconds since 1970, at every moment the
// program is seen busy (a ping waiting more than 50 ms, every 50 ms while
// it waits, and when its late answer comes), so that a script can wait
// until the program has answered at once for a while since a moment of its
// own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

int silentErrors(Display*, XErrorEvent*) { return 0; }

std::optional<long> cardinal(Display* dpy, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(dpy, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

bool takesPing(Display* dpy, Window window, Atom ping)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == ping;
        XFree(protocols);
    }
    return found;
}

Window findWindow(Display* dpy, Window window, long pid, Atom pidAtom, Atom ping)
{
    if (cardinal(dpy, window, pidAtom) == pid && takesPing(dpy, window, ping))
        return window;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(dpy, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i)
            found = findWindow(dpy, children[i], pid, pidAtom, ping);
        if (children)
            XFree(children);
    }
    return found;
}

double msBetween(SteadyClock::time_point a, SteadyClock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A ping waiting longer than this finds the program busy.
constexpr double kBusyMs = 50;

void noteBusy(const std::string& path)
{
    if (path.empty())
        return;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::ofstream(path, std::ios::app) << now.count() << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_ping PID [--interval-ms N]\n");
        return 2;
    }
    const long pid = std::atol(argv[1]);
    int intervalMs = 5;
    std::string busyFile;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--interval-ms") == 0)
            intervalMs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--busy-file") == 0)
            busyFile = argv[i + 1];
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "gui_ping: no display\n");
        return 2;
    }
    XSetErrorHandler(&silentErrors);
    const Window root = DefaultRootWindow(dpy);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    // Answers go to the root window, to whoever listens there: Qt sends
    // its answer to the root's structure listeners, other toolkits to its
    // substructure listeners.
    XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);

    Window target = None;
    const auto start = SteadyClock::now();
    while ((target = findWindow(dpy, root, pid, pidAtom, ping)) == None) {
        if (msBetween(start, SteadyClock::now()) > 30000) {
            std::fprintf(stderr, "gui_ping: no window of %ld takes a ping\n", pid);
            return 1;
        }
        usleep(100000);
    }

    double longest = 0;
    long pings = 0;
    long late = 0;
    long serial = 0;
    std::optional<SteadyClock::time_point> sent;
    auto nextSend = SteadyClock::now();
    bool inputOpen = true;
    while (inputOpen) {
        const auto now = SteadyClock::now();
        if (!sent && now >= nextSend) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = 0x40000000L + (++serial & 0xFFFFFF); // stands in for the time; echoed
            event.xclient.data.l[2] = long(target);
            XSendEvent(dpy, target, False, NoEventMask, &event);
            XFlush(dpy);
            sent = SteadyClock::now();
        }
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && Atom(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == 0x40000000L + (serial & 0xFFFFFF)
                && sent) {
                const double waited = msBetween(*sent, SteadyClock::now());
                longest = std::max(longest, waited);
                late += waited > 100 ? 1 : 0;
                if (pings == 0 && !busyFile.empty())
                    std::ofstream(busyFile, std::ios::app).flush();
                if (waited > kBusyMs)
                    noteBusy(busyFile);
                ++pings;
                sent.reset();
                nextSend = SteadyClock::now() + std::chrono::milliseconds(intervalMs);
            }
        }
        if (sent && msBetween(*sent, SteadyClock::now()) > kBusyMs)
            noteBusy(busyFile);
        const int waitMs = sent ? 50 : std::max(0, int(msBetween(SteadyClock::now(), nextSend)) + 1);
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, waitMs) < 0)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                inputOpen = false;
        }
    }
    if (sent)
        longest = std::max(longest, msBetween(*sent, SteadyClock::now()));
    std::printf("longest %.1f ms pings %ld late %ld\n", longest, pings, late);
    XCloseDisplay(dpy);
    return 0;
}

// A clipboard owner that asks too much of whoever watches the clipboard,
// for the X11 tests and the benchmarks, through Xlib alone:
//
//   qvhostileowner targets ENTRIES DISTINCT [--first N] [--for SECONDS]
//       takes the clipboard once; its TARGETS lists ENTRIES atoms, going
//       round DISTINCT made-up MIME types (application/x-hostile-N, from
//       N = 0 or the given first), sent incrementally (INCR) when large, as
//       a real owner would send it.
//   qvhostileowner churn RATE [--times N] [--for SECONDS]
//       takes the clipboard RATE times a second (as fast as it can when
//       that is more), each time with a text of its own ("churn N", as
//       UTF8_STRING), until told to stop; or N times, then it only serves
//       the last text.
//
// It prints "window ID" and "ready" once it owns the clipboard, "served
// TARGETS" for each TARGETS list sent whole, "taken N" once a second in
// churn mode and once it has taken the clipboard N times, and exits when
// its standard input ends, it reads the line "exit", or SECONDS have
// passed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Atoms per chunk of an incremental transfer: 64 KiB on the wire.
constexpr size_t kChunkAtoms = 16384;

struct Outgoing {
    Window requestor = None;
    Atom property = None;
    size_t sent = 0; // atoms written so far
    bool done = false;
};

struct Owner {
    Display* dpy = nullptr;
    Window window = None;
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    Atom utf8 = None;
    std::vector<Atom> list;     // the TARGETS list, TARGETS itself first
    std::string text;           // served as UTF8_STRING; empty: none offered
    std::vector<Outgoing> outgoing;
};

void notify(Owner& o, const XSelectionRequestEvent& request, Atom property)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = property;
    XSendEvent(o.dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
}

void answer(Owner& o, const XSelectionRequestEvent& request)
{
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == o.targets) {
        if (o.list.size() <= kChunkAtoms) {
            XChangeProperty(o.dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(o.list.data()), int(o.list.size()));
            notify(o, request, property);
            std::printf("served TARGETS\n");
            std::fflush(stdout);
            return;
        }
        // Too large for one request: the size first, then the chunks, each
        // once the requestor has taken the one before.
        XSelectInput(o.dpy, request.requestor, PropertyChangeMask);
        const long bytes = long(o.list.size() * 4);
        XChangeProperty(o.dpy, request.requestor, property, o.incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&bytes), 1);
        o.outgoing.push_back({request.requestor, property, 0, false});
        notify(o, request, property);
        return;
    }
    if (request.target == o.utf8 && !o.text.empty()) {
        XChangeProperty(o.dpy, request.requestor, property, o.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(o.text.data()), int(o.text.size()));
        notify(o, request, property);
        return;
    }
    notify(o, request, None);
}

void sendNextChunk(Owner& o, Outgoing& out)
{
    const size_t count = std::min(kChunkAtoms, o.list.size() - out.sent);
    XChangeProperty(o.dpy, out.requestor, out.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(o.list.data() + out.sent), int(count));
    out.sent += count;
    if (count == 0) {
        out.done = true;
        std::printf("served TARGETS\n");
        std::fflush(stdout);
    }
}

void handle(Owner& o, XEvent& event)
{
    if (event.type == SelectionRequest) {
        answer(o, event.xselectionrequest);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
        for (Outgoing& out : o.outgoing)
            if (!out.done && out.requestor == event.xproperty.window && out.property == event.xproperty.atom)
                sendNextChunk(o, out);
        o.outgoing.erase(std::remove_if(o.outgoing.begin(), o.outgoing.end(), [](const Outgoing& out) { return out.done; }),
                         o.outgoing.end());
    }
}

// A real time stamp to take the clipboard with, from a property change.
Time serverTime(Owner& o)
{
    XChangeProperty(o.dpy, o.window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(o.dpy, o.window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool take(Owner& o, Time time)
{
    XSetSelectionOwner(o.dpy, o.clipboard, o.window, time);
    return XGetSelectionOwner(o.dpy, o.clipboard) == o.window;
}

// True once the standard input says to stop.
bool stopAsked(std::string& input)
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0)
        return true;
    input.append(buffer, size_t(n));
    return input.find("exit") != std::string::npos;
}

int usage()
{
    std::fprintf(stderr, "usage: qvhostileowner targets ENTRIES DISTINCT [--first N] | churn RATE [--times N]"
                         "  [--for SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const bool churn = mode == "churn";
    if (!churn && (mode != "targets" || argc < 4))
        return usage();
    double lifetime = 0;
    long first = 0;
    long times = 0;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--times") == 0)
            times = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--for") == 0)
            lifetime = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--first") == 0)
            first = std::atol(argv[i + 1]);
    }

    Owner o;
    o.dpy = XOpenDisplay(nullptr);
    if (!o.dpy) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    o.clipboard = XInternAtom(o.dpy, "CLIPBOARD", False);
    o.targets = XInternAtom(o.dpy, "TARGETS", False);
    o.incr = XInternAtom(o.dpy, "INCR", False);
    o.utf8 = XInternAtom(o.dpy, "UTF8_STRING", False);
    o.window = XCreateSimpleWindow(o.dpy, DefaultRootWindow(o.dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(o.dpy, o.window, PropertyChangeMask);

    double rate = 0;
    if (churn) {
        rate = std::atof(argv[2]);
        if (rate <= 0)
            return usage();
        o.list = {o.targets, o.utf8};
        o.text = "churn 1";
    } else {
        const long entries = std::atol(argv[2]);
        const long distinct = std::atol(argv[3]);
        if (entries < 1 || distinct < 1)
            return usage();
        // Interned in one go: a round trip for each would take minutes.
        std::vector<std::string> names;
        for (long i = 0; i < distinct; ++i)
            names.push_back("application/x-hostile-" + std::to_string(first + i));
        std::vector<char*> pointers;
        for (std::string& name : names)
            pointers.push_back(name.data());
        std::vector<Atom> atoms(names.size());
        XInternAtoms(o.dpy, pointers.data(), int(pointers.size()), False, atoms.data());
        o.list.reserve(size_t(entries) + 1);
        o.list.push_back(o.targets);
        for (long i = 0; i < entries; ++i)
            o.list.push_back(atoms[size_t(i % distinct)]);
    }

    if (!take(o, serverTime(o))) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("window %lu\nready\n", o.window);
    std::fflush(stdout);
    const auto end = lifetime > 0 ? SteadyClock::now()
            + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(lifetime))
                                  : SteadyClock::time_point::max();

    const auto period = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(churn ? 1.0 / rate : 3600.0));
    auto nextTake = SteadyClock::now() + period;
    auto nextReport = SteadyClock::now() + std::chrono::seconds(1);
    long taken = 1;
    std::string input;
    const int xfd = ConnectionNumber(o.dpy);
    for (;;) {
        while (XPending(o.dpy)) {
            XEvent event;
            XNextEvent(o.dpy, &event);
            handle(o, event);
        }
        XFlush(o.dpy);
        auto now = SteadyClock::now();
        if (now >= end)
            return 0;
        if (churn && now >= nextTake && (times == 0 || taken < times)) {
            ++taken;
            o.text = "churn " + std::to_string(taken);
            // CurrentTime: a property change for each would halve the rate.
            XSetSelectionOwner(o.dpy, o.clipboard, o.window, CurrentTime);
            nextTake += period;
            // Behind by more than a second: the rate is what it can be.
            if (now - nextTake > std::chrono::seconds(1))
                nextTake = now + period;
            if (now >= nextReport || taken == times) {
                std::printf("taken %ld\n", taken);
                std::fflush(stdout);
                nextReport = now + std::chrono::seconds(1);
            }
            continue;
        }
        if (times != 0 && taken >= times)
            nextTake = end; // only serving from here on
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
            std::min({nextTake, end, now + std::chrono::seconds(1)}) - now);
        timeval timeout{long(wait.count() / 1000000), long(wait.count() % 1000000)};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(xfd, &fds);
        FD_SET(STDIN_FILENO, &fds);
        if (select(xfd + 1, &fds, nullptr, nullptr, &timeout) < 0)
            return 1;
        if (FD_ISSET(STDIN_FILENO, &fds) && stopAsked(input))
            return 0;
    }
}

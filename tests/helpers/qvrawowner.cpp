// A foreign clipboard owner for the X11 tests that offers exactly the
// targets it is given, each with exactly the bytes of a file, as toolkits
// other than Qt do (Qt derives UTF8_STRING and its kin from text/plain and
// cannot serve them apart):
//
//   qvrawowner [--window CLASS] TARGET=PATH...   (split at the last "=")
//
// With --window it owns the clipboard with a window of WM_CLASS class CLASS,
// shown and taken in by the window manager first, and prints "window <id>";
// otherwise with a hidden window of no class.
//
// It prints "ready" once it owns the clipboard and "served TARGET" for each
// target asked for, and exits when it loses the clipboard, its standard
// input ends, or it reads the line "exit".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace {

struct Offer {
    Atom target;
    std::string name;
    std::string bytes;
};

bool readFile(const char* path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void answer(Display* dpy, const XSelectionRequestEvent& request, const std::vector<Offer>& offers, Atom targetsAtom)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target stands in for it.
    const Atom property = request.property != None ? request.property : request.target;
    reply.property = None;
    if (request.target == targetsAtom) {
        std::vector<Atom> atoms{targetsAtom};
        for (const Offer& offer : offers)
            atoms.push_back(offer.target);
        XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        reply.property = property;
    } else {
        for (const Offer& offer : offers) {
            if (offer.target != request.target)
                continue;
            XChangeProperty(dpy, request.requestor, property, offer.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offer.bytes.data()), int(offer.bytes.size()));
            reply.property = property;
            std::printf("served %s\n", offer.name.c_str());
            std::fflush(stdout);
        }
    }
    XSendEvent(dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(dpy);
}

} // namespace

int main(int argc, char** argv)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    std::vector<Offer> offers;
    const char* windowClass = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            windowClass = argv[++i];
            continue;
        }
        const char* eq = std::strrchr(argv[i], '='); // target names may hold one (charset=utf-8)
        Offer offer;
        if (!eq || eq == argv[i] || !readFile(eq + 1, &offer.bytes)) {
            std::fprintf(stderr, "cannot offer %s\n", argv[i]);
            return 2;
        }
        offer.name.assign(argv[i], size_t(eq - argv[i]));
        offer.target = XInternAtom(dpy, offer.name.c_str(), False);
        offers.push_back(offer);
    }
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom targetsAtom = XInternAtom(dpy, "TARGETS", False);
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    // A real time stamp: owners that claim with CurrentTime are frowned upon.
    XSelectInput(dpy, window, PropertyChangeMask);
    XEvent event;
    if (windowClass) {
        XClassHint hint{const_cast<char*>("qvrawowner"), const_cast<char*>(windowClass)};
        XSetClassHint(dpy, window, &hint);
        XMapWindow(dpy, window);
        const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        do
            XWindowEvent(dpy, window, PropertyChangeMask, &event);
        while (event.xproperty.atom != wmState);
        std::printf("window %lu\n", window);
        std::fflush(stdout);
    }
    XChangeProperty(dpy, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    do
        XWindowEvent(dpy, window, PropertyChangeMask, &event);
    while (event.xproperty.atom != XA_WM_NAME);
    XSetSelectionOwner(dpy, clipboard, window, event.xproperty.time);
    if (XGetSelectionOwner(dpy, clipboard) != window) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string input;
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XNextEvent(dpy, &event);
            if (event.type == SelectionRequest)
                answer(dpy, event.xselectionrequest, offers, targetsAtom);
            else if (event.type == SelectionClear)
                return 0;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(xfd, &fds);
        FD_SET(STDIN_FILENO, &fds);
        if (select(xfd + 1, &fds, nullptr, nullptr, nullptr) < 0)
            return 1;
        if (FD_ISSET(STDIN_FILENO, &fds)) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            input.append(buffer, size_t(n));
            if (input.find("exit") != std::string::npos)
                return 0;
        }
    }
}

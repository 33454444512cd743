// A clipboard manager of another process for the X11 tests: it owns
// CLIPBOARD_MANAGER and, asked to save the clipboard (SAVE_TARGETS), reads
// the clipboard's text (UTF8_STRING), takes the clipboard over with it and
// only then answers, as managers do.
//
//   qvclipmanager [--silent]
//
// It prints "ready" once it is the manager, "asked" for each request to
// save, and "saved N" once it holds N bytes of the clipboard. With
// --silent it never answers. It exits when its standard input ends or it
// reads the line "exit".
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace {

Display* dpy = nullptr;
Window window = None;
// All set in main before the first event is handled. `transfer` is the property on our own window
// into which the clipboard's owner writes its text.
Atom clipboard, manager, saveTargets, targets, utf8, nullAtom, transfer;
std::string saved;
// Set by save() once the server confirms the takeover, cleared by main on SelectionClear; while
// false, requests for the clipboard are refused.
bool holdsClipboard = false;

// Selection, target and time are echoed so the requestor can match the answer to its request. A
// property of None means refusal.
void reply(const XSelectionRequestEvent& request, Atom property)
{
    XSelectionEvent notify{};
    notify.type = SelectionNotify;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    notify.time = request.time;
    XSendEvent(dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&notify));
    XFlush(dpy);
}

// Waits for the event `match` picks, without taking any other.
bool waitFor(XEvent* event, Bool (*match)(Display*, XEvent*, XPointer))
{
    const int xfd = ConnectionNumber(dpy);
    // At most 100 waits of 100 ms, about 10 s. Other X traffic wakes select() early and uses up a
    // round, so the limit can come sooner.
    for (int waited = 0; waited < 100; ++waited) {
        if (XCheckIfEvent(dpy, event, match, nullptr))
            return true;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(xfd, &fds);
        // Built anew each round, like the set, because select() may change both.
        timeval tick{0, 100000};
        select(xfd + 1, &fds, nullptr, nullptr, &tick);
    }
    return false;
}

// The clipboard's text, read whole (a test's text needs no chunks).
bool readClipboard(std::string* text)
{
    XConvertSelection(dpy, clipboard, utf8, transfer, window, CurrentTime);
    XFlush(dpy);
    XEvent event;
    // Captures nothing, so it converts to the plain function pointer Xlib wants; `window` is
    // reachable as a global.
    const auto isAnswer = [](Display*, XEvent* e, XPointer) -> Bool {
        return e->type == SelectionNotify && e->xselection.requestor == window;
    };
    if (!waitFor(&event, isAnswer) || event.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 20 allows 4 MiB. True deletes the property once it
    // has been read to its end.
    XGetWindowProperty(dpy, window, transfer, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after, &data);
    if (!data)
        return false;
    text->assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return true;
}

void save(const XSelectionRequestEvent& request, bool silent)
{
    // Printed before the silent check, so a test sees the request even when no answer will follow.
    std::printf("asked\n");
    std::fflush(stdout);
    if (silent)
        return;
    // The read must come before the takeover: afterwards a conversion request would come back to
    // this very window.
    if (readClipboard(&saved)) {
        XSetSelectionOwner(dpy, clipboard, window, CurrentTime);
        holdsClipboard = XGetSelectionOwner(dpy, clipboard) == window;
        std::printf("saved %zu\n", saved.size());
        std::fflush(stdout);
    }
    const Atom property = request.property != None ? request.property : request.target;
    // SAVE_TARGETS has no data to return, so the property is empty, of type NULL. It is written
    // before the reply, since the requestor may look at it as soon as that arrives.
    XChangeProperty(dpy, request.requestor, property, nullAtom, 32, PropModeReplace, nullptr, 0);
    reply(request, property);
}

void serveClipboard(const XSelectionRequestEvent& request)
{
    // A requestor that names no property gets the data under the target's own atom.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
        const Atom list[] = {targets, utf8};
        // Format 32 makes Xlib read an array of longs, which is what Atom is, even where a long
        // has 64 bits.
        XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), 2);
        reply(request, property);
    } else if (request.target == utf8) {
        XChangeProperty(dpy, request.requestor, property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(saved.data()), int(saved.size()));
        reply(request, property);
    } else {
        reply(request, None);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    manager = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
    saveTargets = XInternAtom(dpy, "SAVE_TARGETS", False);
    targets = XInternAtom(dpy, "TARGETS", False);
    utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    nullAtom = XInternAtom(dpy, "NULL", False);
    transfer = XInternAtom(dpy, "QVCLIPMANAGER_TRANSFER", False);
    // Never mapped: it exists to own the selections and receive the transfer.
    window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, manager, window, CurrentTime);
    if (XGetSelectionOwner(dpy, manager) != window) {
        std::fprintf(stderr, "could not become the clipboard manager\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string input;
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        // Drained before select(), which watches only the socket and would miss events Xlib has
        // already queued, such as those waitFor() left there.
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
                holdsClipboard = false;
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                if (request.selection == manager && request.target == saveTargets)
                    save(request, silent);
                else if (request.selection == clipboard && holdsClipboard)
                    serveClipboard(request);
                else
                    reply(request, None);
            }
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
            // Searches all input so far, so "ex" and "it" from two reads still match.
            if (input.find("exit") != std::string::npos)
                return 0;
        }
    }
}

// Key to redraw, measured from outside, the same way for any program: a key
// goes in through XTest, and the time until the screen stops changing is
// read from the X server's damage reports. It compares our picker with
// another clipboard manager's window in one run, on one X server.
//
//   key_to_redraw [--settle-ms N] [--timeout-ms N] [--minus-ms N] KEYS...
//
// Each KEYS argument is an X keysym name ("a", "BackSpace"), or a chord of
// them joined by '+' ("ctrl+v", "Control_L+v"), pressed in order and
// released once the screen is still, as a held shortcut is. The focused
// window of the display in $DISPLAY receives them. --minus-ms takes a wait
// that a gesture asks for by design (a hold) off every figure. Printed: one line per key
// with the time of its first change of the screen and of its last before
// the screen stays still for the settle time, in milliseconds, then the
// medians of both. A key that opens a window also gets the time the window
// was mapped and the time of its first paint after that (the first change of
// the screen inside the window), so that two programs are compared at the
// same frame whatever else they redraw around it.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A text caret blinks in a small rectangle (Qt repaints about ten pixels
// around it); that, and the echo of one typed letter, are not the list's
// redraw that a key is waited for.
bool isCaret(const XDamageNotifyEvent& damage)
{
    if (std::getenv("KEY_TO_REDRAW_TRACE"))
        std::fprintf(stderr, "%.1f damage %dx%d+%d+%d\n", damage.timestamp % 100000 / 1.0, damage.area.width, damage.area.height, damage.area.x, damage.area.y);
    return damage.area.width <= 12 && damage.area.height <= 30;
}

// Waits for the next event for at most `ms`; false on time-out.
bool waitForEvent(Display* display, double ms)
{
    if (XPending(display))
        return true;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, std::max(0, int(ms))) > 0 && XPending(display) >= 0;
}

// Drops every damage report already queued, and waits until the screen
// has been still for `settleMs`.
void quiet(Display* display, int damageEvent, double settleMs)
{
    for (;;) {
        XSync(display, False);
        bool changed = false;
        const auto start = Clock::now();
        while (msSince(start) < settleMs && waitForEvent(display, settleMs - msSince(start))) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damageEvent + XDamageNotify
                    && !isCaret(reinterpret_cast<XDamageNotifyEvent&>(event)))
                    changed = true;
            }
        }
        if (!changed)
            return;
    }
}

// "ctrl+v" is two keys; a lone "+" is the plus key.
std::vector<std::string> splitChord(const std::string& name)
{
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (std::string::size_type plus; name.size() > 1 && (plus = name.find('+', from)) != std::string::npos;
         from = plus + 1)
        parts.push_back(name.substr(from, plus - from));
    parts.push_back(name.substr(from));
    return parts;
}

// The modifier words xdotool users type, as X keysym names.
std::string keysymName(const std::string& part)
{
    if (part == "ctrl")
        return "Control_L";
    if (part == "alt")
        return "Alt_L";
    if (part == "shift")
        return "Shift_L";
    if (part == "super")
        return "Super_L";
    return part;
}

} // namespace

int main(int argc, char** argv)
{
    double settleMs = 150;
    double timeoutMs = 5000;
    double minusMs = 0;
    std::vector<std::string> keys;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--settle-ms") && i + 1 < argc)
            settleMs = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--minus-ms") && i + 1 < argc)
            minusMs = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout-ms") && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]);
        else
            keys.emplace_back(argv[i]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)
        || !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    // The whole screen: whichever window the program draws into.
    XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    // Top-level windows being mapped: the root's children, and the windows
    // inside them, since a window manager may keep a hidden window's frame
    // and map only the window again.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                XSelectInput(display, children[i], SubstructureNotifyMask);
            XFree(children);
        }
    }

    std::vector<double> firsts, lasts, maps, paints;
    for (const std::string& name : keys) {
        std::vector<KeyCode> chord;
        for (const std::string& part : splitChord(name)) {
            const KeySym sym = XStringToKeysym(keysymName(part).c_str());
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (!code) {
                std::fprintf(stderr, "unknown key %s\n", part.c_str());
                return 2;
            }
            chord.push_back(code);
        }
        quiet(display, damageEvent, settleMs);
        const auto start = Clock::now();
        for (KeyCode code : chord)
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        // A single key goes up at once; a chord is held until the screen
        // is still, as a user holds a shortcut that opens a window.
        if (chord.size() == 1)
            XTestFakeKeyEvent(display, chord.front(), False, CurrentTime);
        XFlush(display);
        double first = -1, last = -1, mapped = -1, painted = -1;
        XRectangle window{};
        for (;;) {
            const double waited = last < 0 ? timeoutMs - msSince(start) : settleMs - (msSince(start) - last);
            if (waited <= 0 || !waitForEvent(display, waited))
                break;
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                    XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask);
                } else if (event.type == MapNotify && mapped < 0) {
                    XWindowAttributes attributes;
                    int x = 0, y = 0;
                    Window child = 0;
                    if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 1
                        && XTranslateCoordinates(display, event.xmap.window, root, 0, 0, &x, &y, &child)) {
                        mapped = msSince(start);
                        window = {short(x), short(y), (unsigned short)attributes.width,
                                  (unsigned short)attributes.height};
                    }
                } else if (event.type == damageEvent + XDamageNotify) {
                    const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
                    if (isCaret(damage))
                        continue;
                    last = msSince(start);
                    if (first < 0)
                        first = last;
                    const bool inWindow = damage.area.x < window.x + window.width
                                          && window.x < damage.area.x + damage.area.width
                                          && damage.area.y < window.y + window.height
                                          && window.y < damage.area.y + damage.area.height;
                    if (mapped >= 0 && painted < 0 && inWindow)
                        painted = last;
                }
            }
        }
        if (chord.size() > 1) {
            for (auto code = chord.rbegin(); code != chord.rend(); ++code)
                XTestFakeKeyEvent(display, *code, False, CurrentTime);
            XFlush(display);
        }
        if (last < 0) {
            std::printf("%-12s no change\n", name.c_str());
            continue;
        }
        first -= minusMs;
        last -= minusMs;
        std::printf("%-12s first %8.1f ms   settled %8.1f ms", name.c_str(), first, last);
        if (mapped >= 0 && painted >= 0) {
            mapped -= minusMs;
            painted -= minusMs;
            std::printf("   mapped %8.1f ms   painted %8.1f ms", mapped, painted);
            maps.push_back(mapped);
            paints.push_back(painted);
        }
        std::printf("\n");
        firsts.push_back(first);
        lasts.push_back(last);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    if (!lasts.empty())
        std::printf("median first %.1f ms, settled %.1f ms, over %zu keys\n", median(firsts), median(lasts),
                    lasts.size());
    if (!maps.empty())
        std::printf("median mapped %.1f ms, painted %.1f ms, over %zu windows\n", median(maps), median(paints),
                    maps.size());
    XCloseDisplay(display);
    return 0;
}

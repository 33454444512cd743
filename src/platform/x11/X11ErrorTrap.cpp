#include "platform/x11/X11ErrorTrap.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>

namespace quorvane {

struct X11ErrorTrap::Record {
    Display* display;
    unsigned long firstSerial;
    int errorCode = 0;
    int requestCode = 0;
};

namespace {

std::mutex g_mutex;
// Live traps in the order they were made; the innermost of a connection
// is the last one of it.
std::vector<X11ErrorTrap::Record*>& liveTraps()
{
    static std::vector<X11ErrorTrap::Record*> traps;
    return traps;
}
std::atomic<unsigned long> g_untrapped{0};

int handleError(Display* display, XErrorEvent* event)
{
    std::lock_guard lock(g_mutex);
    auto& traps = liveTraps();
    for (auto it = traps.rbegin(); it != traps.rend(); ++it) {
        X11ErrorTrap::Record* r = *it;
        if (r->display != display || event->serial < r->firstSerial)
            continue;
        if (r->errorCode == 0) {
            r->errorCode = event->error_code;
            r->requestCode = event->request_code;
        }
        return 0;
    }
    ++g_untrapped;
    return 0;
}

} // namespace

void X11ErrorTrap::installHandler()
{
    // Cheap enough to repeat: whoever installed a handler after us (Qt sets
    // one when its own connection opens) is replaced again.
    XErrorHandler previous = XSetErrorHandler(handleError);
    Q_UNUSED(previous);
}

unsigned long X11ErrorTrap::untrappedErrorCount() { return g_untrapped.load(); }

X11ErrorTrap::X11ErrorTrap(Display* display)
    : m_record(new Record{display, NextRequest(display)})
{
    installHandler();
    std::lock_guard lock(g_mutex);
    liveTraps().push_back(m_record);
}

X11ErrorTrap::~X11ErrorTrap()
{
    // No XSync here: a caller that needs the outcome asks for it with
    // sync(), and an error arriving after the trap is gone is a harmless
    // stray.
    {
        std::lock_guard lock(g_mutex);
        auto& traps = liveTraps();
        traps.erase(std::remove(traps.begin(), traps.end(), m_record), traps.end());
    }
    delete m_record;
}

int X11ErrorTrap::sync()
{
    XSync(m_record->display, False);
    return errorCode();
}

int X11ErrorTrap::errorCode() const
{
    std::lock_guard lock(g_mutex);
    return m_record->errorCode;
}

int X11ErrorTrap::requestCode() const
{
    std::lock_guard lock(g_mutex);
    return m_record->requestCode;
}

} // namespace quorvane

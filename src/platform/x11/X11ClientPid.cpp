/*
 * Asks the X-Resource extension which client a window belongs to and returns the first positive
 * process ID it reports, or nothing if the query fails or finds none.
 */
#include "platform/x11/X11ClientPid.h"

#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace quorvane {

std::optional<qint64> clientPidOfWindow(Display* display, unsigned long window)
{
    if (!display || window == None)
        return std::nullopt;
    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    // Set before the query, so that an error the server raises for the window makes the result
    // empty instead.
    X11ErrorTrap trap(display);
    const Status status = XResQueryClientIds(display, 1, &spec, &count, &ids);
    std::optional<qint64> pid;
    if (status == Success && trap.errorCode() == 0) {
        for (long i = 0; i < count && !pid; ++i) {
            const pid_t p = XResGetClientPid(&ids[i]);
            if (p > 0)
                pid = p;
        }
    }
    if (ids)
        XResClientIdsDestroy(count, ids);
    return pid;
}

} // namespace quorvane

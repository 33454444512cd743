#pragma once

#include <QtGlobal>

#include <optional>

typedef struct _XDisplay Display;

namespace quorvane {

// The process ID of the client that created `window`, asked from the X
// server itself (X-Resource extension), so it holds also for windows that
// carry no _NET_WM_PID. Absent when the extension is missing, the window
// is gone, or the client is remote.
std::optional<qint64> clientPidOfWindow(Display* display, unsigned long window);

} // namespace quorvane

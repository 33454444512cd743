#pragma once

#include "store/ClipboardManager.h"

namespace quorvane::test {

// A store that acts only when a test asks: no clipboard poll (tests tick
// by hand) and no look at the screenshot folder, which on a test machine
// is the sandboxed home's and only costs a thread every few seconds.
inline ClipboardManager::Timings quietStoreTimings()
{
    ClipboardManager::Timings timings;
    timings.pollMs = 3600 * 1000;
    timings.screenshotScanMs = 0;
    return timings;
}

} // namespace quorvane::test

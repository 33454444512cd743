#pragma once

#include "ui/WatchedClipboard.h"

namespace quorvane::test {

// The editors paste from `pasteboard` as in the running program, for as
// long as this lives.
class WatchedClipboardInstalled {
public:
    explicit WatchedClipboardInstalled(const Pasteboard& pasteboard) { WatchedClipboard::install(&pasteboard); }
    ~WatchedClipboardInstalled() { WatchedClipboard::install(nullptr); }
    WatchedClipboardInstalled(const WatchedClipboardInstalled&) = delete;
    WatchedClipboardInstalled& operator=(const WatchedClipboardInstalled&) = delete;
};

} // namespace quorvane::test

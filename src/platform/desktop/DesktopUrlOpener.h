#pragma once

#include "platform/UrlOpener.h"

namespace quorvane {

// Opens links and folders through the desktop's own handler (xdg-open, or
// the desktop environment's portal).
class DesktopUrlOpener : public UrlOpener {
public:
    // The longest address handed on, in bytes: the handler gets it as one
    // argument of a program started for it, and the system takes no longer
    // one (32 pages of 4 KiB with its end mark). A longer one is refused
    // here, before Qt would try and then write it whole to standard error.
    static constexpr qsizetype maxUrlLength = 32 * 4096 - 1;

    bool openUrl(const QUrl& url) override;
};

} // namespace quorvane

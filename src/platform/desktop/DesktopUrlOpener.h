#pragma once

#include "platform/UrlOpener.h"

namespace quorvane {

// Opens links and folders through the desktop's own handler (xdg-open, or
// the desktop environment's portal).
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace quorvane

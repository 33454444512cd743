#pragma once

#include <QUrl>

namespace quorvane {

// Hands a web link or a folder to the desktop, which opens it in the
// user's default application for it. Main thread.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not be asked to open it.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace quorvane

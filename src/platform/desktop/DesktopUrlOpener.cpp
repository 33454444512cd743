#include "platform/desktop/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace quorvane {

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quorvane

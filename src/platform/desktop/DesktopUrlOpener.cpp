/*
 * Hands a URL to QDesktopServices unless its encoded form is longer than maxUrlLength bytes.
 */
#include "platform/desktop/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace quorvane {

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    if (url.toEncoded().size() > maxUrlLength)
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace quorvane

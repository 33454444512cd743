#include "ui/AppIcon.h"

#include <QFile>

// The logo is compiled into a static library, whose resource registration
// the linker would drop unless something refers to it.
static void registerLogoResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace quorvane {

QString AppIcon::resourcePath()
{
    registerLogoResource();
    return QStringLiteral(":/icons/quorvane.svg");
}

QIcon AppIcon::icon()
{
    const QString path = resourcePath();
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace quorvane

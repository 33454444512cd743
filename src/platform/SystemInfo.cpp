#include "platform/SystemInfo.h"

#include <QFile>
#include <QSysInfo>

namespace quorvane::SystemInfo {

QString operatingSystem()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
}

QString hardwareModel()
{
    QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The attribute is one short line; a cap keeps a strange file harmless.
    const QString model = QString::fromUtf8(file.read(256)).trimmed();
    return model.isEmpty() ? QStringLiteral("unknown") : model;
}

} // namespace quorvane::SystemInfo

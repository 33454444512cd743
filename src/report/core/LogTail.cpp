#include "report/core/LogTail.h"

#include <QFile>

namespace quorvane {

QString LogTail::read(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the window is read: the log may be megabytes long.
    const qint64 size = file.size();
    if (size > limit && !file.seek(size - limit))
        return QString();
    return QString::fromUtf8(file.read(limit));
}

} // namespace quorvane

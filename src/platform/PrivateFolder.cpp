#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr mode_t privateMode = S_IRWXU;

} // namespace

bool PrivateFolder::ensure(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Walk down from the root, creating what is missing with the private
    // mode right away, so that no folder is ever open to others.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), privateMode) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray native = QFile::encodeName(clean);
    struct stat info;
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Only what others may do is taken away; the owner's own bits stay.
    if (info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), info.st_mode & S_IRWXU);
    return true;
}

} // namespace quorvane

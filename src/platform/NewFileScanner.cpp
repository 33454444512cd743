#include "platform/NewFileScanner.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvane {

namespace {

bool endsWithAny(const QString& name, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        if (name.endsWith(suffix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

QList<ListedFile> DirectoryNewFileScanner::filesModifiedAfter(const QString& folder, const QStringList& suffixes,
                                                              const QDateTime& since) const
{
    QList<ListedFile> found;
    // Unsorted: the order the directory itself gives. Hidden files count as
    // any other name does.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || info.isSymLink() || !endsWithAny(info.fileName(), suffixes))
            continue;
        const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
        if (modified > since)
            found.append({info.filePath(), modified});
    }
    return found;
}

std::optional<QDateTime> DirectoryNewFileScanner::markerTime(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.fileTime(QFileDevice::FileModificationTime);
}

bool DirectoryNewFileScanner::resetMarker(const QString& path)
{
    PrivateFolder::ensure(QFileInfo(path).absolutePath());
    // Removed first so that the new file's time is the creation's, even
    // where truncating an empty file would leave the time alone.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    marker.close();
    return true;
}

bool DirectoryNewFileScanner::setMarkerTime(const QString& path, const QDateTime& time)
{
    // utimensat on the path rather than QFile::setFileTime, which needs an
    // open file and so would recreate a marker the user deleted.
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(ms / 1000);
    times[1].tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

qint64 DirectoryNewFileScanner::fileSize(const QString& path) const
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

} // namespace quorvane

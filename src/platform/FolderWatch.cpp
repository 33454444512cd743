#include "platform/FolderWatch.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quorvane {

namespace {

// The folder itself when it exists, else the nearest parent that does.
QString nearestExisting(const QString& folder)
{
    QString path = folder;
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

} // namespace

FileSystemFolderWatch::FileSystemFolderWatch(QObject* parent)
    : FolderWatch(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileSystemFolderWatch::onDirectoryChanged);
}

bool FileSystemFolderWatch::watch(const QString& folder, const QStringList& awaited)
{
    const auto cleaned = [](const QString& path) {
        return path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    };
    m_folder = cleaned(folder);
    m_awaited.clear();
    for (const QString& path : awaited)
        if (!path.isEmpty())
            m_awaited.append(cleaned(path));
    // Come since whoever asked looked for it: to be looked at anew.
    if (takeArrivals())
        QMetaObject::invokeMethod(this, &FolderWatch::changed, Qt::QueuedConnection);
    return rearm();
}

bool FileSystemFolderWatch::rearm()
{
    const QString target = m_folder.isEmpty() ? QString() : nearestExisting(m_folder);
    QStringList wanted;
    if (!target.isEmpty())
        wanted.append(target);
    for (const QString& awaited : std::as_const(m_awaited))
        if (const QString parent = nearestExisting(awaited); !parent.isEmpty() && !wanted.contains(parent))
            wanted.append(parent);
    // A deleted folder drops out of the watcher by itself.
    const QStringList current = m_watcher.directories();
    QStringList stale;
    for (const QString& path : current)
        if (!wanted.contains(path))
            stale.append(path);
    if (!stale.isEmpty())
        m_watcher.removePaths(stale);
    QStringList added;
    for (const QString& path : std::as_const(wanted))
        if (!current.contains(path))
            added.append(path);
    const QStringList failed = added.isEmpty() ? QStringList() : m_watcher.addPaths(added);
    m_watched = target.isEmpty() || failed.contains(target) ? QString() : target;
    return m_folder.isEmpty() || !m_watched.isEmpty();
}

bool FileSystemFolderWatch::takeArrivals()
{
    return m_awaited.removeIf([](const QString& folder) { return QFileInfo(folder).isDir(); }) > 0;
}

void FileSystemFolderWatch::onDirectoryChanged(const QString& path)
{
    const bool wasFolder = !m_watched.isEmpty() && m_watched == m_folder;
    const bool arrived = takeArrivals();
    rearm();
    const bool isFolder = !m_watched.isEmpty() && m_watched == m_folder;
    // Of a parent watched only for what may come into it, the other
    // entries are none of our business.
    if ((wasFolder && path == m_folder) || (!wasFolder && isFolder) || arrived)
        Q_EMIT changed();
}

} // namespace quorvane

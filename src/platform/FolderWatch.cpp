#include "platform/FolderWatch.h"

#include <QDir>
#include <QFileInfo>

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

bool FileSystemFolderWatch::watch(const QString& folder)
{
    m_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    return rearm();
}

bool FileSystemFolderWatch::rearm()
{
    const QString target = m_folder.isEmpty() ? QString() : nearestExisting(m_folder);
    // A deleted folder drops out of the watcher by itself.
    if (!target.isEmpty() && target == m_watched && m_watcher.directories().contains(target))
        return true;
    if (const QStringList old = m_watcher.directories(); !old.isEmpty())
        m_watcher.removePaths(old);
    m_watched.clear();
    if (target.isEmpty() || !m_watcher.addPath(target))
        return m_folder.isEmpty();
    m_watched = target;
    return true;
}

void FileSystemFolderWatch::onDirectoryChanged()
{
    const bool wasFolder = !m_watched.isEmpty() && m_watched == m_folder;
    rearm();
    // While only a parent is watched, its other entries are none of our
    // business; the folder's coming is.
    if (wasFolder || (!m_watched.isEmpty() && m_watched == m_folder))
        Q_EMIT changed();
}

} // namespace quorvane

#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvane {

// Tells when the entries of one folder change, so that a folder can be
// looked at when something is saved there instead of every few seconds.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches `folder` in place of whatever was watched before; empty:
    // nothing. A folder that does not exist yet is watched for its coming,
    // and so is each of `awaited` (folders that would be worth more than
    // it once they exist); one there already counts as come.
    // False when no change events can be had for `folder` (no such
    // service, the system's watches used up, no permission): then it is
    // not watched.
    virtual bool watch(const QString& folder, const QStringList& awaited = {}) = 0;

Q_SIGNALS:
    // A file in the folder was added, removed, renamed or had its details
    // changed, or the folder itself or one of those awaited came, or the
    // folder went. Often several in a row.
    void changed();
};

// The kernel's file change events (inotify). A missing folder is waited
// for by watching the nearest of its parents that exists.
class FileSystemFolderWatch : public FolderWatch {
    Q_OBJECT
public:
    explicit FileSystemFolderWatch(QObject* parent = nullptr);

    bool watch(const QString& folder, const QStringList& awaited = {}) override;

private:
    bool rearm();
    // Drops the awaited folders that have come; true when one had.
    bool takeArrivals();
    void onDirectoryChanged(const QString& path);

    QFileSystemWatcher m_watcher;
    QString m_folder;      // wanted
    QStringList m_awaited; // wanted once they come, and not come yet
    QString m_watched;     // the folder or, while it is missing, a parent
};

} // namespace quorvane

#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace quorvane {

// Tells when the entries of one folder change, so that a folder can be
// looked at when something is saved there instead of every few seconds.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches `folder` in place of whatever was watched before; empty:
    // nothing. A folder that does not exist yet is watched for its coming.
    // False when no change events can be had for it (no such service, the
    // system's watches used up, no permission): then nothing is watched.
    virtual bool watch(const QString& folder) = 0;

Q_SIGNALS:
    // A file in the folder was added, removed, renamed or had its details
    // changed, or the folder itself came or went. Often several in a row.
    void changed();
};

// The kernel's file change events (inotify). A missing folder is waited
// for by watching the nearest of its parents that exists.
class FileSystemFolderWatch : public FolderWatch {
    Q_OBJECT
public:
    explicit FileSystemFolderWatch(QObject* parent = nullptr);

    bool watch(const QString& folder) override;

private:
    bool rearm();
    void onDirectoryChanged();

    QFileSystemWatcher m_watcher;
    QString m_folder;  // wanted
    QString m_watched; // the folder or, while it is missing, a parent
};

} // namespace quorvane

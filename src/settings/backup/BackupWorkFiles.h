#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace quorvane {

// A working file or folder of a backup's export or import: it goes at
// every end of the work unless kept.
class BackupWorkPath {
public:
    explicit BackupWorkPath(QString path) : m_path(std::move(path)) {}
    ~BackupWorkPath();
    BackupWorkPath(const BackupWorkPath&) = delete;
    BackupWorkPath& operator=(const BackupWorkPath&) = delete;

    void keep() { m_kept = true; }
    // A path inside the working folder.
    QString filePath(const QString& name) const;

private:
    QString m_path;
    bool m_kept = false;
};

// Copies `size` bytes from `in` to `out` (all that `in` holds when `size`
// is negative) a megabyte at a time, telling `progress` how many are
// done. False, with the reason in `error` where there is one, when a read
// or write fails, `in` ends early, or `stopped` says so.
bool copyInChunks(QIODevice& in, QIODevice& out, qint64 size, const std::function<void(qint64)>& progress,
                  const std::function<bool()>& stopped = {}, QString* error = nullptr);

} // namespace quorvane

#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>

namespace quorvane {

// Puts many new files in place, each whole under its name or not at all,
// and makes them durable together: one sync of their file system at the
// end instead of one for each file and its folder, which for a hundred
// pictures is the difference between a blink and most of a second. Until
// sync() returns, a power cut may lose any of them, so whatever names them
// (a history file) is written after it. Files are readable by their owner
// alone; a name already taken is never replaced.
class BatchedFileWriter {
public:
    // A link to `source` when both lie on one file system (the file is then
    // shared, not copied), else a copy.
    bool copy(const QString& source, const QString& destination, QString* error = nullptr);
    bool write(const QByteArray& data, const QString& destination, QString* error = nullptr);
    // Everything placed so far, contents and names, reaches the disk.
    bool sync(QString* error = nullptr);

    int placedCount() const { return m_placed; }

private:
    // Fills a new file beside `destination`, then gives it that name.
    bool place(const QString& destination, const std::function<bool(int fd, QString* error)>& fill, QString* error);

    QSet<QString> m_folders; // holding what was placed, for the sync
    int m_placed = 0;
};

} // namespace quorvane

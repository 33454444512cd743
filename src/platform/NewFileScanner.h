#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// A file found by a scan, with the modification time it had when listed.
struct ListedFile {
    QString path;
    QDateTime modified;
};

// Finds the files saved into a folder since some moment, and keeps a marker
// file whose modification time records that moment between scans (and
// between runs of the program).
//
// Scans run on a worker thread: every call must be safe from any thread.
// Callers never make two calls at once.
class NewFileScanner {
public:
    virtual ~NewFileScanner() = default;

    // Regular files directly inside `folder` (sub-folders are not entered;
    // symbolic links are neither followed nor listed) whose names end with
    // one of `suffixes`, matched case-sensitively, and whose modification
    // time is strictly later than `since`. In directory order. Empty when
    // the folder is missing or unreadable.
    virtual QList<ListedFile> filesModifiedAfter(const QString& folder, const QStringList& suffixes,
                                                 const QDateTime& since) const = 0;

    // The marker's modification time; none when it does not exist.
    virtual std::optional<QDateTime> markerTime(const QString& path) const = 0;
    // Replaces the marker with a new empty file modified now, creating its
    // folder first. False when it could not be written.
    virtual bool resetMarker(const QString& path) = 0;
    // Moves the marker's modification time. Never creates a missing marker:
    // a deleted marker means scanning stopped. False when it failed.
    virtual bool setMarkerTime(const QString& path, const QDateTime& time) = 0;

    // The file's size in bytes; -1 when it is gone.
    virtual qint64 fileSize(const QString& path) const = 0;
};

// The real file system.
class DirectoryNewFileScanner : public NewFileScanner {
public:
    QList<ListedFile> filesModifiedAfter(const QString& folder, const QStringList& suffixes,
                                         const QDateTime& since) const override;
    std::optional<QDateTime> markerTime(const QString& path) const override;
    bool resetMarker(const QString& path) override;
    bool setMarkerTime(const QString& path, const QDateTime& time) override;
    qint64 fileSize(const QString& path) const override;
};

} // namespace quorvane

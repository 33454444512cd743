#pragma once

#include "platform/FileError.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// The file work of copying into the library: a folder's entries, a file's
// bytes into a new private file, a folder or a link made anew, a rename
// that never replaces, and removal. Any thread; callers copying to the
// same place at once is theirs to avoid.
class FileCopier {
public:
    enum class Kind { file, folder, link, other };
    struct Entry {
        QString name;
        Kind kind = Kind::other;
        qint64 size = 0; // of a file
    };
    // Hears the bytes copied so far; false stops the copy.
    using Copied = std::function<bool(qint64 copied)>;

    virtual ~FileCopier() = default;

    // The entries of a folder (hidden ones too), links not followed; none,
    // with `error` set, when it cannot be read.
    virtual QList<Entry> list(const QString& folder, FileError* error) const = 0;
    // Copies the bytes of `source` (a link followed) into the new file
    // `target`, readable and writable by the user alone (its execute bit as
    // the source's), never replacing a file there. A copy that fails or is
    // stopped (ECANCELED) leaves no target. The bytes copied, or none.
    virtual std::optional<qint64> copyFile(const QString& source, const QString& target, const Copied& copied,
                                           FileError* error) = 0;
    // A new folder that the user alone may enter.
    virtual bool makeFolder(const QString& path, FileError* error) = 0;
    // A new link at `target` pointing where the link `source` points.
    virtual bool copyLink(const QString& source, const QString& target, FileError* error) = 0;
    // Gives `from` the name `to`; an existing `to` is never replaced where
    // the file system can tell.
    virtual bool renameNoReplace(const QString& from, const QString& to, FileError* error) = 0;
    // Removes a file, a link or a folder with all it holds (links never
    // followed); true when nothing is left at `path`.
    virtual bool removeAll(const QString& path) = 0;

    // The real file system.
    static FileCopier& local();
};

} // namespace quorvane

#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace quorvane {

// Replaces a file with new contents as a whole, or leaves the old file as
// it was. Every file the program writes goes through here.
//
// A buffered QSaveFile takes all the bytes, reports them written and then
// commits a file cut short where the disk filled up while the buffer was
// flushed. Here the bytes go to the temporary file unbuffered, every write
// is checked, the temporary file's size is compared with what was meant to
// be written, and only then is it put in place and the folder synced.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows; it gets one of the program's own, hidden and
// unmistakable, just before it is renamed over the target, so that the
// start-up sweep can tell what a killed write left from the user's files.
// A link at the target is followed: the file it points to is replaced and
// the link stays.
class AtomicFileWriter {
public:
    static constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions sharedReadable =
        privateFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;

    // True when `path` now holds exactly `data` with the given permissions
    // (set before the first byte is written). On failure the previous file,
    // if any, is untouched and `error` says why in plain words.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
                      QFileDevice::Permissions permissions = privateFile);

    // The same for contents too large to hold in memory: `produce` writes
    // them to the device it is given and returns false, with a reason in
    // `error`, when it cannot. Nothing replaces `path` unless it succeeded.
    static bool writeStreamed(const QString& path, const std::function<bool(QIODevice& out, QString* error)>& produce,
                              QString* error = nullptr, QFileDevice::Permissions permissions = privateFile);

    // Removes what writes to `path` cut short by a kill left beside it: the
    // temporary twins this writer names ".<file name>.quorvane-save-XXXXXX"
    // (six letters or digits), each of which may hold a whole copy of the
    // file. Only regular files of that exact form go; links, folders and
    // every other name stay, whatever it looks like: "<file name>.backup"
    // is the user's own. Call it before the file is first read, while
    // nothing writes to it. Returns the names of the files removed, for
    // the caller's log.
    static QStringList removeLeftovers(const QString& path);

    // The name of a temporary twin of `targetName`, as the writer makes it
    // and as removeLeftovers() recognises it.
    static QString temporaryTwinPrefix(const QString& targetName);
    static bool isTemporaryTwinName(const QString& name, const QString& targetName);

    // Writes all of `data` to an open device in chunks, checking each one;
    // false as soon as the device takes no more bytes or reports an error.
    static bool writeAll(QIODevice& device, const QByteArray& data, QString* error);
};

} // namespace quorvane

#pragma once

#include "platform/FileError.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <list>
#include <memory>

struct zip;
struct zip_source;

namespace quorvane {

// Zip archives that come from outside (board archives, backups) are never
// extracted. An entry is read only when the caller names it exactly, only
// when it is a plain, unencrypted file, and only up to a byte cap the
// caller sets, into memory or into a new file the caller names. Entries
// that are folders or symbolic links, names that climb out with "../" or
// start with "/", and anything the caller does not ask for are never
// written anywhere, so an archive cannot reach a file outside the place
// its caller chose.
class SafeArchiveReader {
public:
    enum class EntryKind { regularFile, directory, symlink, other };

    struct Entry {
        QString name;                 // as stored, UTF-8 (legacy names guessed)
        EntryKind kind = EntryKind::other;
        qint64 size = 0;              // declared uncompressed size
        qint64 compressedSize = 0;    // as stored, never more than the archive file
        bool encrypted = false;
    };

    // An entry is read only as far as it declares: one whose bytes run
    // past its declared size is tooLarge as soon as they do, and one whose
    // bytes end short of it failed (damaged).
    enum class Status {
        ok,
        missing,         // no entry has this name
        ambiguous,       // more than one entry has it
        notRegularFile,  // a folder, a symbolic link or a special file
        encrypted,
        tooLarge,        // declared or actual size above the cap or the declaration
        failed,          // reading the archive or writing the copy failed
    };

    ~SafeArchiveReader();
    SafeArchiveReader(const SafeArchiveReader&) = delete;
    SafeArchiveReader& operator=(const SafeArchiveReader&) = delete;

    // None when the file cannot be opened as a zip archive.
    static std::unique_ptr<SafeArchiveReader> open(const QString& path, FileError* error = nullptr);

    const QList<Entry>& entries() const { return m_entries; }
    // The archive file's size in bytes.
    qint64 fileSize() const { return m_fileSize; }

    // The one entry with exactly this name.
    Status find(const QString& name, Entry* entry = nullptr) const;

    // Reads a plain-file entry whole when it holds at most maxBytes.
    Status read(const QString& name, qint64 maxBytes, QByteArray* data, FileError* error = nullptr);
    // The same a piece at a time, for a reader that never holds the whole
    // entry: `sink` takes each piece as it is unpacked, and a false from it
    // ends the reading with `failed` (the sink knows why).
    Status readInPieces(const QString& name, qint64 maxBytes,
                        const std::function<bool(const char* data, qint64 size)>& sink, FileError* error = nullptr);

    // Streams a plain-file entry of at most maxBytes into a new file at
    // destinationPath; an existing file or link there is never opened. A
    // copy that fails leaves no file behind.
    Status copyToFile(const QString& name, const QString& destinationPath, qint64 maxBytes,
                      qint64* written = nullptr, FileError* error = nullptr);

private:
    SafeArchiveReader() = default;
    // The entry with exactly this name, or why there is none.
    Status lookup(const QString& name, const Entry** entry, qint64* index) const;
    Status openable(const QString& name, qint64 maxBytes, qint64* index, qint64* declared) const;
    template <typename Sink>
    Status stream(qint64 index, qint64 declared, qint64 maxBytes, Sink sink, FileError* error);

    zip* m_zip = nullptr;
    qint64 m_fileSize = 0;
    QList<Entry> m_entries;
    QList<qint64> m_zipIndexes;              // of m_entries, in the same order
    QHash<QString, qsizetype> m_positionByName; // in m_entries; -1: the name occurs more than once
};

// Writes a zip archive next to its destination under a temporary name and
// renames it over the destination only once it is complete and on disk, so
// a file already at the destination stays whole until it is replaced. The
// archive is readable by its owner alone unless the caller opens it to
// others (a file the user saves to share), from its first byte on.
class SafeArchiveWriter {
public:
    static constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    explicit SafeArchiveWriter(QString destinationPath, QFileDevice::Permissions permissions = ownerOnly);
    // An archive not committed is discarded, its temporary file removed.
    ~SafeArchiveWriter();
    SafeArchiveWriter(const SafeArchiveWriter&) = delete;
    SafeArchiveWriter& operator=(const SafeArchiveWriter&) = delete;

    bool open(FileError* error = nullptr);

    // Names are relative paths with "/" between their parts; a folder's
    // name ends in "/".
    bool addDirectory(const QString& name, FileError* error = nullptr);
    bool addData(const QString& name, const QByteArray& data, FileError* error = nullptr);
    // How a file goes in: compressed unless it is a kind that is compressed
    // already, or always stored as it is, so that a reader that bounds how
    // far an entry may expand takes it back whatever it holds (a file of
    // zeros deflates a thousandfold).
    enum class Compression { automatic, none };
    // The file is read when the archive is committed.
    bool addFile(const QString& name, const QString& sourcePath, FileError* error = nullptr,
                 Compression compression = Compression::automatic);

    enum class CommitStatus { ok, writeFailed, moveFailed };
    CommitStatus commit(FileError* error = nullptr);

    QString temporaryPath() const { return m_temporaryPath; }

private:
    bool checkName(const QString& name, bool directory, FileError* error) const;
    // Adds `source` as a plain file called `name`, taking it over; -1 and
    // the source freed when that fails.
    qint64 addSource(const QString& name, zip_source* source, FileError* error);
    void discard();

    QString m_destinationPath;
    QFileDevice::Permissions m_permissions;
    QString m_temporaryPath;
    zip* m_zip = nullptr;
    std::list<QByteArray> m_buffers; // kept alive until the archive is written
};

} // namespace quorvane

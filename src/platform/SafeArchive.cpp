/*
 * Reads single entries out of zip archives and assembles new archives, both through libzip. The
 * reader indexes the entries once in open(); each read then passes openable(), which settles name,
 * kind, encryption and declared size, before stream() unpacks the bytes and holds them to that
 * size. The writer needs open(), then the add calls, then commit(). Since libzip reads the added
 * sources only while it closes the archive, buffers and source files must last until then.
 * Failures come back as a status, false or -1, with details in an optional FileError.
 */
#include "platform/SafeArchive.h"
#include "platform/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

// The most a sink is handed in one call.
constexpr qint64 kChunk = 256 * 1024;

FileError zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    FileError result{QStringLiteral("zip"), code, QString::fromLocal8Bit(zip_error_strerror(&error))};
    zip_error_fini(&error);
    return result;
}

// The error belongs to the archive or entry handle, so it is not finished here as in the overload
// above; its text is copied, which must happen before that handle is closed.
FileError zipError(zip_error_t* error)
{
    return FileError{QStringLiteral("zip"), zip_error_code_zip(error), QString::fromLocal8Bit(zip_error_strerror(error))};
}

void setError(FileError* out, FileError error)
{
    if (out)
        *out = std::move(error);
}

SafeArchiveReader::EntryKind kindOf(const QString& name, zip_uint8_t opsys, zip_uint32_t attributes)
{
    using Kind = SafeArchiveReader::EntryKind;
    // The trailing slash outranks the attributes: "images/" is a folder even when its mode says
    // regular file.
    if (name.endsWith(QLatin1Char('/')))
        return Kind::directory;
    if (opsys == ZIP_OPSYS_UNIX) {
        // The Unix mode sits in the upper 16 bits: 0xA1FF0000 shifts down to 0xA1FF, whose type
        // bits 0xA000 are S_IFLNK.
        switch ((attributes >> 16) & S_IFMT) {
        case 0: // written without a Unix mode
        case S_IFREG:
            return Kind::regularFile;
        case S_IFDIR:
            return Kind::directory;
        case S_IFLNK:
            return Kind::symlink;
        default:
            return Kind::other;
        }
    }
    // MS-DOS attributes: 0x10 marks a folder.
    return (attributes & 0x10) ? Kind::directory : Kind::regularFile;
}

// Media that is compressed already gains nothing from deflate but time.
bool isCompressedAlready(const QString& name)
{
    static const QStringList suffixes{
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("mp4"),
        QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("avi"), QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("zip"),
        QStringLiteral("gz"), QStringLiteral("xz"), QStringLiteral("7z"), QStringLiteral("docx"),
        QStringLiteral("xlsx"), QStringLiteral("pptx")};
    // Only the last suffix counts, in either case: "notes.tar.GZ" is judged by "gz".
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

// --- Reader -----------------------------------------------------------------

SafeArchiveReader::~SafeArchiveReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::unique_ptr<SafeArchiveReader> SafeArchiveReader::open(const QString& path, FileError* error)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        setError(error, zipError(code));
        return nullptr;
    }
    std::unique_ptr<SafeArchiveReader> reader(new SafeArchiveReader);
    reader->m_zip = za;
    reader->m_fileSize = QFileInfo(path).size();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A skipped entry makes positions in m_entries differ from libzip's indexes: without entry
        // 1, entry 2 sits at position 1, and m_zipIndexes leads from there back to 2.
        if (!rawName)
            continue;
        Entry entry;
        entry.name = QString::fromUtf8(rawName);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0) {
            // Without the clamp, a size above 2^63 - 1 would turn negative and pass the cap check
            // in openable(). An entry that gives no size keeps 0, so stream() refuses it as soon
            // as it yields a byte.
            if (st.valid & ZIP_STAT_SIZE)
                entry.size = st.size > zip_uint64_t(std::numeric_limits<qint64>::max())
                                 ? std::numeric_limits<qint64>::max()
                                 : qint64(st.size);
            // The compressed bytes lie within the file, whatever the entry claims.
            if (st.valid & ZIP_STAT_COMP_SIZE)
                entry.compressedSize = qint64(std::min<zip_uint64_t>(st.comp_size, zip_uint64_t(reader->m_fileSize)));
            if (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
                entry.encrypted = st.encryption_method != ZIP_EM_NONE;
        }
        zip_uint8_t opsys = ZIP_OPSYS_DEFAULT;
        zip_uint32_t attributes = 0;
        // Unknown attributes make the entry `other`, which openable() does not let through.
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) != 0)
            entry.kind = EntryKind::other;
        else
            entry.kind = kindOf(entry.name, opsys, attributes);
        // This must run before the append, while size() is still the position the entry is about
        // to take. A second or third entry of the same name stores -1, so lookup() reports the
        // name as ambiguous instead of picking one of them.
        reader->m_positionByName.insert(entry.name,
                                        reader->m_positionByName.contains(entry.name) ? -1 : reader->m_entries.size());
        reader->m_entries.append(entry);
        reader->m_zipIndexes.append(i);
    }
    return reader;
}

SafeArchiveReader::Status SafeArchiveReader::lookup(const QString& name, const Entry** entry, qint64* index) const
{
    const auto it = m_positionByName.constFind(name);
    if (it == m_positionByName.constEnd())
        return Status::missing;
    if (*it < 0)
        return Status::ambiguous;
    *entry = &m_entries.at(*it);
    *index = m_zipIndexes.at(*it);
    return Status::ok;
}

SafeArchiveReader::Status SafeArchiveReader::find(const QString& name, Entry* entry) const
{
    const Entry* found = nullptr;
    qint64 index = -1;
    const Status status = lookup(name, &found, &index);
    if (status == Status::ok && entry)
        *entry = *found;
    return status;
}

// The gate in front of each read. The order of the checks decides the answer: an encrypted folder
// is notRegularFile, not encrypted. A size equal to maxBytes passes. `index` and `declared` are
// filled once the name is found, even if a later check refuses the entry, so they count only with
// ok.
SafeArchiveReader::Status SafeArchiveReader::openable(const QString& name, qint64 maxBytes, qint64* index,
                                                      qint64* declared) const
{
    const Entry* entry = nullptr;
    if (const Status status = lookup(name, &entry, index); status != Status::ok)
        return status;
    *declared = entry->size;
    if (entry->kind != EntryKind::regularFile)
        return Status::notRegularFile;
    if (entry->encrypted)
        return Status::encrypted;
    if (entry->size > maxBytes)
        return Status::tooLarge;
    return Status::ok;
}

template <typename Sink>
SafeArchiveReader::Status SafeArchiveReader::stream(qint64 index, qint64 declared, qint64 maxBytes, Sink sink,
                                                    FileError* error)
{
    // The entry's bytes must be what it declared: the declaration is what
    // the caller checked against its caps and the disk, so a stream that
    // runs past it is refused as it comes, and one that ends short of it is
    // damaged.
    maxBytes = std::min(maxBytes, declared);
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        setError(error, zipError(zip_get_error(m_zip)));
        return Status::failed;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    Status status = Status::ok;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            setError(error, zipError(zip_file_get_error(file)));
            status = Status::failed;
            break;
        }
        if (n == 0) {
            // libzip has no more bytes to give. If 100 were declared, ending at 60 is a failure
            // here, while reaching 101 is caught as tooLarge below.
            if (total != declared) {
                setError(error, FileError{QStringLiteral("zip"), ZIP_ER_INCONS,
                                          QStringLiteral("The entry holds fewer bytes than it declares")});
                status = Status::failed;
            }
            break;
        }
        total += n;
        // Checked before the sink is called, so the sink gets no piece that crosses the limit.
        // Earlier pieces have already been delivered, and the caller must drop them when the
        // status is not ok.
        if (total > maxBytes) {
            status = Status::tooLarge;
            break;
        }
        // `error` stays untouched here, since only the sink knows the cause; copyToFile() keeps
        // its own in writeErrno.
        if (!sink(buffer.constData(), qint64(n))) {
            status = Status::failed;
            break;
        }
    }
    zip_fclose(file);
    return status;
}

SafeArchiveReader::Status SafeArchiveReader::readInPieces(const QString& name, qint64 maxBytes,
                                                          const std::function<bool(const char*, qint64)>& sink,
                                                          FileError* error)
{
    qint64 index = -1;
    qint64 declared = 0;
    if (const Status status = openable(name, maxBytes, &index, &declared); status != Status::ok)
        return status;
    return stream(index, declared, maxBytes, sink, error);
}

SafeArchiveReader::Status SafeArchiveReader::read(const QString& name, qint64 maxBytes, QByteArray* data,
                                                  FileError* error)
{
    qint64 index = -1;
    qint64 declared = 0;
    if (const Status status = openable(name, maxBytes, &index, &declared); status != Status::ok)
        return status;
    QByteArray out;
    // Room for what the entry declares, so that the bytes are not copied
    // again and again as they grow; never more than the cap.
    out.reserve(qsizetype(std::min(maxBytes, declared)));
    // The bytes gather in a local array, so the caller's `data` keeps its old content unless the
    // whole entry was read.
    const Status status = stream(index, declared, maxBytes, [&out](const char* bytes, qint64 n) {
        out.append(bytes, n);
        return true;
    }, error);
    if (status == Status::ok && data)
        *data = std::move(out);
    return status;
}

SafeArchiveReader::Status SafeArchiveReader::copyToFile(const QString& name, const QString& destinationPath,
                                                        qint64 maxBytes, qint64* written, FileError* error)
{
    qint64 index = -1;
    qint64 declared = 0;
    if (const Status status = openable(name, maxBytes, &index, &declared); status != Status::ok)
        return status;
    // O_EXCL with O_CREAT never follows a link at the destination.
    const int fd = ::open(QFile::encodeName(destinationPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // An existing destination fails here with EEXIST and returns at once, so the unlink further
    // down removes only a file created by this call.
    if (fd < 0) {
        setError(error, FileError::fromErrno(errno));
        return Status::failed;
    }
    qint64 total = 0;
    int writeErrno = 0;
    Status status = stream(index, declared, maxBytes, [&](const char* bytes, qint64 n) {
        // write() may take less than it was offered: if 100000 of 262144 bytes go out, the loop
        // goes round again for the other 162144.
        while (n > 0) {
            const ssize_t w = ::write(fd, bytes, size_t(n));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                writeErrno = errno;
                return false;
            }
            bytes += w;
            n -= w;
            total += w;
        }
        return true;
    }, error);
    // Closing can report a write error that was held back until now. It counts only when the
    // streaming went well, so that an earlier cause is not replaced.
    if (::close(fd) != 0 && status == Status::ok)
        writeErrno = errno, status = Status::failed;
    // Zero means that no system call failed, and what stream() put into `error` stands.
    if (writeErrno != 0)
        setError(error, FileError::fromErrno(writeErrno));
    if (status != Status::ok) {
        ::unlink(QFile::encodeName(destinationPath).constData());
        return status;
    }
    if (written)
        *written = total;
    return Status::ok;
}

// --- Writer -----------------------------------------------------------------

SafeArchiveWriter::SafeArchiveWriter(QString destinationPath, QFileDevice::Permissions permissions)
    : m_destinationPath(std::move(destinationPath)), m_permissions(permissions)
{
}

SafeArchiveWriter::~SafeArchiveWriter() { discard(); }

// The archive goes first and the buffers last, once no source points into them. After a successful
// commit() the handle is null and the path empty, so the destructor's call removes nothing.
void SafeArchiveWriter::discard()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    if (!m_temporaryPath.isEmpty())
        QFile::remove(m_temporaryPath);
    m_buffers.clear();
}

bool SafeArchiveWriter::open(FileError* error)
{
    const QFileInfo destination(m_destinationPath);
    // "board.zip" gets a hidden neighbour named ".board.zip.", a UUID and ".part". Being in the
    // same folder matters: rename() cannot move a file to another file system.
    m_temporaryPath = destination.dir().filePath(
        QLatin1Char('.') + destination.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".part"));
    // Claimed now, so that a folder we may not write to fails here and not
    // after the whole archive was assembled.
    const QByteArray tmp = QFile::encodeName(m_temporaryPath);
    // The archive keeps this file's mode when it is written in place.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, modeOf(m_permissions));
    if (fd < 0) {
        setError(error, FileError::fromErrno(errno));
        // Nothing was created under this name, so discard() must not remove whatever may be there.
        m_temporaryPath.clear();
        return false;
    }
    ::close(fd);
    int code = 0;
    m_zip = zip_open(tmp.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        setError(error, zipError(code));
        discard();
        return false;
    }
    return true;
}

// Also refuses while m_zip is null, so the add methods need a successful open(). A folder's final
// slash is cut off before the split, as it would leave an empty last part: "a/b/" passes as a
// folder, while "a//b" and "a/../b" are refused.
bool SafeArchiveWriter::checkName(const QString& name, bool directory, FileError* error) const
{
    bool ok = m_zip && !name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
              && !name.contains(QChar(0)) && name.endsWith(QLatin1Char('/')) == directory;
    if (ok) {
        const QString inner = directory ? name.chopped(1) : name;
        for (const QString& part : inner.split(QLatin1Char('/')))
            ok = ok && !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
    }
    if (!ok)
        setError(error, FileError{QStringLiteral("zip"), ZIP_ER_INVAL, QStringLiteral("Invalid entry name")});
    return ok;
}

bool SafeArchiveWriter::addDirectory(const QString& name, FileError* error)
{
    if (!checkName(name, true, error))
        return false;
    // The name goes in without its slash, which libzip adds itself.
    const zip_int64_t index = zip_dir_add(m_zip, name.chopped(1).toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        setError(error, zipError(zip_get_error(m_zip)));
        return false;
    }
    // The mode goes where kindOf() looks for it, in the upper 16 bits: 040755 is 0x41ED and is
    // stored as 0x41ED0000.
    zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFDIR | 0755) << 16);
    return true;
}

qint64 SafeArchiveWriter::addSource(const QString& name, zip_source* source, FileError* error)
{
    // The callers pass on the result of zip_source_buffer() or zip_source_file() unchecked; a null
    // is handled here, with the reason kept in m_zip.
    if (!source) {
        setError(error, zipError(zip_get_error(m_zip)));
        return -1;
    }
    const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // libzip takes the source over only when adding succeeds, so on failure it is still ours to
    // free.
    if (index < 0) {
        setError(error, zipError(zip_get_error(m_zip)));
        zip_source_free(source);
        return -1;
    }
    zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | 0644) << 16);
    return index;
}

bool SafeArchiveWriter::addData(const QString& name, const QByteArray& data, FileError* error)
{
    if (!checkName(name, false, error))
        return false;
    // The source copies nothing and, with 0 as its last argument, does not free the bytes either.
    // The entry in m_buffers keeps them alive until commit() or discard() clears the list.
    m_buffers.push_back(data);
    const QByteArray& kept = m_buffers.back();
    return addSource(name, zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0), error) >= 0;
}

bool SafeArchiveWriter::addFile(const QString& name, const QString& sourcePath, FileError* error,
                                Compression compression)
{
    if (!checkName(name, false, error))
        return false;
    const QByteArray path = QFile::encodeName(sourcePath);
    // 0 and -1 take the file from its start to its end.
    const qint64 index = addSource(name, zip_source_file(m_zip, path.constData(), 0, -1), error);
    if (index < 0)
        return false;
    // The suffix is taken from the name in the archive, not from sourcePath.
    if (compression == Compression::none || isCompressedAlready(name))
        zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    return true;
}

// Closes, syncs and renames, in that order; the destination is touched only by the last step.
// After a failure in one of these steps the temporary file is discarded, and the writer needs a
// new open() before it can add entries again.
SafeArchiveWriter::CommitStatus SafeArchiveWriter::commit(FileError* error)
{
    if (!m_zip) {
        setError(error, FileError{QStringLiteral("zip"), ZIP_ER_INVAL, QStringLiteral("The archive is not open")});
        return CommitStatus::writeFailed;
    }
    // The compressing and writing happen here, so an unreadable source file can show up only now.
    // A failed close leaves the archive allocated, which is why discard() still has to free it.
    if (zip_close(m_zip) != 0) {
        setError(error, zipError(zip_get_error(m_zip)));
        discard();
        return CommitStatus::writeFailed;
    }
    // The successful close has freed the archive; a pointer left here would be discarded a second
    // time by the destructor.
    m_zip = nullptr;
    m_buffers.clear();
    const QByteArray tmp = QFile::encodeName(m_temporaryPath);
    // On disk before it takes the destination's place.
    const int fd = ::open(tmp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is read before close(), which could overwrite it.
        setError(error, FileError::fromErrno(errno));
        if (fd >= 0)
            ::close(fd);
        discard();
        return CommitStatus::writeFailed;
    }
    ::close(fd);
    // Reported apart from writeFailed: the archive was complete, but could not take the
    // destination's place.
    if (::rename(tmp.constData(), QFile::encodeName(m_destinationPath).constData()) != 0) {
        setError(error, FileError::fromErrno(errno));
        discard();
        return CommitStatus::moveFailed;
    }
    m_temporaryPath.clear();
    return CommitStatus::ok;
}

} // namespace quorvane

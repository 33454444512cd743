/*
 * Carries out file operations on local paths through system calls, so that a failure reaches the
 * caller as the errno of the call that failed. The methods don't call one another and the copier
 * has no members, so the one shared instance carries nothing from call to call. Those that take a
 * FileError fill it through fail(); removeAll() reports only whether the path is gone.
 */
#include "platform/FileCopier.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// The pointer from native(path).constData() lives only until the end of the full expression, long
// enough for one system call; keep the QByteArray to use it longer.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Returning false lets callers write "call == 0 || fail(error, errno)". `error` may be null.
bool fail(FileError* error, int code)
{
    if (error)
        *error = FileError::fromErrno(code);
    return false;
}

class LocalFileCopier : public FileCopier {
public:
    QList<Entry> list(const QString& folder, FileError* error) const override
    {
        QList<Entry> entries;
        DIR* dir = ::opendir(native(folder).constData());
        // An unreadable folder and an empty one both give an empty list; only the first sets
        // `error`.
        if (!dir) {
            fail(error, errno);
            return entries;
        }
        const int fd = ::dirfd(dir);
        while (const dirent* found = ::readdir(dir)) {
            const QByteArray name(found->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat info;
            Entry entry;
            entry.name = QFile::decodeName(name);
            // Looked up relative to the open folder and without following links, so a link to a
            // folder is listed as a link. An entry that vanished since readdir() is still listed,
            // with the kind and size Entry starts with.
            if (::fstatat(fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.kind = S_ISREG(info.st_mode)   ? Kind::file
                             : S_ISDIR(info.st_mode) ? Kind::folder
                             : S_ISLNK(info.st_mode) ? Kind::link
                                                     : Kind::other;
                if (entry.kind == Kind::file)
                    entry.size = qint64(info.st_size);
            }
            entries.append(entry);
        }
        ::closedir(dir);
        return entries;
    }

    std::optional<qint64> copyFile(const QString& source, const QString& target, const Copied& copied,
                                   FileError* error) override
    {
        const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            fail(error, errno);
            return std::nullopt;
        }
        struct stat info;
        // Only the owner's execute bit is carried over: a source of mode 0755 asks for 0700, one
        // of 0644 for 0600.
        const mode_t execute = ::fstat(in, &info) == 0 ? (info.st_mode & S_IXUSR) : 0;
        // Readable by the user alone, as everything the library keeps.
        const int out = ::open(native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               S_IRUSR | S_IWUSR | execute);
        // O_EXCL makes an existing target fail here with EEXIST, before the unlink() below can
        // reach it: that one removes only a file this call created.
        if (out < 0) {
            // Saved first, as close() may overwrite errno.
            const int code = errno;
            ::close(in);
            fail(error, code);
            return std::nullopt;
        }
        std::vector<char> buffer(std::size_t(1) << 20);
        qint64 total = 0;
        int code = 0;
        for (;;) {
            const ssize_t read = ::read(in, buffer.data(), buffer.size());
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0) {
                code = errno;
                break;
            }
            if (read == 0)
                break;
            // write() may take less than it was given: of 1048576 bytes it may take 600000, and
            // the next round sends the other 448576.
            for (ssize_t done = 0; done < read;) {
                const ssize_t written = ::write(out, buffer.data() + done, std::size_t(read - done));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written < 0) {
                    code = errno;
                    break;
                }
                done += written;
            }
            if (code)
                break;
            total += read;
            // Called after each chunk with the total so far, and not at all for an empty source.
            // Returning false ends the copy as ECANCELED, with the same clean-up as an error.
            if (copied && !copied(total)) {
                code = ECANCELED;
                break;
            }
        }
        ::close(in);
        // A full disk may tell only here.
        if (::close(out) != 0 && !code)
            code = errno;
        if (code) {
            ::unlink(native(target).constData());
            fail(error, code);
            return std::nullopt;
        }
        // An empty source gives 0, which is a success; only none means failure.
        return total;
    }

    bool makeFolder(const QString& path, FileError* error) override
    {
        return ::mkdir(native(path).constData(), S_IRWXU) == 0 || fail(error, errno);
    }

    bool copyLink(const QString& source, const QString& target, FileError* error) override
    {
        std::vector<char> points(4096);
        for (;;) {
            const ssize_t length = ::readlink(native(source).constData(), points.data(), points.size());
            if (length < 0)
                return fail(error, errno);
            // readlink() cuts a long target short without saying so, so a full buffer counts as
            // cut: 4095 bytes are accepted, 4096 are read again into 8192. The link's text is
            // copied unchanged, so a relative one resolves from its new place.
            if (std::size_t(length) < points.size()) {
                const std::string to(points.data(), std::size_t(length));
                return ::symlink(to.c_str(), native(target).constData()) == 0 || fail(error, errno);
            }
            points.resize(points.size() * 2);
        }
    }

    bool renameNoReplace(const QString& from, const QString& to, FileError* error) override
    {
        const QByteArray a = native(from);
        const QByteArray b = native(to);
        // With RENAME_NOREPLACE an existing `to` fails with EEXIST; plain rename() would replace
        // it, so the fallback relies on the name being unused.
        int renamed = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
        // A file system that cannot tell: the name is a fresh one anyway.
        if (renamed != 0 && errno == EINVAL)
            renamed = ::rename(a.constData(), b.constData());
        return renamed == 0 || fail(error, errno);
    }

    bool removeAll(const QString& path) override
    {
        std::error_code ignored;
        fs::remove_all(fs::path(native(path).toStdString()), ignored);
        struct stat info;
        // Success is judged by the result, so a path that never existed gives true. lstat() also
        // sees a link whose target is gone, and an error other than ENOENT gives false.
        return ::lstat(native(path).constData(), &info) != 0 && errno == ENOENT;
    }
};

} // namespace

FileCopier& FileCopier::local()
{
    static LocalFileCopier copier;
    return copier;
}

} // namespace quorvane

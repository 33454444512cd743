/*
 * Fills a new file under a hidden, randomly named part file, hard-links it to its final name and
 * unlinks the part, so the final name never shows half a file. copy() first tries to link the
 * source itself and streams the bytes only when that fails for a reason other than a taken name.
 * Both ways record the destination's folder, and sync() later flushes the file system under each
 * recorded folder.
 */
#include "platform/BatchedFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

namespace {

void setBatchError(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
}

bool writeFully(int fd, const char* bytes, qint64 size, QString* error)
{
    // write() may take fewer bytes than asked: if 4 of 10 go out, the next round sends the other
    // 6. A signal that interrupts it costs only a retry.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setBatchError(error, errno);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace

bool BatchedFileWriter::place(const QString& destination, const std::function<bool(int, QString*)>& fill,
                              QString* error)
{
    const QString folder = QFileInfo(destination).absolutePath();
    // The part file sits in the destination's own folder because a hard link cannot cross file
    // systems.
    const QByteArray part = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part")));
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setBatchError(error, errno);
        return false;
    }
    bool ok = fill(fd, error);
    // A failed close counts as a failed write, but it must not overwrite the reason fill() already
    // gave.
    if (::close(fd) != 0 && ok) {
        setBatchError(error, errno);
        ok = false;
    }
    // A link, unlike a rename, never takes the place of a file already there.
    if (ok && ::link(part.constData(), QFile::encodeName(destination).constData()) != 0) {
        setBatchError(error, errno);
        ok = false;
    }
    ::unlink(part.constData());
    if (ok) {
        m_folders.insert(folder);
        ++m_placed;
    }
    return ok;
}

bool BatchedFileWriter::copy(const QString& source, const QString& destination, QString* error)
{
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0) {
        m_folders.insert(QFileInfo(destination).absolutePath());
        ++m_placed;
        return true;
    }
    // Any other failure, such as a source on another file system, falls through to copying the
    // bytes.
    if (errno == EEXIST) {
        setBatchError(error, errno);
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    return place(destination, [&in](int fd, QString* reason) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) {
                if (reason)
                    *reason = in.errorString();
                return false;
            }
            if (n == 0)
                return true;
            if (!writeFully(fd, buffer.constData(), n, reason))
                return false;
        }
    }, error);
}

bool BatchedFileWriter::write(const QByteArray& data, const QString& destination, QString* error)
{
    return place(destination, [&data](int fd, QString* reason) {
        return writeFully(fd, data.constData(), data.size(), reason);
    }, error);
}

bool BatchedFileWriter::sync(QString* error)
{
    bool ok = true;
    // A folder that fails does not stop the rest from being synced; `error` ends up with the last
    // failure.
    for (const QString& folder : std::as_const(m_folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // syncfs writes out the whole file system the folder lies on: the
        // files' contents and the folder's new names, in one go.
        if (fd < 0 || ::syncfs(fd) != 0) {
            setBatchError(error, errno);
            ok = false;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Only the folders are forgotten here; m_placed keeps counting across syncs.
    m_folders.clear();
    return ok;
}

} // namespace quorvane

#include "platform/AtomicFileWriter.h"
#include "platform/FileModes.h"

#include "platform/FileError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr qint64 chunkBytes = 1 << 20;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The rename is only durable once the folder that holds the new name is on
// disk too. A failure here costs durability after a power cut, not the
// data, so it is not reported.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

constexpr qsizetype randomLetters = 6;

// The file a write to `path` replaces: a link is followed to the file it
// names, as far as links go, so that a settings file kept elsewhere and
// linked in stays where the user put it.
QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

bool isLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString randomLettersText()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (qsizetype i = 0; i < randomLetters; ++i)
        text.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]));
    return text;
}

QString errnoText(int code) { return FileError::fromErrno(code).message; }

// The temporary file of one write: nameless while written where the file
// system allows, named beside the target only for the rename. Whatever
// has not been renamed into place goes when it does.
class TemporaryTwin {
public:
    TemporaryTwin(const QString& target, mode_t mode) : m_target(target)
    {
        const QFileInfo info(target);
        const QByteArray folder = QFile::encodeName(info.absolutePath());
        m_prefix = info.absolutePath() + QLatin1Char('/') + AtomicFileWriter::temporaryTwinPrefix(info.fileName());
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd < 0) {
            // A file system without nameless files: named from the start.
            QByteArray pattern = QFile::encodeName(m_prefix) + QByteArray(randomLetters, 'X');
            m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (m_fd >= 0)
                m_name = pattern;
        }
        if (m_fd < 0) {
            m_errno = errno;
            return;
        }
        // Exactly these bits, whatever the umask, before the first byte.
        if (::fchmod(m_fd, mode) != 0) {
            fail();
            ::close(std::exchange(m_fd, -1));
        }
    }
    ~TemporaryTwin()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TemporaryTwin(const TemporaryTwin&) = delete;
    TemporaryTwin& operator=(const TemporaryTwin&) = delete;

    int fd() const { return m_fd; }
    QString error() const { return errnoText(m_errno); }

    // On disk, named, and renamed over the target.
    bool commit()
    {
        if (::fdatasync(m_fd) != 0)
            return fail();
        if (m_name.isEmpty() && !giveName())
            return false;
        if (::close(std::exchange(m_fd, -1)) != 0)
            return fail();
        if (::rename(m_name.constData(), QFile::encodeName(m_target).constData()) != 0)
            return fail();
        m_name.clear();
        return true;
    }

private:
    bool fail()
    {
        m_errno = errno;
        return false;
    }
    bool giveName()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = QFile::encodeName(m_prefix + randomLettersText());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return fail();
        }
        return fail();
    }

    QString m_target;
    QString m_prefix;
    QByteArray m_name; // empty while the file has none
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace

QString AtomicFileWriter::temporaryTwinPrefix(const QString& targetName)
{
    return QLatin1Char('.') + targetName + QStringLiteral(".quorvane-save-");
}

bool AtomicFileWriter::isTemporaryTwinName(const QString& name, const QString& targetName)
{
    const QString prefix = temporaryTwinPrefix(targetName);
    if (name.size() != prefix.size() + randomLetters || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!isLetterOrDigit(name.at(i).unicode()))
            return false;
    return true;
}

QStringList AtomicFileWriter::removeLeftovers(const QString& path)
{
    const QFileInfo target(resolvedTarget(path));
    const QString targetName = target.fileName();
    if (targetName.isEmpty())
        return {};
    QStringList removed;
    const QFileInfoList entries = target.dir().entryInfoList({temporaryTwinPrefix(targetName) + QLatin1Char('*')},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link is never ours to follow or remove.
        if (entry.isSymLink() || !entry.isFile() || !isTemporaryTwinName(entry.fileName(), targetName))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed.append(entry.fileName());
    }
    return removed;
}

bool AtomicFileWriter::writeAll(QIODevice& device, const QByteArray& data, QString* error)
{
    const char* bytes = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        // A short write is followed by another for the rest: if the disk is
        // full, that one fails and says so.
        const qint64 written = device.write(bytes, std::min(left, chunkBytes));
        if (written <= 0) {
            const QString reason = device.errorString();
            setError(error, reason.isEmpty() || reason == QLatin1String("Unknown error")
                                ? QStringLiteral("only %1 of %2 bytes could be written")
                                      .arg(data.size() - left)
                                      .arg(data.size())
                                : reason);
            return false;
        }
        bytes += written;
        left -= written;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError) {
            setError(error, file->errorString());
            return false;
        }
    }
    return true;
}

bool AtomicFileWriter::write(const QString& path, const QByteArray& data, QString* error,
                             QFileDevice::Permissions permissions)
{
    const auto produce = [&data](QIODevice& out, QString* reason) {
        if (!writeAll(out, data, reason))
            return false;
        // What is in the temporary file is what counts, whatever the writes said.
        if (out.size() != data.size()) {
            setError(reason, QStringLiteral("only %1 of %2 bytes reached the disk").arg(out.size()).arg(data.size()));
            return false;
        }
        return true;
    };
    return writeStreamed(path, produce, error, permissions);
}

bool AtomicFileWriter::writeStreamed(const QString& path,
                                     const std::function<bool(QIODevice& out, QString* error)>& produce,
                                     QString* error, QFileDevice::Permissions permissions)
{
    const QString target = resolvedTarget(path);
    const QFileInfo existing(target);
    if (existing.isDir()) {
        setError(error, QStringLiteral("%1 is a folder").arg(existing.fileName()));
        return false;
    }
    // A file the user made read-only is not replaced behind their back.
    if (existing.exists() && !existing.isWritable()) {
        setError(error, QStringLiteral("%1 is not writable").arg(existing.fileName()));
        return false;
    }
    TemporaryTwin twin(target, modeOf(permissions));
    if (twin.fd() < 0) {
        setError(error, twin.error());
        return false;
    }
    QString reason;
    {
        QFile file;
        // Unbuffered: a write the disk refuses fails at once and says so.
        if (!file.open(twin.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
            setError(error, file.errorString());
            return false;
        }
        if (!produce(file, &reason) || !file.flush() || file.error() != QFileDevice::NoError) {
            setError(error, !reason.isEmpty() ? reason : file.errorString());
            return false;
        }
    }
    if (!twin.commit()) {
        setError(error, twin.error());
        return false;
    }
    syncFolderOf(target);
    return true;
}

} // namespace quorvane

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <fcntl.h>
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

// The name QSaveFile gives its temporary file: the target's name, a dot
// and six random letters.
bool isTemporaryTwinName(const QString& name, const QString& targetName)
{
    constexpr qsizetype randomLetters = 6;
    if (name.size() != targetName.size() + 1 + randomLetters || !name.startsWith(targetName)
        || name.at(targetName.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = targetName.size() + 1; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

} // namespace

int AtomicFileWriter::removeLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QString targetName = target.fileName();
    if (targetName.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList entries =
        target.dir().entryInfoList({targetName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link is never ours to follow or remove.
        if (entry.isSymLink() || !entry.isFile() || !isTemporaryTwinName(entry.fileName(), targetName))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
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
    QSaveFile file(path);
    // Unbuffered: a write the disk refuses fails here and marks the file as
    // failed, instead of surfacing, unseen, in the flush inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, file.errorString());
        return false;
    }
    // Set on the temporary file before any byte reaches it, so that the
    // contents are never readable by others, not even for a moment.
    if (!file.setPermissions(permissions)) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    QString reason;
    if (!produce(file, &reason) || !file.flush() || file.error() != QFileDevice::NoError) {
        setError(error, !reason.isEmpty() ? reason : file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    syncFolderOf(path);
    return true;
}

} // namespace quorvane

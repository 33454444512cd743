/*
 * Cleans up a backup's working files and copies streams in bounded chunks: a work path removes
 * what it names when it leaves scope, and the copy reuses one buffer, so its memory use doesn't
 * grow with the file.
 */
#include "settings/backup/BackupWorkFiles.h"

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace quorvane {

namespace {

constexpr qint64 copyChunk = 1 << 20;

} // namespace

BackupWorkPath::~BackupWorkPath()
{
    if (m_kept || m_path.isEmpty())
        return;
    if (QDir(m_path).exists())
        QDir(m_path).removeRecursively();
    else
        QFile::remove(m_path);
}

QString BackupWorkPath::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

bool copyInChunks(QIODevice& in, QIODevice& out, qint64 size, const std::function<void(qint64)>& progress,
                  const std::function<bool()>& stopped, QString* error)
{
    QByteArray buffer(copyChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (size < 0 || done < size) {
        if (stopped && stopped())
            return false;
        const qint64 n = in.read(buffer.data(), size < 0 ? copyChunk : std::min(copyChunk, size - done));
        // With a known size, 0 bytes before the end is an error; with a negative size it is the
        // normal end, handled below.
        if (n < 0 || (n == 0 && size >= 0)) {
            if (error)
                *error = n < 0 ? in.errorString() : QStringLiteral("the file ended early");
            return false;
        }
        if (n == 0)
            return true;
        // fromRawData doesn't copy, so the bytes have to be written before the next read refills
        // the buffer.
        if (!AtomicFileWriter::writeAll(out, QByteArray::fromRawData(buffer.constData(), n), error))
            return false;
        done += n;
        progress(done);
    }
    return true;
}

} // namespace quorvane

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr mode_t privateMode = S_IRWXU;

// Whether `native` is a folder (not a link to one); its group and other
// bits are taken away when it is ours.
bool narrowOne(const QByteArray& native)
{
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    if (info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), info.st_mode & S_IRWXU);
    return S_ISDIR(info.st_mode);
}

} // namespace

bool PrivateFolder::ensure(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Walk down from the root, creating what is missing with the private
    // mode right away, so that no folder is ever open to others.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), privateMode) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray native = QFile::encodeName(clean);
    struct stat info;
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Only what others may do is taken away; the owner's own bits stay.
    if (info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), info.st_mode & S_IRWXU);
    return true;
}

void PrivateFolder::narrow(const QString& path)
{
    if (!narrowOne(QFile::encodeName(path)))
        return;
    // Folders are entered once narrowed; links are neither followed nor changed.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        narrowOne(QFile::encodeName(it.next()));
}

} // namespace quorvane

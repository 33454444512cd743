/*
 * Writes copies of items and makes preview folders inside one private folder, and clears them out
 * again. Each maker makes sure of the folder before creating anything, names its entry with a
 * fixed prefix and a UUID, and hands back the path or nothing. The sweep matches the same
 * prefixes, so a new kind of file needs its prefix in that list too.
 */
#include "picker/preview/ToolTempFiles.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFileWriter.h"
#include "platform/PrivateFolder.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

const QString kImagePrefix = QStringLiteral("Quorvane_open_");
const QString kTextPrefix = QStringLiteral("Quorvane_share_");
const QString kPreviewPrefix = QStringLiteral("QuorvanePreview-");

} // namespace

ToolTempFiles::ToolTempFiles(QString dir) : m_dir(std::move(dir)) {}

// The default is looked up at each call, not fixed at construction.
QString ToolTempFiles::dir() const { return m_dir.isEmpty() ? AppPaths::current().tempDir() : m_dir; }

QString ToolTempFiles::imageCopyName(const QUuid& itemId) { return kImagePrefix + uuidText(itemId) + QStringLiteral(".png"); }

QString ToolTempFiles::textCopyName(const QUuid& itemId) { return kTextPrefix + uuidText(itemId) + QStringLiteral(".txt"); }

std::optional<QString> ToolTempFiles::write(const QString& name, const QByteArray& data, const QString& logContext) const
{
    const QString folder = dir();
    if (!PrivateFolder::ensure(folder)) {
        DiagnosticLogger::shared().logError(logContext, QStringLiteral("temporary folder unavailable"));
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(name);
    QString error;
    if (!AtomicFileWriter::write(path, data, &error)) {
        DiagnosticLogger::shared().logError(logContext, error);
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ToolTempFiles::writeImageCopy(const ClipboardItem& item) const
{
    const QString context = QStringLiteral("Temporary picture copy failed");
    if (item.image.isNull())
        return std::nullopt;
    const QByteArray png = item.image.pngData();
    if (png.isEmpty()) {
        DiagnosticLogger::shared().logError(context, QStringLiteral("no PNG form"));
        return std::nullopt;
    }
    return write(imageCopyName(item.id), png, context);
}

std::optional<QString> ToolTempFiles::writeTextCopy(const ClipboardItem& item) const
{
    return write(textCopyName(item.id), item.content.toString().toUtf8(), QStringLiteral("Temporary text copy failed"));
}

std::optional<QString> ToolTempFiles::makePreviewFolder() const
{
    const QString folder = dir();
    // A fresh UUID per call keeps two previews of one item apart.
    const QString path = QDir(folder).filePath(kPreviewPrefix + uuidText(QUuid::createUuid()));
    // The parent folder has to come first; when either step fails, whatever was made at the path
    // is removed before giving up.
    if (!PrivateFolder::ensure(folder) || !PrivateFolder::ensure(path)) {
        QDir(path).removeRecursively();
        return std::nullopt;
    }
    return path;
}

void ToolTempFiles::sweep(const QString& dir)
{
    // The name filters hold for folders as well; QDir::System also brings in links whose target is
    // gone.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        {kImagePrefix + QLatin1Char('*'), kTextPrefix + QLatin1Char('*'), kPreviewPrefix + QLatin1Char('*')},
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so a link to a folder is told apart here: the link itself is
        // removed and its target's contents stay.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace quorvane

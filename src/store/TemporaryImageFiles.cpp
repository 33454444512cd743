/*
 * Turns a clipboard item's picture into a PNG file and hands back its local URL, and clears such
 * files out again. Writing goes through encoding, folder and file in that order; a failure at any
 * of these is logged and ends the call without a URL. File names and sweep patterns are built from
 * the same prefixes and suffix, which is how a sweep finds what was written earlier.
 */
#include "store/TemporaryImageFiles.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PrivateFolder.h"

#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

const QString kSuffix = QStringLiteral(".png");

// Shared by fileName() and sweep(): after a change here, files already written under the old
// prefix are no longer swept.
QString prefixOf(TemporaryImageFiles::Purpose purpose)
{
    return purpose == TemporaryImageFiles::Purpose::drag ? QStringLiteral("Quorvane_drag_")
                                                         : QStringLiteral("Quorvane_paste_");
}

QString logContext(TemporaryImageFiles::Purpose purpose)
{
    return purpose == TemporaryImageFiles::Purpose::drag ? QStringLiteral("drag_temp_png")
                                                         : QStringLiteral("paste_temp_png");
}

} // namespace

TemporaryImageFiles::TemporaryImageFiles(QString dir, Purpose purpose)
    : m_dir(std::move(dir))
    , m_purpose(purpose)
{
}

QString TemporaryImageFiles::fileName(const QUuid& id, Purpose purpose)
{
    return prefixOf(purpose) + uuidText(id) + kSuffix;
}

std::optional<QUrl> TemporaryImageFiles::write(const ClipboardItem& item) const
{
    // Having no picture is not logged, unlike the failures below.
    if (item.image.isNull())
        return std::nullopt;
    const QByteArray png = item.image.pngData();
    if (png.isEmpty()) {
        DiagnosticLogger::shared().logError(logContext(m_purpose), QStringLiteral("no PNG form"));
        return std::nullopt;
    }
    if (!PrivateFolder::ensure(m_dir)) {
        DiagnosticLogger::shared().logError(logContext(m_purpose), QStringLiteral("temporary folder unavailable"));
        return std::nullopt;
    }
    const QString path = QDir(m_dir).filePath(fileName(item.id, m_purpose));
    QString error;
    if (!AtomicFileWriter::write(path, png, &error)) {
        DiagnosticLogger::shared().logError(logContext(m_purpose), error);
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

void TemporaryImageFiles::sweep(const QString& dir)
{
    QStringList patterns;
    // Gives "Quorvane_paste_*.png" and "Quorvane_drag_*.png", so files with other names in the
    // folder stay.
    for (const Purpose purpose : {Purpose::paste, Purpose::drag})
        patterns.append(prefixOf(purpose) + QLatin1Char('*') + kSuffix);
    // A listing leaves out hidden and system entries unless they are asked for.
    const QFileInfoList entries = QDir(dir).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.absoluteFilePath());
}

} // namespace quorvane

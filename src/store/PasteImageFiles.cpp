/*
 * Turns an item's picture into a PNG file and hands back its local URL, giving up with
 * std::nullopt at the first step that fails. The item's id names the file, so writing the same
 * item again goes to the same path. sweep() finds the files by the prefix and suffix that
 * fileName() puts round the id.
 */
#include "store/PasteImageFiles.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PrivateFolder.h"

#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

const QString kPrefix = QStringLiteral("Quorvane_paste_");
const QString kSuffix = QStringLiteral(".png");

} // namespace

PasteImageFiles::PasteImageFiles(QString dir) : m_dir(std::move(dir)) {}

QString PasteImageFiles::fileName(const QUuid& id) { return kPrefix + uuidText(id) + kSuffix; }

std::optional<QUrl> PasteImageFiles::write(const ClipboardItem& item) const
{
    if (item.image.isNull())
        return std::nullopt;
    // An item without a picture has left silently above; from here on each failure is logged under
    // the same key.
    const QByteArray png = item.image.pngData();
    if (png.isEmpty()) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"), QStringLiteral("no PNG form"));
        return std::nullopt;
    }
    if (!PrivateFolder::ensure(m_dir)) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"),
                                            QStringLiteral("temporary folder unavailable"));
        return std::nullopt;
    }
    const QString path = QDir(m_dir).filePath(fileName(item.id));
    QString error;
    if (!AtomicFileWriter::write(path, png, &error)) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"), error);
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

void PasteImageFiles::sweep(const QString& dir)
{
    // Without the extra flags QDir would pass over hidden and special entries that match the
    // pattern.
    const QFileInfoList entries = QDir(dir).entryInfoList({kPrefix + QLatin1Char('*') + kSuffix},
                                                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.absoluteFilePath());
}

} // namespace quorvane

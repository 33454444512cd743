#include "store/PasteImageFiles.h"

#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvane {

namespace {

const QString kPrefix = QStringLiteral("Quorvane_paste_");
const QString kSuffix = QStringLiteral(".png");

bool ensurePrivateDir(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

PasteImageFiles::PasteImageFiles(QString dir) : m_dir(std::move(dir)) {}

QString PasteImageFiles::fileName(const QUuid& id) { return kPrefix + uuidText(id) + kSuffix; }

std::optional<QUrl> PasteImageFiles::write(const ClipboardItem& item) const
{
    if (item.image.isNull())
        return std::nullopt;
    const QByteArray png = item.image.pngData();
    if (png.isEmpty()) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"), QStringLiteral("no PNG form"));
        return std::nullopt;
    }
    if (!ensurePrivateDir(m_dir)) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"),
                                            QStringLiteral("temporary folder unavailable"));
        return std::nullopt;
    }
    const QString path = QDir(m_dir).filePath(fileName(item.id));
    QSaveFile file(path);
    // Set on the open file before any byte is written, so the picture is
    // never readable by others, not even for a moment.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(png) == png.size() && file.commit();
    if (!written) {
        DiagnosticLogger::shared().logError(QStringLiteral("paste_temp_png"), file.errorString());
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

void PasteImageFiles::sweep(const QString& dir)
{
    const QFileInfoList entries = QDir(dir).entryInfoList({kPrefix + QLatin1Char('*') + kSuffix},
                                                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.absoluteFilePath());
}

} // namespace quorvane

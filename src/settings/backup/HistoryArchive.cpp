#include "settings/backup/HistoryArchive.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

void HistoryArchive::sweepStaleTempArtifacts(const QString& tempDir)
{
    QDir dir(tempDir);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("qvhistory-export-*"), QStringLiteral("qvhistory-import-*")},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace quorvane

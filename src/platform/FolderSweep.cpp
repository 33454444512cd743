/*
 * Empties a folder of the entries its caller does not want kept; a missing folder counts as
 * nothing removed.
 */
#include "platform/FolderSweep.h"

#include <QDir>
#include <QFile>

namespace quorvane {

int sweepFolder(const QString& folder, const std::function<bool(const QFileInfo& entry)>& keep)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (keep(entry))
            continue;
        // isDir() follows links, so a link to a folder is sorted out first and removed as a file,
        // leaving its target alone.
        const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                               : QFile::remove(entry.filePath());
        if (gone)
            ++removed;
    }
    return removed;
}

} // namespace quorvane

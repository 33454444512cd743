#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorvane {

// The history on disk: "history.json" (an array of item records, newest
// first) and "images/" with one PNG per image item, named by its id, in
// the history folder <support>/ClipboardHistory.
class HistoryFile {
public:
    explicit HistoryFile(const QString& historyDir);

    QString historyDir() const;   // created on each call when missing
    QString imagesDir() const;    // created on each call when missing
    QString historyPath() const;

    struct LoadResult {
        QList<ClipboardItem> items;  // rebuilt items, in file order
        int droppedRecords = 0;      // records that did not decode or rebuild
        bool fileMovedAside = false; // the file was not a JSON array at all
        // False when the orphaned-image clean-up must be skipped this run
        // (the file could not be parsed, so its images may still be wanted).
        bool cleanupAllowed = true;
    };
    LoadResult load() const;

    // Writes every item and the images not yet on disk, then removes image
    // files no record names (unless a damaged file was set aside this run).
    void save(const QList<ClipboardItem>& items);

    void setCleanupAllowed(bool allowed) { m_cleanupAllowed = allowed; }

private:
    QString m_dir;
    bool m_cleanupAllowed = true;
};

} // namespace quorvane

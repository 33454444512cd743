#pragma once

#include "platform/Clock.h"
#include "store/ClipboardItem.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorvane {

// The history on disk: "history.json" (an array of item records, newest
// first) and "images/" with one PNG per image item, named by its id, in
// the history folder <support>/ClipboardHistory.
//
// One damaged record costs that record only. A file that is not a JSON
// array at all is set aside as "history.json.unreadable-<time>" rather than
// overwritten by the next save, and the image files are then left alone for
// the rest of the run, since the set-aside records may still name them.
class HistoryFile {
public:
    explicit HistoryFile(const QString& historyDir, const Clock& clock = Clock::system());

    QString historyDir() const;   // created on each call when missing
    QString imagesDir() const;    // created on each call when missing
    QString historyPath() const;

    struct LoadResult {
        QList<ClipboardItem> items;  // rebuilt items, in file order
        int droppedRecords = 0;      // records that did not decode or rebuild
        bool fileMovedAside = false; // the file was not a JSON array at all
        QString movedAsidePath;      // where it went, when it could be moved
        // False when the orphaned-image clean-up must be skipped this run
        // (the file could not be parsed, so its images may still be wanted).
        bool cleanupAllowed = true;
    };
    // Reads the file; a missing file gives an empty result. Remembers for
    // later saves whether clean-up is allowed.
    LoadResult load();

    struct SaveResult {
        bool historyWritten = false;
        int imagesWritten = 0;
        int imageWriteFailures = 0;  // those items are saved without an image name
        int orphansRemoved = 0;
        bool cleanupRan = false;
    };
    // Writes every item and the images not yet on disk, then removes image
    // files no record names (unless a damaged file was set aside this run).
    // Each image written is adopted by the item's handle, so its bytes leave
    // memory.
    SaveResult save(const QList<ClipboardItem>& items);

    bool cleanupAllowed() const { return m_cleanupAllowed; }
    void setCleanupAllowed(bool allowed) { m_cleanupAllowed = allowed; }

    static QString imageFileNameFor(const ClipboardItem& item); // "<UUID>.png"

    struct WipeResult {
        bool ok = false;  // the folder exists again and is empty
        QString error;    // what stayed, when not
    };
    // Deletes the history folder with everything in it and makes it again,
    // empty.
    WipeResult wipe() const;

private:
    QString moveAside();
    int removeOrphans(const QSet<QString>& validNames) const;

    QString m_dir;
    const Clock& m_clock;
    bool m_cleanupAllowed = true;
};

} // namespace quorvane

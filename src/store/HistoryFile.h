#pragma once

#include "platform/Clock.h"
#include "store/ClipboardItem.h"
#include "store/HistoryTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <optional>

namespace quorvane {

// The history on disk: "history.json" (an array of item records, newest
// first), "images/" with one PNG per image item, named by its id, and
// its list thumbnail beside it ("<id>.thumb.png"), and "texts/" with the
// long texts (HistoryTexts), in the history folder
// <support>/ClipboardHistory. Folders are private (0700), files 0600.
//
// Nothing the user copied is lost to a damaged file or a passing error:
// - A file that is not a JSON array is set aside as
//   "history.json.unreadable-<time>" rather than overwritten.
// - Records that do not decode are dropped from the list, but the file as
//   it was is copied aside the same way before a save writes without them.
// - Pictures named by a set-aside copy are never swept as orphans.
// - Only a picture file that does not exist counts as gone; one that
//   cannot be read for now keeps its record, and no picture is swept while
//   any could not be read.
// - A record whose picture is gone is dropped, at load as at save, and
//   the log counts it; the rest is read or written all the same.
// - Writes are whole or not at all; a failed one says why.
// - A long text is written once, to a file of its own, which the records
//   written after it name; the record joins the file once its text is on
//   disk, and until then the history file holds the item as it last did
//   (or not at all, when it never did). A text file goes only once a
//   history file that does not name it was written.
//
// The load reads the records only; the pictures and their thumbnails are
// looked at afterwards (checkImages). Every call may run on a worker
// thread, one call at a time.
class HistoryFile {
public:
    explicit HistoryFile(const QString& historyDir, const Clock& clock = Clock::system());

    QString historyDir() const;       // created on each call when missing
    QString imagesDir() const;        // created on each call when missing
    QString clearedImagesDir() const; // pictures of items a clear holds for undo
    QString textsDir() const;
    QString historyPath() const;

    struct LoadResult {
        QList<ClipboardItem> items;  // rebuilt items, in file order
        int droppedRecords = 0;      // records that did not decode, or whose picture or file is gone
        int undecodableRecords = 0;  // of those, the ones that did not decode
        bool fileMovedAside = false; // the file was not a JSON array at all
        QString movedAsidePath;      // where it went, when it could be moved
        bool stopped = false;        // given up on request: no items, and nothing known of the file
    };
    // Reads the file; a missing file gives an empty result. Narrows the
    // folders to the user. The memory the reading used and freed is handed
    // back to the system before it returns. Once `stop` is set the reading
    // ends at the next record: a program quitting does not wait for a long
    // history it will never show.
    LoadResult load(const std::atomic<bool>* stop = nullptr);

    struct SaveResult {
        bool historyWritten = false;
        QString error;               // why the history or a picture was not written
        int imagesWritten = 0;
        int imageWriteFailures = 0;  // those items are saved without an image name
        // Pictures whose file went while their items were in memory, which
        // held nothing else to write them from: their records are dropped.
        QList<QUuid> picturesGone;
        int orphansRemoved = 0;
        bool cleanupRan = false;
        QString keptCopyPath;        // the old file, copied aside before this save dropped records
        // Items left out, or written as the file last held them, because
        // their long texts are still being written.
        int textsWriting = 0;
    };
    // Writes every item and the pictures not yet on disk, then removes the
    // files in images/ that no record (and no set-aside copy) names. Each
    // picture written is adopted by the item's handle, so its bytes leave
    // memory. An item whose picture file is gone is left out.
    SaveResult save(const QList<ClipboardItem>& items);

    // `written` runs (on a thread of the texts' own) each time a long text
    // was written, or failed to be: a save then writes it into the history.
    void setTextsWrittenHandler(std::function<void()> written);
    bool isWritingTexts() const;
    void waitForTexts();

    enum class ImageState {
        Whole,      // the header reads and the file is complete
        Gone,       // the file does not exist
        Damaged,    // it exists but is no picture, or is cut short
        Unreadable, // it cannot be read for now (permissions, I/O error)
    };
    struct ImageCheck {
        QUuid id;
        ImageState state = ImageState::Whole;
        QImage thumbnail; // the list thumbnail of a whole picture, read or newly made
    };
    // Looks at the pictures of the loaded items without decoding them (the
    // header, the size, a PNG's end), reads their stored thumbnails (making
    // and storing those an older history lacks) and narrows the files to
    // the user.
    QList<ImageCheck> checkImages(const QList<ClipboardItem>& items);

    // While a clear can be undone, the cleared items' pictures wait in
    // clearedImagesDir(), out of the orphan sweep's way; the handles follow
    // the files. An undo puts them back; the end of the undo window
    // removes them.
    void setAsideImages(const QList<ClipboardItem>& items) const;
    void restoreImages(const QList<ClipboardItem>& items) const;
    void removeSetAsideImages(const QList<ClipboardItem>& items) const;

    // An import's pictures become the history's own. Each one the picture
    // folder lacks is put there, linked or copied from where its handle
    // reads it, and one sync for them all makes them durable before the
    // handles switch to them (and before any save names them); one that
    // cannot be put there is read into memory, for the next save to write.
    // A picture already in the folder is kept as it is. With `toDisk`
    // false nothing reaches the disk: they are all read into memory.
    void adoptPictures(const QList<ClipboardItem>& items, bool toDisk);

    // The orphan sweep may run (nothing blocks it this run).
    bool cleanupAllowed() const;

    static QString imageFileNameFor(const ClipboardItem& item);           // "<UUID>.png"
    static QString thumbnailFileNameFor(const QString& imageFileName);    // "<UUID>.thumb.png"

    struct WipeResult {
        bool ok = false;  // the folder exists again and is empty
        QString error;    // what stayed, when not
    };
    // Deletes the history folder with everything in it and makes it again,
    // empty. The pictures of `stillShown` are read back into memory first,
    // so the items in memory keep them.
    WipeResult wipe(const QList<ClipboardItem>& stillShown = {});

private:
    LoadResult readHistory(const std::atomic<bool>* stop);
    QString setAsideName() const;
    QString moveAside();
    bool keepCopyOfFile(QString* copyPath, QString* error);
    void scanSetAsideCopies();
    void recheckUnreadable();
    int removeOrphans(const QSet<QString>& validNames);
    bool isNamedBySetAsideCopy(const QFileInfo& entry);
    void logPicturesGone(const QList<QUuid>& gone, qsizetype kept);

    QString m_dir;
    const Clock& m_clock;
    // The damaged file could not be set aside: it must not be overwritten.
    bool m_historyWriteBlocked = false;
    // Records were dropped as undecodable: the file is copied aside before
    // the first save that would lose them.
    bool m_copyBeforeSave = false;
    // Pictures that exist but could not be read; the sweep waits for them.
    QSet<QString> m_unreadableImages;
    // What the set-aside copies beside the history may still name.
    bool m_setAsideScanned = false;
    QSet<QString> m_setAsideNames;
    QDateTime m_setAsideCutOff; // a damaged copy may name any picture not newer than this
    // Items already counted as dropped for a gone picture: a save queued
    // before the list lost them drops them again, but logs them once.
    QSet<QUuid> m_picturesGone;
    HistoryTexts m_texts;
    // How the history file on disk holds its long texts, by item: the file
    // that holds one, or none when it holds the text itself.
    QHash<QUuid, std::optional<QString>> m_longTextsOnDisk;
};

} // namespace quorvane

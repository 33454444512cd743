#pragma once

#include "boards/Board.h"
#include "boards/BoardAssetCopier.h"
#include "boards/BoardLibraryReader.h"
#include "boards/BoardListWriter.h"
#include "platform/FileError.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class BoardSession;
class Clock;

// The board library: the saved boards in the order the user sees them,
// kept in <support>/Boards as "boards.json" beside "assets/<BOARD-UUID>/",
// one folder of asset files per board. Every change of the list is
// followed by persist(), which hands a copy to the writer thread.
//
// Runs on the main thread; only the reader and writer threads touch the
// disk for the list, and the writer works on its own copy. The list is read
// on the reader's thread from the start: whatever asks for it first waits
// for the rest of the reading (see loadWaits()), and loaded() tells when it
// is in.
class BoardStore : public QObject {
    Q_OBJECT
public:
    // Starts reading the library found in baseDirectory (created when
    // missing).
    explicit BoardStore(const QString& baseDirectory, const Clock* clock = nullptr, QObject* parent = nullptr);
    // Waits for the last save.
    ~BoardStore() override;

    // The process-wide library: create() makes it where the program keeps
    // its boards; shared() only returns what was made.
    static BoardStore& shared();
    static bool exists();
    static BoardStore& create(const QString& baseDirectory);
    static void destroyShared();

    const QList<Board>& boards() const;
    // Replaces the list (the caller persists).
    void setBoards(const QList<Board>& boards);
    std::optional<Board> board(const QUuid& id) const;

    QString baseDirectory() const { return m_baseDirectory; }
    const Clock& clock() const { return *m_clock; }
    QString filePath() const;
    QString assetsBaseDirectory() const;
    QString assetDirectoryPath(const QUuid& boardId) const;
    // Where the board's asset of that name lives. None, and logged, when
    // the name is not a single safe path component: such an asset counts
    // as missing wherever it is used (`use` names the use in the log).
    std::optional<QString> assetFilePath(const QUuid& boardId, const QString& filename, const QString& use) const;

    // Where this run's load set an unreadable library file aside, if it did.
    std::optional<QString> keptAsidePath() const;

    // The list is read (or was waited for).
    bool isLoaded() const { return m_loaded; }
    // How often the GUI thread has had to wait for the reading so far.
    int loadWaits() const { return m_loadWaits; }
    // What the saves so far did with the boards: those that changed are
    // encoded, the others copied from the file as they were.
    BoardLibraryFile::WriteCount written() const { return m_writer.written(); }

    // Saves the whole list on the writer thread.
    void persist();
    // Blocks until the last save is on disk.
    void drain();
    // The program ends: a reading still under way stops (nothing can have
    // changed the list before it was in). The file is never written after.
    void stopReading();

    // --- Asset files -------------------------------------------------------

    struct SavedAsset {
        QString filename;
        qint64 size = 0;
    };
    // New bytes as "<UUID>.<extension>" in the board's folder.
    std::optional<SavedAsset> saveAssetData(const QUuid& boardId, const QByteArray& data, const QString& fileExtension,
                                            FileError* error = nullptr);
    // Copies of files (or folders), each as "<UUID>[.<its extension>]",
    // made off the GUI thread unless small (see BoardAssetCopier): `done`
    // hears, for each source in order, the asset saved or why not. `name`
    // is what the progress calls the work.
    struct AssetOutcome {
        std::optional<SavedAsset> saved;
        FileError error;
    };
    void saveAssets(const QUuid& boardId, const QStringList& sourcePaths, const QString& name,
                    std::function<void(const QList<AssetOutcome>&)> done);
    // The copies of large files under way, and their progress.
    BoardAssetCopier& copier() { return m_copier; }
    // These never fail: what cannot be removed stays.
    void deleteAsset(const QUuid& boardId, const QString& filename);
    void deleteAssetDirectory(const QUuid& boardId);
    // Copies a board's whole asset folder to another board's, off the GUI
    // thread unless small; `done` hears true when there was nothing to
    // copy or the copy succeeded, else why not.
    void copyAssetDirectory(const QUuid& fromBoardId, const QUuid& toBoardId, const QString& name,
                            std::function<void(bool copied, const QString& error)> done);
    // Gives a board's asset folder to another board, which is about to
    // take the first one's place: renamed, so nothing is copied. True when
    // there was nothing to move or it moved, else `error` says why.
    bool moveAssetDirectory(const QUuid& fromBoardId, const QUuid& toBoardId, QString* error = nullptr);
    // Removes the files of a stored board's folder that none of its items
    // names.
    void pruneOrphanAssets(const QUuid& boardId);
    // Stamps a stored board as used now.
    void touchUsed(const QUuid& id);
    // Start-up: removes the asset folders that belong to no stored board
    // (nor to `keep`, the open session's, nor to a board named in a library
    // file set aside as unreadable) and returns how many went. Kept whole
    // when the library file could not be read this run.
    int sweepOrphanAssetFolders(const QSet<QUuid>& keep);
    // The same, as soon as the list is in and before anything else uses
    // it, keeping the folders `keep` names then.
    void sweepOrphanAssetFoldersOnceLoaded(std::function<QSet<QUuid>()> keep);

    // --- Operations on the list -------------------------------------------

    // False, and nothing changes, for a blank name or an unknown board.
    bool rename(const QUuid& id, const QString& name);
    // A copy at the top, named "<name> copy", "<name> copy 2", ..., once
    // its files are copied (at once unless they are large): `done` hears
    // it, or none for an unknown board.
    void duplicate(const QUuid& id, std::function<void(const std::optional<Board>&)> done = {});
    // Writes a name (trimmed, not empty) and items into a stored board.
    std::optional<Board> update(const QUuid& id, const QString& name, const QList<BoardItem>& items);
    // Moves a board to the place of another; pinned and unpinned boards
    // never trade places.
    void reorderBoard(const QUuid& sourceId, const QUuid& targetId);
    void togglePinned(const QUuid& id);
    void setAccentColor(const QUuid& id, const std::optional<BoardAccentColor>& color);
    // Removes the board and its asset folder. When the board is open in
    // the session, the session is detached first and keeps its items as a
    // new board that a save stores anew.
    void deleteBoard(const QUuid& id);

    // A new board at the top of the list, saved and logged.
    void addNewBoard(const Board& board);
    // `base`, or "base (2)", "base (3)" ... when a board has it already.
    QString uniqueName(const QString& base) const;

    // Appends copies of the chosen items of the open board (and of their
    // asset files, read from the open board's folder) to another stored
    // board; an item whose file cannot be copied stays behind. A move also
    // takes the placed items out of the stored source board and of the open
    // session, and deletes their files there. `done` hears how many were
    // placed: at once, unless large files are copied off the GUI thread
    // first.
    void moveItems(const QSet<QUuid>& itemIds, const QList<BoardItem>& sourceItems,
                   const std::optional<QUuid>& sourceBoardId, const QUuid& toBoardId, bool asCopy,
                   std::function<void(int placed)> done);

    // The open session, from which moves take their items out. Without one
    // there is no open board: nothing is moved, and a deleted board leaves
    // no session to detach.
    void setSession(BoardSession* session) { m_session = session; }

Q_SIGNALS:
    void boardsChanged();
    // The list is in; told once, from the event loop.
    void loaded();
    // A save of the list failed (announced on the library's thread).
    void saveFailed(const QString& error);

private:
    struct MovePlan {
        BoardItem copy;
        QUuid from;                  // the item it copies
        std::optional<QString> file; // the file it copies, in the open board's folder
    };
    int placeMoved(const QList<MovePlan>& planned, const QList<AssetOutcome>& outcomes,
                   const std::optional<QUuid>& sourceBoardId, const QUuid& sourceFolder, const QUuid& toBoardId,
                   bool asCopy);
    // Takes what the reader read, waiting for it if needed.
    void ensureLoaded() const;
    void adopt(BoardLibraryFile::LoadResult result);
    void announceLoaded();
    int indexOf(const QUuid& id) const;
    QString uniqueCopyName(const QString& base) const;
    std::optional<QString> ensureAssetDirectory(const QUuid& boardId, FileError* error) const;
    QDateTime now() const;

    QString m_baseDirectory;
    const Clock* m_clock;
    QList<Board> m_boards;
    std::optional<QString> m_keptAsidePath;
    BoardListWriter m_writer;
    std::unique_ptr<BoardLibraryReader> m_reader;
    bool m_loaded = false;
    bool m_loadAnnounced = false;
    int m_loadWaits = 0;
    std::function<QSet<QUuid>()> m_sweepKeep;
    BoardSession* m_session = nullptr;
    BoardAssetCopier m_copier;
    QSet<QUuid> m_droppedIds;   // records dropped at load: their folders stay
    bool m_sweepAllowed = true;
    bool m_writesBlocked = false;
};

} // namespace quorvane

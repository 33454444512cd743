#pragma once

#include "boards/BoardItem.h"
#include "boards/BoardStore.h"
#include "boards/PasteSplit.h"
#include "store/ClipboardItem.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>

#include <mutex>
#include <variant>
#include <optional>
#include <utility>

namespace quorvane {

struct Board;
class BoardStore;
class Clock;

// The open board: its items, whether it is a saved board or a new one,
// whether it has unsaved changes, and which row was pasted last. While the
// session is active the board hotkeys (Super+Alt with 1-9, 0, A-Z) paste
// its items. The keyboard monitor reads the active flag and takes the item
// a hotkey asks for on its keyboard thread, as the key is pressed, so both
// are kept under a lock with a copy of the items; everything else belongs
// to the main thread.
//
// The asset files of the open board live in the library's asset folder
// named by workingBoardId(): the saved board's own folder, or a fresh one
// for a new board.
class BoardSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges WRITE setHasUnsavedChanges NOTIFY hasUnsavedChangesChanged)
public:
    struct Timings {
        int debounceMs = 250;   // the same item asked for again this soon is dropped
        int flashMs = 1500;     // a flashed row stays highlighted this long
    };

    // One item's paste, taken as its key was pressed.
    struct HotkeyPaste {
        BoardItem item;
        int index = 0;
        int count = 0;
        QString assetFolder; // where the item's file lies
    };
    // What goes on the clipboard for it, or what the user is told instead.
    using Content = std::variant<PasteboardPayload, QString>;
    // How a paste taken in the panel (a row's click or Return) is carried
    // out: set by whoever put the program together.
    using Paster = std::function<void(const HotkeyPaste& paste)>;

    // Asset files live in the library that setBoardStore() names, given
    // before the session is used.
    explicit BoardSession(const Clock* clock = nullptr, QObject* parent = nullptr);
    void setTimings(const Timings& timings) { m_timings = timings; }
    void setBoardStore(BoardStore* library);

    static BoardSession& shared();

    // --- State -------------------------------------------------------------

    const QList<BoardItem>& items() const { return m_items; }
    // What the latest itemsChanged() did to the items, so that a view of a
    // long board follows the items that changed alone: the `removed` items
    // from `at` on gave way to `inserted` new ones (an edit is one for one,
    // an add none for some), or one item moved from `at` to `to`, or the
    // items that stood at `removedAt` went (a removal of several, wherever
    // they stood), or anything else happened (reset: another board).
    struct Change {
        enum class Kind { reset, splice, move, removal };
        Kind kind = Kind::reset;
        int at = 0;
        int removed = 0;
        int inserted = 0;
        int to = 0;
        QList<QUuid> removedIds; // splice, removal: the ids of the items that went
        QList<int> removedAt;    // removal: where they stood before, ascending
    };
    const Change& lastChange() const { return m_lastChange; }
    // Replaces the items as they stand (tests, and the panel's own saves).
    void setItems(const QList<BoardItem>& items);
    std::optional<int> lastPastedIndex() const { return m_lastPastedIndex; }
    void setLastPastedIndex(std::optional<int> index);
    std::optional<QString> loadedBoardName() const { return m_loadedBoardName; }
    std::optional<QUuid> loadedBoardId() const { return m_loadedBoardId; }
    QUuid workingBoardId() const { return m_workingBoardId; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    void setHasUnsavedChanges(bool changed);

    // --- Opening, activity, paste ------------------------------------------

    // Opens a saved board (and stamps it as used). The caller starts the
    // session.
    void loadFromBoard(const Board& board);
    // Marks the session active: the board hotkeys apply from now on.
    void start();
    // Callable from any thread: the locked flag changes at once, the
    // announcement follows on the main thread.
    void setActive(bool active);
    bool isActive() const { return isActiveThreadSafe(); }
    bool isActiveThreadSafe() const;
    // Empties the session for a new board with a fresh asset folder; a new
    // board's files go, a saved board keeps those it still names.
    void clear();
    // Drops the unsaved changes: a saved board comes back as the library
    // holds it, without the files only the dropped work used; a board never
    // saved is cleared.
    void discardChanges();

    // Any thread: takes item `index` for a paste. None for an index past
    // the end, or the same index again within the debounce time (a
    // bouncing key pastes once). pasteStarted() follows on the main thread.
    std::optional<HotkeyPaste> takeForHotkey(int index);
    // Any thread: the clipboard's content for a taken item (a picture is
    // read from its file), or the notice when its file is missing.
    static Content contentFor(const HotkeyPaste& paste);
    void setPaster(Paster paster) { m_paster = std::move(paster); }
    // A row's paste: takes the item and hands it to the paster. False when
    // the index was ignored or dropped.
    bool paste(int index);
    // Highlights a row for a moment.
    void flashIndex(int index);
    // Asks the board panel to bring this item into view and highlight it
    // (an item found by a search elsewhere). The request waits here until
    // the panel takes it, so a panel shown later still honours it.
    void requestFocusItem(const QUuid& itemId);
    std::optional<QUuid> pendingFocusItem() const { return m_pendingFocusItem; }
    // The panel took the request; it is not repeated.
    std::optional<QUuid> takePendingFocusItem();
    // The item's asset file in this session; none when it has none, or its
    // name is not a safe file name.
    std::optional<QString> assetPath(const BoardItem& item) const;

    // --- Editing ------------------------------------------------------------

    // One text item per non-blank string, trimmed, at the end. A long list
    // goes on in steps of bulkAddStep strings, each in an event-loop turn
    // of its own, so that the program answers (and the board keys paste)
    // meanwhile; bulkAddProgress tells how far it is. A list given while
    // another is being added follows it.
    void addItems(const QStringList& contents);
    static constexpr int bulkAddStep = 2000;
    bool isAddingItems() const { return m_bulkAdd.has_value(); }
    // Adds at once what a long addItems() still has to add: a save or a
    // quit must see the whole list, and the user asked for it, so the
    // moment's stall is the lesser harm.
    void finishAdding();
    // The board keys (1-9, 0, A-Z) reach the first 36 items.
    static constexpr int hotkeyReach = 36;
    // One or more text items in place of one item.
    void replace(int index, const QStringList& contents);
    // Rewrites an item as a text item, keeping its id and user label.
    void update(int index, const QString& content);
    // The edit dialog's save: the item with this id gets `text`, split by
    // `mode`. One resulting text updates the item in place (same id, same
    // user label); several take its place in order as new items. The item
    // is looked up by id, so a board reordered meanwhile still gets the
    // edit where the item now stands.
    enum class EditOutcome {
        itemGone, // no item has the id any more: nothing changed
        blank,    // the text is only white space: nothing changed
        updated,  // one item, same id
        split,    // several new items in its place
    };
    EditOutcome editItem(const QUuid& itemId, const QString& text, PasteSplitMode mode);
    // The position of the item with this id, if it is on the board.
    std::optional<int> indexOf(const QUuid& itemId) const;
    // Sets or (with none, or a blank one) clears an item's user label.
    void setCustomLabel(const QUuid& itemId, const std::optional<QString>& label);
    // A copy (with its own copy of the asset file) right after the item;
    // a large file's copy follows once it is made.
    void duplicate(int index);
    void remove(int index);
    // Removes the items with these ids and returns how many went.
    int remove(const QSet<QUuid>& ids, bool markDirty);
    // Moves one item to another position.
    void move(int from, int to);
    // Copies a file into the board's folder and appends an item for it:
    // at once for a small file, else once the copy (off the GUI thread,
    // its progress in the library's copier) is done. False when there is
    // no such file; a copy that fails, or ends after another board was
    // opened, is told by assetNotAdded().
    bool addAssetItem(BoardItemType type, const QString& sourcePath, const std::optional<QString>& mimeType,
                      const std::optional<QString>& label);
    // "Couldn't add “name” to the board".
    static QString notAddedNotice(const QString& fileName);
    // Names a board not saved yet.
    void setUnsavedName(const QString& name);
    // Renames the open saved board in the library; false when nothing was
    // renamed (no saved board is open, or the name is blank).
    bool renameLoadedBoard(const QString& name);
    // The library is about to delete this board. When it is the open one,
    // the session keeps its items and a copy of their files as a new,
    // unsaved board under the same name, which a save stores anew.
    void detachFromBoard(const QUuid& boardId, const BoardStore& library);
    // The board just stored under workingBoardId() is the open one now.
    void attachToSavedBoard(const QUuid& id, const QString& name);

    // --- Saving -------------------------------------------------------------

    enum class SaveOutcome { updated, savedAsNew, refused };
    // The Save of an open board. A saved board is updated with `name` and
    // the items and its unused files are removed; when the library no
    // longer holds it (deleted meanwhile), or refuses the update, the items
    // are stored as a new board instead so nothing is lost. A new board is
    // stored as such. Refused only for a blank name.
    SaveOutcome save(const QString& name);
    // The notice for an update that succeeded.
    static QString updatedNotice(const QString& name);

    // --- New boards ---------------------------------------------------------

    // Replaces the session by a new, unsaved board made from history items;
    // returns how many items were made and how many could not be.
    std::pair<int, int> loadFromClipboardItems(const QList<ClipboardItem>& items);

    // Replaces the session by the sample board (texts, a drawn image, a
    // drawn PDF).
    void loadSampleBoard();
    // The texts of the sample text file, and the file itself.
    static QList<BoardItem> sampleItems();
    static QString sampleFileContent();

Q_SIGNALS:
    void activeChanged(bool active);
    // An item's paste begins (not a debounced repeat): it is on its way to
    // the program the user works in.
    void pasteStarted(int index);
    void itemsChanged();
    void lastPastedIndexChanged();
    void loadedBoardChanged();
    void workingBoardIdChanged();
    void hasUnsavedChangesChanged(bool changed);
    // requestFocusItem() was called.
    void focusItemRequested(const QUuid& itemId);
    // A long addItems() has taken `done` of `total` strings; done == total
    // once it is over, and both are 0 when it stopped (another board was
    // opened meanwhile).
    void bulkAddProgress(qsizetype done, qsizetype total);
    // A file could not be put on the board; `notice` tells the user.
    void assetNotAdded(const QString& notice);

private:
    BoardStore& library() const;
    void setItemsAndNotify(QList<BoardItem> items);
    // The items were changed in place as `change` says.
    void notifyItems(Change change);
    // Replaces `removed` items from `at` on by `inserted` and tells.
    void splice(int at, int removed, const QList<BoardItem>& inserted);
    void publishHotkeyItems();
    // Takes item `index` of `items` (the keys' copy when none).
    std::optional<HotkeyPaste> take(int index, const QList<BoardItem>* items);
    void addNextItems();
    // Adds the strings of the bulk add up to `end` (at most all of them).
    void addItemsUpTo(qsizetype end);
    void setWorkingBoardId(const QUuid& id);
    void setLoadedBoard(const std::optional<QUuid>& id, const std::optional<QString>& name);
    void deleteRemovedAssets(const QList<BoardItem>& removed);
    // Copies a file into the working board's folder, then `then` (unless
    // another board was opened meanwhile, or the copy failed: told).
    // `name` is the item's, for the progress and the notice; a failure is
    // logged as `failureEvent` with `details`.
    void copyIn(const QString& sourcePath, const QString& name, const QString& failureEvent, const LogDetails& details,
                std::function<void(const BoardStore::SavedAsset&)> then);
    void insertAfter(const QUuid& sourceId, const BoardItem& copy);

    BoardStore* m_library = nullptr;
    const Clock* m_clock;
    Timings m_timings;
    QList<BoardItem> m_items;
    Change m_lastChange;
    std::optional<int> m_lastPastedIndex;
    Paster m_paster;
    std::optional<QString> m_loadedBoardName;
    std::optional<QUuid> m_loadedBoardId;
    QUuid m_workingBoardId = QUuid::createUuid();
    // Raised whenever the items are replaced by another board's: work begun
    // for the earlier board does not land in this one.
    quint64 m_epoch = 0;
    bool m_hasUnsavedChanges = false;
    std::optional<QUuid> m_pendingFocusItem;
    struct BulkAdd {
        QStringList contents;
        qsizetype next = 0;
        qsizetype added = 0;
        quint64 epoch = 0;
    };
    std::optional<BulkAdd> m_bulkAdd;
    QTimer* m_bulkAddTimer; // the next step, in an event-loop turn of its own
    // Guards the active flag, the hotkeys' copy of the items and the
    // debounce, read on the keyboard thread.
    mutable std::mutex m_lock;
    bool m_isActive = false;
    QList<BoardItem> m_hotkeyItems; // the first hotkeyReach items
    int m_hotkeyCount = 0;          // of all there are
    QString m_hotkeyAssetFolder;
    std::optional<int> m_lastPasteStartedIndex;
    std::optional<qint64> m_lastPasteStartedMs; // on the clock's monotonic time
};

} // namespace quorvane

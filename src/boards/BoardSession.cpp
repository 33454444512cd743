/*
 * Holds the items of the open board and keeps the views, the paste keys and the item files in step
 * with them. Each change of the list ends in notifyItems, which records the change, publishes a
 * copy for the keyboard thread under m_lock and then emits itemsChanged. A paste is taken by take,
 * under the same lock, and turned into clipboard content by contentFor. Bulk adds and file copies
 * outlast the call that starts them, so they remember m_epoch and drop their work when another
 * board has come. Files lie in the folder of the working board id, which is set before items that
 * name them.
 */
#include "boards/BoardSession.h"

#include "boards/AssetName.h"
#include "boards/Board.h"
#include "boards/BoardFileTypes.h"
#include "boards/BoardPasteWriter.h"
#include "boards/BoardStore.h"
#include "boards/SampleBoard.h"
#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"
#include "store/TextLines.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace quorvane {

namespace {

QString number(qsizetype n) { return QString::number(n); }

// The first line (of several) that holds more than spaces and tabs.
std::optional<QStringView> firstWordyLine(const QString& text)
{
    // The result is a view into `text`, which has to outlive it. The callback returns true to go
    // on to the next line and false to stop at the line found.
    std::optional<QStringView> found;
    TextLines::forEachLine(text, [&](QStringView line) {
        if (TextLines::trimmedSpacesAndTabs(line).isEmpty())
            return true;
        found = line;
        return false;
    });
    return found;
}

// A text item of an already trimmed, non-empty text: labelled with the
// first 40 characters of its first line with words.
BoardItem makeTextItem(const QString& text)
{
    BoardItem item;
    item.type = BoardItemType::text;
    item.content = text;
    const std::optional<QStringView> line = firstWordyLine(text);
    // Falls back to the whole text when no line counts as having words.
    item.label = PerceivedText::left(line ? line->toString() : text, 40);
    return item;
}

} // namespace

BoardSession::BoardSession(const Clock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? clock : &Clock::system()), m_bulkAddTimer(new QTimer(this))
{
    // One timer, not a shot per step: a list finished at once leaves no
    // step behind to run into the next list.
    m_bulkAddTimer->setSingleShot(true);
    // Zero milliseconds: each step runs from the event loop and not inside the call that started
    // the timer.
    m_bulkAddTimer->setInterval(0);
    connect(m_bulkAddTimer, &QTimer::timeout, this, &BoardSession::addNextItems);
}

BoardSession& BoardSession::shared()
{
    // Built on the first call and bound to that call's thread, where its timers run and its queued
    // calls arrive; the first call therefore belongs on the GUI thread.
    static BoardSession session;
    return session;
}

void BoardSession::setBoardStore(BoardStore* library)
{
    m_library = library;
    if (library)
        library->setSession(this);
    // Published again because the folder handed to the keys comes from the library.
    publishHotkeyItems();
}

BoardStore& BoardSession::library() const
{
    // Q_ASSERT is compiled out of release builds, so a library has to be set before anything that
    // reads or writes files or boards.
    Q_ASSERT(m_library);
    return *m_library;
}

// --- State -------------------------------------------------------------------

void BoardSession::setItems(const QList<BoardItem>& items) { setItemsAndNotify(items); }

void BoardSession::setItemsAndNotify(QList<BoardItem> items)
{
    m_items = std::move(items);
    // The default Change goes with a list replaced whole; edits in place pass one that names what
    // moved, went or came.
    notifyItems({});
}

void BoardSession::notifyItems(Change change)
{
    // The change and the keys' copy are in place before the signal, so a slot that asks for either
    // gets the state it is being told about.
    m_lastChange = std::move(change);
    publishHotkeyItems();
    Q_EMIT itemsChanged();
}

// Replaces `removed` items from `at` on with `inserted`, overwriting as many places as both have.
// With at 2, one removed and three inserted, place 2 is overwritten and places 3 and 4 are new;
// with three removed and one inserted, place 2 is overwritten and the two after it go. The range
// has to lie within the list, which callers check.
void BoardSession::splice(int at, int removed, const QList<BoardItem>& inserted)
{
    // In place: a copy of a long board for each edit would cost as much as
    // the board, a hundred megabytes for half a million lines.
    Change change;
    change.kind = Change::Kind::splice;
    change.at = at;
    change.removed = removed;
    change.inserted = int(inserted.size());
    // The ids are gathered first, as the loop below overwrites the items that hold them.
    for (int i = at; i < at + removed; ++i)
        change.removedIds.append(m_items.at(i).id);
    const int common = std::min(removed, int(inserted.size()));
    for (int i = 0; i < common; ++i)
        m_items[at + i] = inserted.at(i);
    if (removed > common)
        m_items.remove(at + common, removed - common);
    else if (inserted.size() > common) {
        const qsizetype more = inserted.size() - common;
        if (at + common == m_items.size()) {
            m_items.append(inserted.mid(common));
        } else {
            // Blank items open the gap in one go, so the tail moves once and not once for each new
            // item.
            m_items.insert(at + common, more, BoardItem());
            for (qsizetype i = 0; i < more; ++i)
                m_items[at + common + i] = inserted.at(common + i);
        }
    }
    notifyItems(std::move(change));
}

void BoardSession::publishHotkeyItems()
{
    // The items the keys reach, copied: a list shared with the keyboard
    // thread would be copied whole on the next change instead, which a
    // bulk add makes once per step.
    QList<BoardItem> reachable = m_items.first(std::min(m_items.size(), qsizetype(hotkeyReach)));
    // With the folder their files lie in, in the same step: a key pressed
    // while another board opens takes an item of one board or the other,
    // never one board's item to be looked for in the other's folder.
    QString folder = m_library ? m_library->assetDirectoryPath(m_workingBoardId) : QString();
    // The copy and the folder path are made before locking, so the keyboard thread waits only for
    // the moves. The count is that of the whole board, not of the copied items: a paste is logged
    // as, say, 3/500.
    std::lock_guard lock(m_lock);
    m_hotkeyItems = std::move(reachable);
    m_hotkeyCount = int(m_items.size());
    m_hotkeyAssetFolder = std::move(folder);
}

void BoardSession::setLastPastedIndex(std::optional<int> index)
{
    if (m_lastPastedIndex == index)
        return;
    m_lastPastedIndex = index;
    Q_EMIT lastPastedIndexChanged();
}

void BoardSession::setHasUnsavedChanges(bool changed)
{
    if (m_hasUnsavedChanges == changed)
        return;
    m_hasUnsavedChanges = changed;
    Q_EMIT hasUnsavedChangesChanged(changed);
}

void BoardSession::setWorkingBoardId(const QUuid& id)
{
    if (m_workingBoardId == id)
        return;
    m_workingBoardId = id;
    // File copies and bulk adds begun for the previous board compare this number and drop their
    // results.
    ++m_epoch;
    // The keys go on with the items and folder they have until the items
    // of this board are published with its folder.
    Q_EMIT workingBoardIdChanged();
}

void BoardSession::setLoadedBoard(const std::optional<QUuid>& id, const std::optional<QString>& name)
{
    // Independent of the working id: a name without an id stands for a board that is named but not
    // in the library.
    if (m_loadedBoardId == id && m_loadedBoardName == name)
        return;
    m_loadedBoardId = id;
    m_loadedBoardName = name;
    Q_EMIT loadedBoardChanged();
}

// --- Opening, activity, paste ----------------------------------------------------

void BoardSession::loadFromBoard(const Board& board)
{
    m_pendingFocusItem.reset(); // it named an item of the board open before
    // Counted up here as well, since opening the same board again leaves the working id unchanged
    // and setWorkingBoardId returns early. Counting twice for a different board does no harm, as
    // epochs are only compared for equality.
    ++m_epoch;
    // The board and its folder first: whoever hears of the items looks for
    // their files in the working board's folder at once.
    setLoadedBoard(board.id, board.name);
    setWorkingBoardId(board.id);
    setItemsAndNotify(board.items);
    setLastPastedIndex(std::nullopt);
    setHasUnsavedChanges(false);
    library().touchUsed(board.id);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_LOAD"), {{QStringLiteral("count"), number(board.items.size())},
                                                                   {QStringLiteral("format"), QStringLiteral("board")},
                                                                   {QStringLiteral("nameLength"), number(board.name.size())}});
}

void BoardSession::start()
{
    setActive(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_START"), {{QStringLiteral("count"), number(m_items.size())}});
}

bool BoardSession::isActiveThreadSafe() const
{
    std::lock_guard lock(m_lock);
    return m_isActive;
}

void BoardSession::setActive(bool active)
{
    {
        // The lock ends with this block, before the signal, so a slot may call isActiveThreadSafe,
        // which takes it again.
        std::lock_guard lock(m_lock);
        if (m_isActive == active)
            return;
        m_isActive = active;
    }
    // From another thread the signal is queued, so it is emitted on the session's own thread.
    if (QThread::currentThread() == thread())
        Q_EMIT activeChanged(active);
    else
        QMetaObject::invokeMethod(this, [this, active] { Q_EMIT activeChanged(active); }, Qt::QueuedConnection);
}

void BoardSession::clear()
{
    // A loaded board's folder still serves its stored record, so only files that record does not
    // name go; an unsaved board has no record and its folder goes whole. This has to come before
    // the ids are reset below, as they tell which folder is meant.
    if (m_loadedBoardId)
        library().pruneOrphanAssets(*m_loadedBoardId);
    else
        library().deleteAssetDirectory(m_workingBoardId);
    m_pendingFocusItem.reset();
    setItemsAndNotify({});
    setLastPastedIndex(std::nullopt);
    setLoadedBoard(std::nullopt, std::nullopt);
    // A fresh id gives the next items a folder of their own and, through the epoch, stops copies
    // and adds still under way.
    setWorkingBoardId(QUuid::createUuid());
    // The empty list above was published with the old folder, and changing the working id does not
    // publish.
    publishHotkeyItems();
    setHasUnsavedChanges(false);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_CLEAR"));
}

void BoardSession::discardChanges()
{
    const std::optional<Board> saved = m_loadedBoardId ? library().board(*m_loadedBoardId) : std::nullopt;
    // With no stored record to go back to, whether never saved or gone from the library,
    // discarding means an empty board.
    if (!saved) {
        clear();
        return;
    }
    library().pruneOrphanAssets(saved->id);
    m_pendingFocusItem.reset();
    // The working id can stay the same here, so the epoch is raised by hand; otherwise a copy or
    // bulk add still running would put discarded work back.
    ++m_epoch;
    setItemsAndNotify(saved->items);
    setLastPastedIndex(std::nullopt);
    setLoadedBoard(saved->id, saved->name);
    setHasUnsavedChanges(false);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_DISCARD"), {{QStringLiteral("count"), number(saved->items.size())}});
}

// Passing no list makes take use the copy published under the lock, which is what lets another
// thread call this.
std::optional<BoardSession::HotkeyPaste> BoardSession::takeForHotkey(int index) { return take(index, nullptr); }

// Hands out the item at `index` with its folder and notes the start of the paste. Nothing comes
// back when the index is out of range or the same item was taken a moment ago. A caller that
// passes `items` has to be on the session's thread, as that list is not guarded by the lock.
std::optional<BoardSession::HotkeyPaste> BoardSession::take(int index, const QList<BoardItem>* items)
{
    HotkeyPaste paste;
    {
        std::lock_guard lock(m_lock);
        const QList<BoardItem>& source = items ? *items : m_hotkeyItems;
        const int count = items ? int(items->size()) : m_hotkeyCount;
        if (index < 0 || index >= source.size())
            return std::nullopt;
        // Measured on the monotonic clock: a wall clock set back would hold
        // the item back until it caught up again.
        const qint64 now = m_clock->monotonicMs();
        // Only the last start is remembered. Were debounceMs 300, a second press for the same item
        // 200 ms later would be dropped, while a different item would pass at once. A dropped
        // press does not renew the time, so a key held down pastes again once the window is over.
        if (m_lastPasteStartedMs && m_lastPasteStartedIndex == index
            && now - *m_lastPasteStartedMs < m_timings.debounceMs) {
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_PASTE_DEBOUNCED"));
            return std::nullopt;
        }
        m_lastPasteStartedMs = now;
        m_lastPasteStartedIndex = index;
        paste.item = source.at(index);
        paste.index = index;
        paste.count = count;
        // Taken under the same lock as the item, so the two belong to one board even if another
        // opens right after.
        paste.assetFolder = m_hotkeyAssetFolder;
    }
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_PASTE"),
                                   {{QStringLiteral("index"), number(index + 1) + QLatin1Char('/') + number(paste.count)},
                                    {QStringLiteral("type"), rawValue(paste.item.type)}});
    // Queued even on the session's own thread: the mark and the signal come after take has
    // returned, on the thread where slots expect them.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            setLastPastedIndex(index);
            Q_EMIT pasteStarted(index);
        },
        Qt::QueuedConnection);
    return paste;
}

// Builds the clipboard content from the paste alone, with the folder it carries, and not from the
// working board, which may have changed since the key was pressed. The result is either the
// payload or the notice to show when there is none.
BoardSession::Content BoardSession::contentFor(const HotkeyPaste& paste)
{
    std::optional<QString> path;
    if (paste.item.assetFilename)
        path = AssetName::pathIn(paste.assetFolder, *paste.item.assetFilename, QStringLiteral("paste"));
    auto payload = BoardPasteWriter::payloadFor(paste.item, path);
    if (const auto* result = std::get_if<BoardPasteWriter::Result>(&payload)) {
        // Pasting now would hand the front program whatever the clipboard
        // held before.
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_PASTE_FAILED"),
                                       {{QStringLiteral("reason"), BoardPasteWriter::reason(*result)}});
        return BoardPasteWriter::notice(*result, paste.item);
    }
    return std::get<PasteboardPayload>(std::move(payload));
}

bool BoardSession::paste(int index)
{
    // A row reaches any item, not only those the keys reach.
    const std::optional<HotkeyPaste> taken = take(index, &m_items);
    // False means a bad index or a repeat within the debounce time; true means the item was taken,
    // not that the paste has succeeded.
    if (!taken)
        return false;
    if (m_paster)
        m_paster(*taken);
    return true;
}

void BoardSession::flashIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    setLastPastedIndex(index);
    // When the time is up the mark goes only if it is still on this index, so a later paste of
    // another item keeps its own mark.
    QTimer::singleShot(m_timings.flashMs, this, [this, index] {
        if (m_lastPastedIndex == index)
            setLastPastedIndex(std::nullopt);
    });
}

void BoardSession::requestFocusItem(const QUuid& itemId)
{
    // Kept as well as announced: a view that was not listening yet can fetch it through
    // takePendingFocusItem.
    m_pendingFocusItem = itemId;
    Q_EMIT focusItemRequested(itemId);
}

std::optional<QUuid> BoardSession::takePendingFocusItem()
{
    // Handed out once; the second caller gets nothing, so the same request does not move the focus
    // again.
    return std::exchange(m_pendingFocusItem, std::nullopt);
}

std::optional<QString> BoardSession::assetPath(const BoardItem& item) const
{
    if (!item.assetFilename)
        return std::nullopt;
    return library().assetFilePath(m_workingBoardId, *item.assetFilename, QStringLiteral("read"));
}

// --- Editing ---------------------------------------------------------------------

void BoardSession::addItems(const QStringList& contents)
{
    if (contents.isEmpty())
        return;
    if (m_bulkAdd) {
        // After those still coming.
        m_bulkAdd->contents.append(contents);
        Q_EMIT bulkAddProgress(m_bulkAdd->next, m_bulkAdd->contents.size());
        return;
    }
    m_bulkAdd = BulkAdd{contents, 0, 0, m_epoch};
    // A short list goes in within this call and tells no progress. Were bulkAddStep 1000, a list
    // of 2500 would go in as 1000, 1000 and 500 and tell 0, 1000, 2000 and 2500.
    if (contents.size() <= bulkAddStep) {
        addNextItems();
        return;
    }
    Q_EMIT bulkAddProgress(0, contents.size());
    m_bulkAddTimer->start();
}

void BoardSession::addNextItems()
{
    if (m_bulkAdd)
        addItemsUpTo(m_bulkAdd->next + bulkAddStep);
}

void BoardSession::finishAdding()
{
    if (!m_bulkAdd)
        return;
    // Stopped first, so no timed step is left to run into a list added later.
    m_bulkAddTimer->stop();
    // All that is left goes in as one step and one change. The epoch test still applies, so the
    // rest of an add that belonged to another board is dropped here too.
    addItemsUpTo(m_bulkAdd->contents.size());
}

void BoardSession::addItemsUpTo(qsizetype end)
{
    BulkAdd& add = *m_bulkAdd;
    if (add.epoch != m_epoch) {
        // Another board came meanwhile: the rest belonged to the one before.
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_ADD_BULK_STOPPED"),
                                       {{QStringLiteral("added"), number(add.added)},
                                        {QStringLiteral("left"), number(add.contents.size() - add.next)}});
        m_bulkAdd.reset();
        Q_EMIT bulkAddProgress(0, 0);
        return;
    }
    end = std::min(end, add.contents.size());
    const int at = int(m_items.size());
    for (; add.next < end; ++add.next) {
        // Blank strings are passed over but still counted in `next`: progress tells strings worked
        // through, not items made.
        const QString trimmed = add.contents.at(add.next).trimmed();
        if (!trimmed.isEmpty()) {
            m_items.append(makeTextItem(trimmed));
            ++add.added;
        }
    }
    Change change;
    change.kind = Change::Kind::splice;
    change.at = at;
    change.inserted = int(m_items.size()) - at;
    // Copied before the reset below, after which the reference `add` no longer refers to anything.
    const qsizetype total = add.contents.size();
    const bool last = add.next >= total;
    if (last) {
        // Over before it is told: whoever hears of the last items sees the
        // add done.
        m_bulkAdd.reset();
    }
    notifyItems(std::move(change));
    setHasUnsavedChanges(true);
    if (!last) {
        Q_EMIT bulkAddProgress(m_bulkAdd->next, total);
        // The next step after what waits meanwhile: a paint, a key.
        m_bulkAddTimer->start();
        return;
    }
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ADD_BULK"), {{QStringLiteral("added"), number(total)},
                                                                       {QStringLiteral("total"), number(m_items.size())}});
    if (total > bulkAddStep)
        Q_EMIT bulkAddProgress(total, total);
}

void BoardSession::replace(int index, const QStringList& contents)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Blank texts are dropped first, so what counts as one or several is what remains; when
    // nothing remains the item stays as it was.
    QStringList texts;
    for (const QString& content : contents)
        if (const QString trimmed = content.trimmed(); !trimmed.isEmpty())
            texts.append(trimmed);
    if (texts.isEmpty())
        return;
    // A single text is an edit and keeps the item's id and custom label; several texts become new
    // items, and the old item goes with both.
    if (texts.size() == 1) {
        update(index, texts.first());
        return;
    }
    QList<BoardItem> made;
    for (const QString& text : std::as_const(texts))
        made.append(makeTextItem(text));
    splice(index, 1, made);
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_REPLACE_SPLIT"), {{QStringLiteral("at"), number(index + 1)},
                                                                           {QStringLiteral("into"), number(texts.size())}});
}

void BoardSession::update(int index, const QString& content)
{
    if (index < 0 || index >= m_items.size())
        return;
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return;
    const BoardItem& old = m_items.at(index);
    // Made anew from the text and not changed in place: the item becomes a text item, and only its
    // id and custom label are carried over.
    BoardItem item = makeTextItem(trimmed);
    item.id = old.id;
    item.customLabel = old.customLabel;
    splice(index, 1, {item});
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_EDIT_ITEM"), {{QStringLiteral("index"), number(index + 1)}});
}

std::optional<int> BoardSession::indexOf(const QUuid& itemId) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).id == itemId)
            return i;
    return std::nullopt;
}

BoardSession::EditOutcome BoardSession::editItem(const QUuid& itemId, const QString& text, PasteSplitMode mode)
{
    // Looked up by id, as the item may have moved or gone since the editor was opened.
    const std::optional<int> index = indexOf(itemId);
    if (!index)
        return EditOutcome::itemGone;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return EditOutcome::blank;
    if (mode == PasteSplitMode::paragraphs || mode == PasteSplitMode::lines) {
        const QStringList contents = PasteSplit::contents(text, mode);
        replace(*index, contents);
        // `split` is told when more than one part came out; a split mode that finds a single part
        // still counts as an update.
        return contents.size() > 1 ? EditOutcome::split : EditOutcome::updated;
    }
    update(*index, trimmed);
    return EditOutcome::updated;
}

void BoardSession::setCustomLabel(const QUuid& itemId, const std::optional<QString>& label)
{
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == itemId) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    std::optional<QString> newLabel;
    if (label) {
        QString text = *label;
        // Keeps the label on one line. Each character is replaced on its own, so a CR LF pair
        // leaves two spaces. What is blank after trimming becomes no label, which takes an
        // existing one away.
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text = PerceivedText::left(text.trimmed(), 80);
        if (!text.isEmpty())
            newLabel = text;
    }
    // An unchanged label leaves the board unmarked, so closing an untouched label editor causes no
    // question about saving.
    if (newLabel == m_items.at(index).customLabel)
        return;
    BoardItem item = m_items.at(index);
    item.customLabel = newLabel;
    splice(index, 1, {item});
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ITEM_LABEL_SET"),
                                   {{QStringLiteral("index"), number(index + 1)},
                                    {QStringLiteral("set"), newLabel ? QStringLiteral("yes") : QStringLiteral("no")}});
}

void BoardSession::duplicate(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const BoardItem& source = m_items.at(index);
    // A copy by value with an id of its own; `source` refers into the list and must not be used
    // once the list changes.
    BoardItem copy = source;
    copy.id = QUuid::createUuid();
    if (!source.isAsset()) {
        copy.assetFilename.reset();
        copy.mimeType.reset();
        copy.fileSize.reset();
        insertAfter(source.id, copy);
        return;
    }
    const std::optional<QString> path =
        source.assetFilename ? library().assetFilePath(m_workingBoardId, *source.assetFilename, QStringLiteral("duplicate"))
                             : std::nullopt;
    // An item without a file name, or with one that gives no path, is not duplicated: a copy
    // without its file would have nothing to show.
    if (!path) {
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE_ASSET_FAILED"),
                                       {{QStringLiteral("error"), QStringLiteral("BoardStore 1")}});
        return;
    }
    // The copy of a large file is made off the GUI thread; the item follows
    // its source once it is there.
    copyIn(*path, source.label, QStringLiteral("BOARD_DUPLICATE_ASSET_FAILED"), {},
           [this, sourceId = source.id, copy](const BoardStore::SavedAsset& saved) mutable {
        copy.assetFilename = saved.filename;
        copy.fileSize = saved.size;
        insertAfter(sourceId, copy);
    });
}

void BoardSession::insertAfter(const QUuid& sourceId, const BoardItem& copy)
{
    // Right after its source, wherever that stands now (at the end when it
    // went meanwhile).
    const std::optional<int> index = indexOf(sourceId);
    const int at = index ? *index + 1 : int(m_items.size());
    // The callers' sourceId may refer to an item inside m_items, so it is read before this line
    // and not after.
    splice(at, 0, {copy});
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE_ITEM"),
                                   {{QStringLiteral("index"), number(at)}, {QStringLiteral("type"), rawValue(copy.type)}});
}

// Copies one file into the working board's folder and calls `then` with the stored file, but only
// if the session still exists, the file is there and no other board has come. In the last two
// cases the user is told through assetNotAdded and `then` does not run.
void BoardSession::copyIn(const QString& sourcePath, const QString& name, const QString& failureEvent,
                          const LogDetails& details, std::function<void(const BoardStore::SavedAsset&)> then)
{
    const QUuid board = m_workingBoardId;
    // Compared later in place of the board id, which would look unchanged if the same board had
    // been opened again meanwhile.
    const quint64 epoch = m_epoch;
    QPointer<BoardSession> self(this);
    library().saveAssets(board, {sourcePath}, name, [self, board, epoch, name, failureEvent, details, then = std::move(then)](
                                                        const QList<BoardStore::AssetOutcome>& outcomes) {
        if (!self)
            return;
        // value(0) gives an empty outcome when the list is empty, which is then handled as a
        // failure.
        BoardStore::AssetOutcome outcome = outcomes.value(0);
        // The folder went while the file was copied into it (the board was
        // cleared): nothing is there to show.
        if (outcome.saved && !QFileInfo::exists(self->library().assetDirectoryPath(board) + QLatin1Char('/') + outcome.saved->filename))
            outcome = {std::nullopt, FileError::fromErrno(ENOENT)};
        if (!outcome.saved) {
            LogDetails failed = details;
            failed.insert(QStringLiteral("error"), outcome.error.logText());
            DiagnosticLogger::shared().log(failureEvent, failed);
            Q_EMIT self->assetNotAdded(notAddedNotice(name));
            return;
        }
        // Another board was opened meanwhile: the copy is not this one's.
        if (self->m_epoch != epoch) {
            // Deleted from the folder it was copied into, by the id kept above, as the working
            // board is a different one by now or was loaded afresh.
            self->library().deleteAsset(board, outcome.saved->filename);
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_ADD_ASSET_DROPPED"),
                                           {{QStringLiteral("reason"), QStringLiteral("board_changed")}});
            Q_EMIT self->assetNotAdded(notAddedNotice(name));
            return;
        }
        then(*outcome.saved);
    });
}

QString BoardSession::notAddedNotice(const QString& fileName)
{
    return QStringLiteral("Couldn't add \u201C") + fileName + QStringLiteral("\u201D to the board");
}

void BoardSession::deleteRemovedAssets(const QList<BoardItem>& removed)
{
    // A saved board's folder still serves its stored record until the
    // change is saved; pruning removes those files after a save.
    if (m_loadedBoardId)
        return;
    // Spares the pass over the whole board below when no removed item had a file.
    if (std::none_of(removed.cbegin(), removed.cend(), [](const BoardItem& item) { return item.assetFilename.has_value(); }))
        return;
    // Items may share one file (an imported board keeps one copy of an
    // asset that several items name): it goes with the last of them.
    QSet<QString> stillNamed;
    // Relies on the removed items having left m_items already. If two items name a.png, removing
    // the first finds it still named and keeps the file; removing the second deletes it.
    for (const BoardItem& item : m_items)
        if (item.assetFilename)
            stillNamed.insert(*item.assetFilename);
    for (const BoardItem& item : removed)
        if (item.assetFilename && !stillNamed.contains(*item.assetFilename))
            library().deleteAsset(m_workingBoardId, *item.assetFilename);
}

void BoardSession::remove(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Copied, since the item is gone from the list when its file and type are needed below.
    const BoardItem removed = m_items.at(index);
    splice(index, 1, {});
    deleteRemovedAssets({removed});
    // The mark is an index, and the items after the removed one have moved up.
    setLastPastedIndex(std::nullopt);
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_REMOVE"), {{QStringLiteral("index"), number(index + 1)},
                                                                    {QStringLiteral("remaining"), number(m_items.size())},
                                                                    {QStringLiteral("type"), rawValue(removed.type)}});
}

// Removes every item whose id is in `ids` as one change and returns how many went. With markDirty
// false the unsaved flag stays as it was.
int BoardSession::remove(const QSet<QUuid>& ids, bool markDirty)
{
    if (ids.isEmpty())
        return 0;
    Change change;
    change.kind = Change::Kind::removal;
    QList<BoardItem> removed;
    for (int i = 0; i < m_items.size(); ++i) {
        if (ids.contains(m_items.at(i).id)) {
            // Indexes as they were before the removal, in ascending order: taking the second and
            // fourth of five items gives 1 and 3.
            change.removedAt.append(i);
            change.removedIds.append(m_items.at(i).id);
            removed.append(m_items.at(i));
        }
    }
    // Ids that match nothing cause no signal and leave the board unmarked.
    if (removed.isEmpty())
        return 0;
    // The gaps close in place, and the views follow the items that went
    // alone: a copy of a long board, and a list rebuilt over it, would cost
    // the board for a few items.
    m_items.removeIf([&ids](const BoardItem& item) { return ids.contains(item.id); });
    notifyItems(std::move(change));
    deleteRemovedAssets(removed);
    setLastPastedIndex(std::nullopt);
    if (markDirty)
        setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_REMOVE_BULK"),
                                   {{QStringLiteral("count"), number(removed.size())},
                                    {QStringLiteral("remaining"), number(m_items.size())},
                                    {QStringLiteral("markDirty"), markDirty ? QStringLiteral("yes") : QStringLiteral("no")}});
    return int(removed.size());
}

void BoardSession::move(int from, int to)
{
    if (from < 0 || from >= m_items.size() || from == to)
        return;
    // A target outside the list is pulled to its nearest end: in a list of five, moving 1 to 9
    // puts the item at 4. A `from` outside the list is ignored.
    const int target = std::clamp<int>(to, 0, int(m_items.size()) - 1);
    m_items.move(from, target);
    Change change;
    change.kind = Change::Kind::move;
    change.at = from;
    change.to = target;
    notifyItems(std::move(change));
    setLastPastedIndex(std::nullopt);
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_REORDER"), {{QStringLiteral("from"), number(from + 1)},
                                                                     {QStringLiteral("to"), number(to + 1)}});
}

bool BoardSession::addAssetItem(BoardItemType type, const QString& sourcePath, const std::optional<QString>& mimeType,
                                const std::optional<QString>& label)
{
    // True means only that the copy was started. A failure after that is told through
    // assetNotAdded, so callers must not take true for an item in the list.
    if (!QFileInfo::exists(sourcePath)) {
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_ADD_ASSET_FAILED"),
                                       {{QStringLiteral("type"), rawValue(type)}, {QStringLiteral("error"), QStringLiteral("BoardStore 1")}});
        return false;
    }
    BoardItem item;
    item.type = type;
    // Without a given label the last suffix alone is cut: "notes.tar.gz" becomes "notes.tar".
    item.label = label ? *label : QFileInfo(sourcePath).completeBaseName();
    item.mimeType = mimeType;
    // Appended once copied: at once for a small file, else when the worker
    // is done with it.
    copyIn(sourcePath, QFileInfo(sourcePath).fileName(), QStringLiteral("BOARD_ADD_ASSET_FAILED"),
           {{QStringLiteral("type"), rawValue(type)}}, [this, item](const BoardStore::SavedAsset& saved) mutable {
        item.assetFilename = saved.filename;
        item.fileSize = saved.size;
        // Added at the end of the list as it stands when the copy is done, so a slow file can land
        // after items added later.
        splice(int(m_items.size()), 0, {item});
        setHasUnsavedChanges(true);
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_ADD_ASSET"), {{QStringLiteral("type"), rawValue(item.type)},
                                                                           {QStringLiteral("size"), number(saved.size)},
                                                                           {QStringLiteral("total"), number(m_items.size())}});
    });
    return true;
}

void BoardSession::setUnsavedName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // A blank name clears it; the loaded id is passed on unchanged.
    setLoadedBoard(m_loadedBoardId, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
}

bool BoardSession::renameLoadedBoard(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!m_loadedBoardId || trimmed.isEmpty())
        return false;
    // The library goes first: if it refuses, the session keeps the old name and both still agree.
    if (!library().rename(*m_loadedBoardId, trimmed))
        return false;
    setLoadedBoard(m_loadedBoardId, trimmed);
    return true;
}

void BoardSession::detachFromBoard(const QUuid& boardId, const BoardStore& from)
{
    // Concerns the session only when that very board is open and comes from the library it uses;
    // otherwise nothing changes.
    if (m_loadedBoardId != boardId || &library() != &from)
        return;
    // The folder goes with the board: the items keep their files in a
    // folder of their own, as any new board's do.
    const QUuid fresh = QUuid::createUuid();
    // The board is going: its folder is renamed for the session, not copied.
    if (QString error; !library().moveAssetDirectory(boardId, fresh, &error))
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_DETACH_ASSETS_FAILED"), {{QStringLiteral("error"), error}});
    // After the folder was moved, so the keys are sent to the new folder only once the files
    // should be in it.
    setWorkingBoardId(fresh);
    publishHotkeyItems(); // the same items, in their new folder
    // The name stays without an id, so the save dialog can offer it again. With the record going,
    // the items count as unsaved.
    setLoadedBoard(std::nullopt, m_loadedBoardName);
    setHasUnsavedChanges(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_SESSION_DETACHED"), {{QStringLiteral("count"), number(m_items.size())}});
}

// Leaves the working id alone: a new board has to be stored under that id first, or its files
// would be looked for in another folder.
void BoardSession::attachToSavedBoard(const QUuid& id, const QString& name) { setLoadedBoard(id, name); }

// --- Saving ------------------------------------------------------------------------

BoardSession::SaveOutcome BoardSession::save(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return SaveOutcome::refused;
    // Strings of a long list may still be on their way and have to be in m_items before it is
    // stored.
    finishAdding();
    // A refused update is not an end here: it goes on to the new board below, whose outcome tells
    // the caller which of the two took place.
    if (m_loadedBoardId && library().update(*m_loadedBoardId, trimmed, m_items)) {
        library().pruneOrphanAssets(*m_loadedBoardId);
        setLoadedBoard(m_loadedBoardId, trimmed);
        setHasUnsavedChanges(false);
        return SaveOutcome::updated;
    }
    // A new board, or one the library no longer has: stored under the
    // working id, whose folder holds this session's files.
    Board board;
    board.id = m_workingBoardId;
    board.name = trimmed;
    board.items = m_items;
    board.createdAt = board.updatedAt = m_clock->now();
    library().addNewBoard(board);
    attachToSavedBoard(board.id, trimmed);
    setHasUnsavedChanges(false);
    return SaveOutcome::savedAsNew;
}

QString BoardSession::updatedNotice(const QString& name)
{
    return QStringLiteral("Updated \u201C") + name + QStringLiteral("\u201D");
}

// --- New boards -----------------------------------------------------------------------

std::pair<int, int> BoardSession::loadFromClipboardItems(const QList<ClipboardItem>& clipboardItems)
{
    // An empty choice leaves the open board untouched; anything else replaces it.
    if (clipboardItems.isEmpty())
        return {0, 0};
    setLastPastedIndex(std::nullopt);
    setLoadedBoard(std::nullopt, std::nullopt);
    // Set before any image is stored, since saveAssetData below writes into this id's folder.
    setWorkingBoardId(QUuid::createUuid());
    setHasUnsavedChanges(false);

    DiagnosticLogger& log = DiagnosticLogger::shared();
    QList<BoardItem> items;
    int skipped = 0;
    // The files' copies are made together, off the GUI thread when large;
    // their items hold their places meanwhile.
    QStringList filePaths;
    QList<qsizetype> fileSlots;
    for (int p = 0; p < clipboardItems.size(); ++p) {
        const ClipboardItem& source = clipboardItems.at(p);
        BoardItem item;
        // An image entry without picture data is not skipped: it falls through to the file or text
        // branch.
        if (source.isImage && !source.image.isNull()) {
            const QByteArray png = source.image.pngData();
            if (png.isEmpty()) {
                log.log(QStringLiteral("BOARD_LOAD_IMAGE_NO_DATA"), {{QStringLiteral("index"), number(p + 1)}});
                // Later numbers do not close up after a skip: labels use the place in the choice,
                // so the third entry is "Image 3" even when the second was left out.
                ++skipped;
                continue;
            }
            FileError error;
            const auto saved = library().saveAssetData(m_workingBoardId, png, QStringLiteral("png"), &error);
            if (!saved) {
                log.log(QStringLiteral("BOARD_LOAD_IMAGE_FAILED"), {{QStringLiteral("error"), error.logText()}});
                ++skipped;
                continue;
            }
            item.type = BoardItemType::image;
            item.label = QStringLiteral("Image ") + number(p + 1);
            item.assetFilename = saved->filename;
            item.mimeType = QStringLiteral("image/png");
            item.fileSize = saved->size;
        } else if (source.isFile && source.fileURL()) {
            const QString path = source.fileURL()->toLocalFile();
            const QString extension = QFileInfo(path).suffix().toLower();
            if (!QFileInfo::exists(path)) {
                log.log(QStringLiteral("BOARD_LOAD_FILE_FAILED"), {{QStringLiteral("error"), QStringLiteral("BoardStore 1")}});
                ++skipped;
                continue;
            }
            item.type = BoardFileTypes::itemType(BoardFileTypes::category(extension));
            item.label = QFileInfo(path).completeBaseName();
            item.mimeType = BoardFileTypes::mimeType(extension);
            // The size before the append is the index this item is about to get. Text, file, text,
            // file gives the slots 1 and 3.
            fileSlots.append(items.size());
            filePaths.append(path);
        } else {
            item.type = BoardItemType::text;
            item.content = source.content.toString();
            const std::optional<QStringView> line = firstWordyLine(item.content);
            // The content is kept as it came; only the label is trimmed, and a text without words
            // is called by its place.
            item.label = line ? PerceivedText::left(TextLines::trimmedSpacesAndTabs(*line).toString(), 40)
                              : QStringLiteral("Item ") + number(p + 1);
        }
        items.append(item);
    }
    if (filePaths.isEmpty()) {
        setItemsAndNotify(items);
        log.log(QStringLiteral("BOARD_LOAD"), {{QStringLiteral("count"), number(items.size())},
                                               {QStringLiteral("format"), QStringLiteral("picker")},
                                               {QStringLiteral("skipped"), number(skipped)}});
        return {int(items.size()), skipped};
    }
    // The board shows its items once the files are there; the items of the
    // board before are gone at once, as their folder is no longer this one.
    setItemsAndNotify({});
    // Shared with the callback, which may run within saveAssets or long after this function has
    // returned.
    auto result = std::make_shared<std::optional<std::pair<int, int>>>();
    // Told by the counts returned while still here; by notices once later.
    auto returned = std::make_shared<bool>(false);
    const QUuid board = m_workingBoardId;
    const quint64 epoch = m_epoch;
    QPointer<BoardSession> self(this);
    const QString name = filePaths.size() == 1 ? QFileInfo(filePaths.first()).fileName()
                                               : QStringLiteral("%1 files").arg(filePaths.size());
    library().saveAssets(board, filePaths, name,
                         [self, board, epoch, items, fileSlots, filePaths, skipped, result,
                          returned](const QList<BoardStore::AssetOutcome>& outcomes) mutable {
                             if (!self)
                                 return;
                             // Another board has come: the copies are taken out of the folder they
                             // went to, and the open board's items are left alone.
                             if (self->m_epoch != epoch) {
                                 for (const BoardStore::AssetOutcome& outcome : outcomes)
                                     if (outcome.saved)
                                         self->library().deleteAsset(board, outcome.saved->filename);
                                 return;
                             }
                             QStringList failed;
                             // From the last slot to the first, so that removing an item does not
                             // shift the slots still to be handled. With slots 1 and 3, removing
                             // item 1 first would leave 3 pointing past its item. The failed names
                             // are put in front to keep the order of the choice.
                             for (qsizetype k = fileSlots.size() - 1; k >= 0; --k) {
                                 const BoardStore::AssetOutcome outcome = outcomes.value(k);
                                 if (!outcome.saved) {
                                     DiagnosticLogger::shared().log(QStringLiteral("BOARD_LOAD_FILE_FAILED"),
                                                                    {{QStringLiteral("error"), outcome.error.logText()}});
                                     failed.prepend(QFileInfo(filePaths.at(k)).fileName());
                                     items.removeAt(fileSlots.at(k));
                                     continue;
                                 }
                                 items[fileSlots.at(k)].assetFilename = outcome.saved->filename;
                                 items[fileSlots.at(k)].fileSize = outcome.saved->size;
                             }
                             // What the user added meanwhile comes after them.
                             self->setItemsAndNotify(items + self->m_items);
                             DiagnosticLogger::shared().log(QStringLiteral("BOARD_LOAD"),
                                                            {{QStringLiteral("count"), number(items.size())},
                                                             {QStringLiteral("format"), QStringLiteral("picker")},
                                                             {QStringLiteral("skipped"), number(skipped + failed.size())}});
                             *result = std::pair<int, int>{int(items.size()), skipped + int(failed.size())};
                             // After the return the caller has its counts already and cannot learn
                             // of a failure from them, so each failed file gets a notice.
                             if (*returned)
                                 for (const QString& file : std::as_const(failed))
                                     Q_EMIT self->assetNotAdded(notAddedNotice(file));
                         });
    *returned = true;
    // Copied already (small files): the outcome is known.
    if (*result)
        return **result;
    // The files are still being copied: the count takes them all as arriving, and those that fail
    // are told by notices.
    return {int(items.size()), skipped};
}

void BoardSession::loadSampleBoard()
{
    setLastPastedIndex(std::nullopt);
    // A name but no id: the sample is not in the library, and saving it makes a new board.
    setLoadedBoard(std::nullopt, QStringLiteral("Sample Board"));
    // Before the items are made, as SampleBoard::items is handed this id along with the library.
    setWorkingBoardId(QUuid::createUuid());
    setHasUnsavedChanges(false);
    setItemsAndNotify(SampleBoard::items(library(), m_workingBoardId));
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_SAMPLE_LOADED"), {{QStringLiteral("total"), number(m_items.size())}});
}

QList<BoardItem> BoardSession::sampleItems() { return SampleBoard::textItems(); }

QString BoardSession::sampleFileContent() { return SampleBoard::fileContent(); }

} // namespace quorvane

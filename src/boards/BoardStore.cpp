/*
 * Holds the saved boards in memory, hands the list to a writer after edits, and manages one asset
 * folder per board, named by the board's id. The list comes from a reader started in the
 * constructor; whichever comes first, a call that needs the list or the reader's own notice, takes
 * the result through adopt(). An edit looks its board up by id, changes the list, emits
 * boardsChanged() and then calls persist(). Work that copies files finishes in a callback, which
 * looks boards up again because the list may have changed meanwhile. The open board's session
 * shares these folders, so deleting a board and moving items go through it too.
 */
#include "boards/BoardStore.h"

#include "boards/AssetName.h"
#include "boards/BoardLibraryFile.h"
#include "boards/BoardSession.h"
#include "platform/AtomicFileWriter.h"
#include "platform/PrivateFolder.h"
#include "platform/Clock.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// Returns a reference to the pointer itself, so create() and destroyShared() can set it. As a
// plain static pointer it starts out null, and nothing deletes the store at program exit unless
// destroyShared() is called.
BoardStore*& sharedInstance()
{
    static BoardStore* instance = nullptr;
    return instance;
}

// Uses the byte encoding QFile uses for names, so that std::filesystem and Qt reach the same file
// when a path has non-ASCII letters.
fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// A caller that does not need the reason passes null.
void setError(FileError* out, FileError error)
{
    if (out)
        *out = std::move(error);
}

QString newAssetStem() { return uuidText(QUuid::createUuid()); }

QString suffixAfterLastDot(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must not be the first character: ".profile" has no suffix, "archive.tar.gz" gives
    // "gz", and a name ending in a dot gives an empty one.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString count(qsizetype n) { return QString::number(n); }

} // namespace

BoardStore::BoardStore(const QString& baseDirectory, const Clock* clock, QObject* parent)
    : QObject(parent)
    , m_baseDirectory(baseDirectory)
    , m_clock(clock ? clock : &Clock::system())
    , m_writer([this](const QString& error) {
        // Queued to the store's own thread, so listeners to saveFailed() run there whichever
        // thread the writer reports from. Qt drops the call if the store is destroyed before it is
        // delivered.
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT saveFailed(error); }, Qt::QueuedConnection);
    })
{
    // A failure shows later, as failed writes that are logged.
    PrivateFolder::ensure(m_baseDirectory);
    PrivateFolder::ensure(assetsBaseDirectory());
    // Copies the end of a process cut short, known by the name they were
    // made under: no board names them.
    for (const QString& partial : BoardAssetCopier::sweepPartials(assetsBaseDirectory()))
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_PARTIAL_COPY_REMOVED"), {{QStringLiteral("name"), partial}});
    // Queued as well, so loaded() comes in a later event-loop turn, and code that connects right
    // after constructing the store still hears it.
    m_reader = std::make_unique<BoardLibraryReader>(filePath(), *m_clock, [this] {
        QMetaObject::invokeMethod(this, &BoardStore::announceLoaded, Qt::QueuedConnection);
    });
}

// The body runs before the members are destroyed, so the writer drains while the store is still
// whole.
BoardStore::~BoardStore() { m_writer.drain(); }

BoardStore& BoardStore::shared()
{
    // create() must have run before. The assertion checks this in debug builds only, so code that
    // cannot be sure asks exists() first.
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

bool BoardStore::exists() { return sharedInstance() != nullptr; }

BoardStore& BoardStore::create(const QString& baseDirectory)
{
    // The first call decides the folder: a later call gets the same store and its baseDirectory is
    // ignored.
    if (!sharedInstance())
        sharedInstance() = new BoardStore(baseDirectory);
    return *sharedInstance();
}

void BoardStore::destroyShared()
{
    delete sharedInstance();
    // Reset so that exists() turns false and create() can build a new store, possibly on another
    // folder.
    sharedInstance() = nullptr;
}

QString BoardStore::filePath() const { return m_baseDirectory + QStringLiteral("/boards.json"); }

QString BoardStore::assetsBaseDirectory() const { return m_baseDirectory + QStringLiteral("/assets"); }

// Only builds the path; ensureAssetDirectory() is what makes the folder.
QString BoardStore::assetDirectoryPath(const QUuid& boardId) const
{
    return assetsBaseDirectory() + QLatin1Char('/') + uuidText(boardId);
}

// None when AssetName::pathIn() turns the name down. Callers then leave the file alone, so a
// stored file name does not reach the file system unchecked.
std::optional<QString> BoardStore::assetFilePath(const QUuid& boardId, const QString& filename, const QString& use) const
{
    return AssetName::pathIn(assetDirectoryPath(boardId), filename, use);
}

QDateTime BoardStore::now() const { return m_clock->now(); }

// Const because plain readers such as boards() call it; the cast keeps the late loading out of
// their sight. Once the list is adopted it returns at once.
void BoardStore::ensureLoaded() const
{
    if (m_loaded)
        return;
    auto* self = const_cast<BoardStore*>(this);
    // Counts the times the list was needed before the reader was done.
    if (!m_reader->isDone())
        ++self->m_loadWaits;
    self->adopt(self->m_reader->take());
}

void BoardStore::adopt(BoardLibraryFile::LoadResult result)
{
    // Set before anything else, because the sweep at the end calls ensureLoaded() again: with the
    // flag still false it would reach for a reader that is already gone.
    m_loaded = true;
    m_reader.reset();
    m_boards = std::move(result.boards);
    m_droppedIds = result.droppedIds;
    // The set-aside file may still name asset folders.
    m_sweepAllowed = !result.unreadable;
    // Saving would overwrite the one file that still holds what could not be read. With one
    // dropped board and no aside path, writes are blocked; with the same board and an aside path
    // they go on, since the old content is kept there.
    m_writesBlocked = (result.unreadable || result.droppedBoards > 0) && result.asidePath.isEmpty();
    if (!result.asidePath.isEmpty())
        m_keptAsidePath = result.asidePath;
    if (result.records)
        m_writer.setRecords(filePath(), std::move(*result.records));
    // The exchange empties the stored request first, so it runs once. keep() is asked now rather
    // than when the sweep was requested, and so names the boards in use at this moment.
    if (const auto keep = std::exchange(m_sweepKeep, {}))
        sweepOrphanAssetFolders(keep());
}

void BoardStore::announceLoaded()
{
    // The reader is at its end: what is left of it is no wait.
    if (!m_loaded && m_reader)
        adopt(m_reader->take());
    // The list may have been adopted earlier by ensureLoaded(), which emits nothing; the signal
    // still comes from here, and at most once.
    if (!std::exchange(m_loadAnnounced, true))
        Q_EMIT loaded();
}

// A reference to the live list, not a copy: do not keep iterators or element references across an
// edit. board() returns a copy that stays valid.
const QList<Board>& BoardStore::boards() const
{
    ensureLoaded();
    return m_boards;
}

std::optional<QString> BoardStore::keptAsidePath() const
{
    ensureLoaded();
    return m_keptAsidePath;
}

void BoardStore::setBoards(const QList<Board>& boards)
{
    // Loading first keeps a result that arrives later from replacing the list given here. The new
    // list is not written: the caller calls persist() for that.
    ensureLoaded();
    m_boards = boards;
    Q_EMIT boardsChanged();
}

std::optional<Board> BoardStore::board(const QUuid& id) const
{
    const int i = indexOf(id);
    return i < 0 ? std::nullopt : std::optional<Board>(m_boards.at(i));
}

// The first match or -1. The position holds only until the list changes, so callbacks that run
// later look it up again. Since it loads the list first, callers that begin with it may use
// m_boards directly.
int BoardStore::indexOf(const QUuid& id) const
{
    ensureLoaded();
    for (int i = 0; i < m_boards.size(); ++i)
        if (m_boards.at(i).id == id)
            return i;
    return -1;
}

// Hands the whole list to the writer, not only the board that changed. While writes are blocked
// the edits stay in memory and each attempt is logged and announced by saveFailed().
void BoardStore::persist()
{
    ensureLoaded();
    if (m_writesBlocked) {
        // The file that could not be read stays as it is.
        const QString error = QStringLiteral("the unreadable library file could not be set aside");
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_PERSIST_FAILED"), {{QStringLiteral("error"), error}});
        Q_EMIT saveFailed(error);
        return;
    }
    m_writer.save(filePath(), m_boards);
}

void BoardStore::drain() { m_writer.drain(); }

void BoardStore::stopReading()
{
    if (m_loaded)
        return;
    m_reader.reset();
    // What was read is not the whole list: it must never replace the file.
    BoardLibraryFile::LoadResult none;
    // With no aside path set, adopt() turns this into blocked writes and a forbidden sweep.
    // Without the latter, the empty list would make every board's asset folder look like an
    // orphan.
    none.unreadable = true;
    adopt(std::move(none));
}

// --- Asset files -----------------------------------------------------------

std::optional<QString> BoardStore::ensureAssetDirectory(const QUuid& boardId, FileError* error) const
{
    const QString dir = assetDirectoryPath(boardId);
    // Cleared so that an older failure's code is not reported. ENOTDIR stands in when the folder
    // could not be made but errno was left at zero.
    errno = 0;
    if (!PrivateFolder::ensure(dir)) {
        setError(error, FileError::fromErrno(errno ? errno : ENOTDIR));
        return std::nullopt;
    }
    return dir;
}

std::optional<BoardStore::SavedAsset> BoardStore::saveAssetData(const QUuid& boardId, const QByteArray& data,
                                                                const QString& fileExtension, FileError* error)
{
    const std::optional<QString> dir = ensureAssetDirectory(boardId, error);
    if (!dir)
        return std::nullopt;
    // The extension comes without its dot: "png" gives the id, a dot and "png". A fresh id for
    // each file means an existing asset is not overwritten.
    const QString name = newAssetStem() + QLatin1Char('.') + fileExtension;
    QString writeError;
    if (!AtomicFileWriter::write(*dir + QLatin1Char('/') + name, data, &writeError)) {
        setError(error, FileError{QStringLiteral("AtomicFileWriter"), 1, writeError});
        return std::nullopt;
    }
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ASSET_DATA_SAVED"),
                                   {{QStringLiteral("boardID"), uuidText(boardId)},
                                    {QStringLiteral("size"), count(data.size())},
                                    {QStringLiteral("ext"), fileExtension}});
    return SavedAsset{name, data.size()};
}

namespace {

QString newAssetName(const QString& sourcePath)
{
    // Only the suffix survives from the source name: "Holiday.JPG" becomes a new id followed by
    // ".JPG", and a source without a suffix gets the bare id.
    const QString extension = suffixAfterLastDot(sourcePath);
    return newAssetStem() + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

void logSaved(const QUuid& boardId, const QString& name, qint64 size)
{
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ASSET_SAVED"), {{QStringLiteral("boardID"), uuidText(boardId)},
                                                                          {QStringLiteral("size"), count(size)},
                                                                          {QStringLiteral("ext"), suffixAfterLastDot(name)}});
}

} // namespace

// Calls `done` with one outcome per source path, in the order given. That happens before this
// returns when no source exists or the folder cannot be made, otherwise when the copier reports,
// so callers must cope with both.
void BoardStore::saveAssets(const QUuid& boardId, const QStringList& sourcePaths, const QString& name,
                            std::function<void(const QList<AssetOutcome>&)> done)
{
    // Sources that are not there fail at once, and alone make no folder.
    const FileError missing{QStringLiteral("BoardStore"), 1, QStringLiteral("Source file does not exist")};
    QList<AssetOutcome> outcomes(sourcePaths.size(), AssetOutcome{std::nullopt, missing});
    // Maps each copy back to its source. With three sources of which the second is missing, this
    // is [0, 2], so the result of copy 1 goes to outcome 2 while outcome 1 keeps its "does not
    // exist" error.
    QList<qsizetype> present;
    for (qsizetype i = 0; i < sourcePaths.size(); ++i)
        if (QFileInfo::exists(sourcePaths.at(i)))
            present.append(i);
    if (present.isEmpty()) {
        done(outcomes);
        return;
    }
    FileError folderError;
    const std::optional<QString> dir = ensureAssetDirectory(boardId, &folderError);
    if (!dir) {
        for (const qsizetype i : std::as_const(present))
            outcomes[i].error = folderError;
        done(outcomes);
        return;
    }
    QList<BoardAssetCopier::Copy> copies;
    QStringList names;
    for (const qsizetype i : std::as_const(present)) {
        names.append(newAssetName(sourcePaths.at(i)));
        copies.append({sourcePaths.at(i), *dir + QLatin1Char('/') + names.last()});
    }
    // Everything is captured by value, since this function may have returned by the time the
    // copies are done; `mutable` lets the callback fill in its own outcomes. A failed copy sets
    // its own error and the others are still recorded.
    m_copier.copy(copies, name,
                  [boardId, names, present, outcomes, done = std::move(done)](
                      const QList<BoardAssetCopier::Outcome>& copied) mutable {
                      for (qsizetype k = 0; k < copied.size(); ++k) {
                          AssetOutcome& outcome = outcomes[present.at(k)];
                          if (!copied.at(k).size) {
                              outcome.error = copied.at(k).error;
                              continue;
                          }
                          logSaved(boardId, names.at(k), *copied.at(k).size);
                          outcome = {SavedAsset{names.at(k), *copied.at(k).size}, {}};
                      }
                      done(outcomes);
                  });
}

void BoardStore::deleteAsset(const QUuid& boardId, const QString& filename)
{
    const std::optional<QString> path = assetFilePath(boardId, filename, QStringLiteral("delete"));
    if (!path)
        return;
    std::error_code ignored;
    // A file that is already gone is no error. One that cannot be removed stays behind until a
    // later prune of the folder.
    fs::remove_all(toPath(*path), ignored);
}

void BoardStore::deleteAssetDirectory(const QUuid& boardId)
{
    std::error_code ignored;
    fs::remove_all(toPath(assetDirectoryPath(boardId)), ignored);
}

void BoardStore::pruneOrphanAssets(const QUuid& boardId)
{
    // Goes by the stored board's items, not the session's, so it belongs after an update has been
    // stored. An id that is not in the list removes nothing: with no items to compare, all its
    // files would look unused.
    const int i = indexOf(boardId);
    if (i < 0)
        return;
    QSet<QString> referenced;
    for (const BoardItem& item : m_boards.at(i).items)
        if (item.assetFilename)
            referenced.insert(*item.assetFilename);
    const QDir dir(assetDirectoryPath(boardId));
    if (!dir.exists())
        return;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // A file still being copied belongs to an item on its way, under its
    // partial name until it is whole.
    const QSet<QString> copying = m_copier.pendingTargets();
    for (const QString& name : names) {
        // Strips the partial prefix to get the name the file will have when finished. The lookup
        // is by full path, which must be spelled as saveAssets() builds it: folder, slash, name.
        const QString whole = name.startsWith(BoardAssetCopier::partialPrefix())
                                  ? name.mid(BoardAssetCopier::partialPrefix().size())
                                  : name;
        if (referenced.contains(name) || copying.contains(dir.filePath(whole)))
            continue;
        std::error_code ignored;
        fs::remove_all(toPath(dir.filePath(name)), ignored);
    }
}

void BoardStore::touchUsed(const QUuid& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    // The time of last use and of the last edit share this field.
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
}

// `keep` is a function so that it can be asked once the list is there. A second request before
// then replaces the first.
void BoardStore::sweepOrphanAssetFoldersOnceLoaded(std::function<QSet<QUuid>()> keep)
{
    if (m_loaded)
        sweepOrphanAssetFolders(keep());
    else
        m_sweepKeep = std::move(keep);
}

// Removes whatever lies directly in the assets folder, files included, unless its name is an id to
// keep. Returns how many entries went.
int BoardStore::sweepOrphanAssetFolders(const QSet<QUuid>& keep)
{
    ensureLoaded();
    if (!m_sweepAllowed)
        return 0;
    // Entries are compared below with the folder name in upper case, so uuidText() has to give
    // upper case for a board's folder to be recognised.
    QSet<QString> kept;
    for (const Board& board : m_boards)
        kept.insert(uuidText(board.id));
    // Ids the caller vouches for, such as a new board's working folder, which no board in the list
    // names yet.
    for (const QUuid& id : keep)
        kept.insert(uuidText(id));
    // Boards the loader left out are missing from m_boards, but their files may still be wanted.
    for (const QUuid& id : m_droppedIds)
        kept.insert(uuidText(id));
    // Library files set aside as unreadable may still name boards whose
    // files the user would want back.
    static const QRegularExpression uuidPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    const QDir base(m_baseDirectory);
    for (const QString& aside : base.entryList({QStringLiteral("boards.json.unreadable-*")}, QDir::Files | QDir::Hidden)) {
        QFile file(base.filePath(aside));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Searched as plain text, because the file may not parse; bytes that are not valid UTF-8
        // do not stop the search. Item ids match too, which only adds names that no folder bears.
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = uuidPattern.globalMatch(text); it.hasNext();)
            kept.insert(it.next().captured().toUpper());
    }
    const QDir assets(assetsBaseDirectory());
    int removed = 0;
    const QStringList names =
        assets.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        if (kept.contains(name.toUpper()))
            continue;
        std::error_code ec;
        fs::remove_all(toPath(assets.filePath(name)), ec);
        // An entry that could not be removed is not counted and is tried again by the next sweep.
        if (!ec)
            ++removed;
    }
    if (removed > 0)
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_ASSETS_SWEPT"), {{QStringLiteral("count"), count(removed)}});
    return removed;
}

// --- Operations on the list -------------------------------------------------

bool BoardStore::rename(const QUuid& id, const QString& name)
{
    const QString trimmed = name.trimmed();
    const int i = indexOf(id);
    if (trimmed.isEmpty() || i < 0)
        return false;
    // The trimmed name is stored, so "  Mail " becomes "Mail". A blank name or an unknown id has
    // already returned false with nothing changed.
    m_boards[i].name = trimmed;
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_RENAME"), {{QStringLiteral("id"), uuidText(id)},
                                                                     {QStringLiteral("nameLen"),
                                                                      count(PerceivedText::length(trimmed))}});
    return true;
}

// For "Notes" it tries "Notes copy", then "Notes copy 2" up to "Notes copy 1000", and after that
// adds eight characters of a new id. Names are compared exactly, so case counts.
QString BoardStore::uniqueCopyName(const QString& base) const
{
    ensureLoaded();
    QSet<QString> names;
    for (const Board& board : m_boards)
        names.insert(board.name);
    const QString first = base + QStringLiteral(" copy");
    if (!names.contains(first))
        return first;
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = first + QLatin1Char(' ') + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
    return first + QStringLiteral(" (") + uuidText(QUuid::createUuid()).left(8) + QLatin1Char(')');
}

// Unlike uniqueCopyName(), it gives the base itself when that is free; otherwise "Notes" becomes
// "Notes (2)", then "Notes (3)" and so on.
QString BoardStore::uniqueName(const QString& base) const
{
    ensureLoaded();
    QSet<QString> names;
    for (const Board& board : m_boards)
        names.insert(board.name);
    if (!names.contains(base))
        return base;
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!names.contains(candidate))
            return candidate;
    }
    return base + QStringLiteral(" (") + uuidText(QUuid::createUuid()).left(8) + QLatin1Char(')');
}

void BoardStore::copyAssetDirectory(const QUuid& fromBoardId, const QUuid& toBoardId, const QString& name,
                                    std::function<void(bool copied, const QString& error)> done)
{
    const QFileInfo sourceFolder(assetDirectoryPath(fromBoardId));
    // A board without files may have no folder. That counts as copied, and `done` runs before this
    // returns.
    if (!sourceFolder.isDir()) {
        done(true, QString());
        return;
    }
    m_copier.copy({{sourceFolder.filePath(), assetDirectoryPath(toBoardId)}}, name,
                  [done = std::move(done)](const QList<BoardAssetCopier::Outcome>& copied) {
                      // The whole folder is a single copy, so only the first outcome matters.
                      // value(0) gives an empty error instead of reading past the end should the
                      // list be empty.
                      const bool ok = !copied.isEmpty() && copied.first().size.has_value();
                      done(ok, ok ? QString() : copied.value(0).error.message);
                  });
}

bool BoardStore::moveAssetDirectory(const QUuid& fromBoardId, const QUuid& toBoardId, QString* error)
{
    const QString from = assetDirectoryPath(fromBoardId);
    if (!QFileInfo(from).isDir())
        return true;
    // The folder changes its name: nothing is copied, whatever its size.
    std::error_code ec;
    // Fails, for example, when the target folder exists and is not empty, or lies on another file
    // system.
    fs::rename(toPath(from), toPath(assetDirectoryPath(toBoardId)), ec);
    if (!ec)
        return true;
    // Renamed it could not be: copied then, as the folder is about to go.
    const QString renameError = QString::fromStdString(ec.message());
    ec.clear();
    // Links are copied as links, not followed. The source folder stays where it is after this
    // path; removing it is left to the caller.
    fs::copy(toPath(from), toPath(assetDirectoryPath(toBoardId)),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // A folder an earlier version made open to others is not copied so.
    PrivateFolder::narrow(assetDirectoryPath(toBoardId));
    if (ec && error)
        *error = renameError + QStringLiteral("; ") + QString::fromStdString(ec.message());
    return !ec;
}

void BoardStore::duplicate(const QUuid& id, std::function<void(const std::optional<Board>&)> done)
{
    const int i = indexOf(id);
    if (i < 0) {
        if (done)
            done(std::nullopt);
        return;
    }
    // A copy, because the list may change while the files are copied: the duplicate is made even
    // if the source board is deleted meanwhile.
    const Board source = m_boards.at(i);
    // Built from a blank board, so pin and accent colour are not carried over. Items get new ids
    // and lose their user labels, but keep their asset file names: the folder is copied whole, so
    // the same names are valid in the new one.
    Board copy;
    copy.id = QUuid::createUuid();
    for (const BoardItem& item : source.items) {
        BoardItem itemCopy = item;
        itemCopy.id = QUuid::createUuid();
        itemCopy.customLabel.reset();
        copy.items.append(itemCopy);
    }
    // The copy joins the list once its files are there.
    copyAssetDirectory(source.id, copy.id, source.name, [this, source, copy, done](bool copied, const QString& error) mutable {
        if (!copied)
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE_ASSETS_FAILED"), {{QStringLiteral("error"), error}});
        // The name is chosen only now, since another board may have taken it during the copy.
        copy.name = uniqueCopyName(source.name);
        copy.createdAt = copy.updatedAt = now();
        m_boards.insert(0, copy);
        Q_EMIT boardsChanged();
        persist();
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE"),
                                       {{QStringLiteral("from"), uuidText(source.id)},
                                        {QStringLiteral("to"), uuidText(copy.id)},
                                        {QStringLiteral("count"), count(copy.items.size())}});
        if (done)
            done(copy);
    });
}

// Replaces name and items as a whole. None means nothing changed, because the name is blank or the
// board is gone. Files the new items no longer name stay until pruneOrphanAssets().
std::optional<Board> BoardStore::update(const QUuid& id, const QString& name, const QList<BoardItem>& items)
{
    const QString trimmed = name.trimmed();
    const int i = indexOf(id);
    if (trimmed.isEmpty() || i < 0)
        return std::nullopt;
    m_boards[i].name = trimmed;
    m_boards[i].items = items;
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_UPDATE"), {{QStringLiteral("id"), uuidText(id)},
                                                                     {QStringLiteral("nameLen"),
                                                                      count(PerceivedText::length(trimmed))},
                                                                     {QStringLiteral("count"), count(items.size())}});
    return m_boards.at(i);
}

void BoardStore::reorderBoard(const QUuid& sourceId, const QUuid& targetId)
{
    if (sourceId == targetId)
        return;
    const int from = indexOf(sourceId);
    const int target = indexOf(targetId);
    if (from < 0 || target < 0)
        return;
    // Pinned and unpinned boards are ordered among themselves only.
    if (m_boards.at(from).isPinned != m_boards.at(target).isPinned)
        return;
    const Board moved = m_boards.takeAt(from);
    // The moved board ends at the index the target had. In A B C D, A dropped on C gives B C A D,
    // while D dropped on B gives A D B C: after the target going down, before it going up.
    const int to = std::min<int>(target, int(m_boards.size()));
    m_boards.insert(to, moved);
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_LIST_REORDER"), {{QStringLiteral("id"), uuidText(sourceId)},
                                                                           {QStringLiteral("from"), count(from)},
                                                                           {QStringLiteral("to"), count(to)}});
}

void BoardStore::togglePinned(const QUuid& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    // updatedAt is left alone: pinning is neither an edit nor a use of the board.
    m_boards[i].isPinned = !m_boards[i].isPinned;
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_PIN_TOGGLE"),
                                   {{QStringLiteral("id"), uuidText(id)},
                                    {QStringLiteral("pinned"), m_boards[i].isPinned ? QStringLiteral("yes")
                                                                                    : QStringLiteral("no")}});
}

void BoardStore::setAccentColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    const int i = indexOf(id);
    // Choosing the same colour again causes no signal, no write and no new time stamp. No colour
    // clears the accent.
    if (i < 0 || m_boards.at(i).accentColor == color)
        return;
    m_boards[i].accentColor = color;
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ACCENT_SET"),
                                   {{QStringLiteral("id"), uuidText(id)},
                                    {QStringLiteral("color"), color ? rawValue(*color) : QStringLiteral("none")}});
}

void BoardStore::deleteBoard(const QUuid& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    // The open board would otherwise lose its files with the folder.
    if (m_session)
        m_session->detachFromBoard(id, *this);
    // The index was found before the session was detached, so detachFromBoard() must not alter the
    // list. The folder goes last, so that no listed board is left without its files.
    m_boards.removeAt(i);
    Q_EMIT boardsChanged();
    persist();
    deleteAssetDirectory(id);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_DELETE"), {{QStringLiteral("id"), uuidText(id)}});
}

// Puts the board first, exactly as given. The caller sees to a fresh id, a free name, the dates
// and the files in the board's folder.
void BoardStore::addNewBoard(const Board& board)
{
    ensureLoaded();
    m_boards.insert(0, board);
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_IMPORTED"),
                                   {{QStringLiteral("id"), uuidText(board.id)},
                                    {QStringLiteral("nameLen"), count(PerceivedText::length(board.name))},
                                    {QStringLiteral("count"), count(board.items.size())}});
}

// --- Moves between boards ---------------------------------------------------

void BoardStore::moveItems(const QSet<QUuid>& itemIds, const QList<BoardItem>& sourceItems,
                           const std::optional<QUuid>& sourceBoardId, const QUuid& toBoardId, bool asCopy,
                           std::function<void(int placed)> done)
{
    // Holds `done` by reference, so it serves only the early returns; further down `done` is moved
    // into the callback and this must no longer be called.
    const auto finish = [&done](int placed) {
        if (done)
            done(placed);
    };
    if (itemIds.isEmpty() || (sourceBoardId && *sourceBoardId == toBoardId) || indexOf(toBoardId) < 0 || !m_session) {
        finish(0);
        return;
    }
    // The source items are the open board's: their files are in its folder.
    const QUuid sourceFolder = m_session->workingBoardId();
    QList<MovePlan> planned;
    QStringList paths; // of the planned files, in order
    // Walks the source items rather than the id set, so the moved items keep their order on the
    // board.
    for (const BoardItem& item : sourceItems) {
        if (!itemIds.contains(item.id))
            continue;
        BoardItem copy = item;
        // A new id, so that an item and its copy can be told apart; the plan remembers the old one
        // for the removal.
        copy.id = QUuid::createUuid();
        if (item.type == BoardItemType::text) {
            copy.assetFilename.reset();
            copy.mimeType.reset();
            copy.fileSize.reset();
        } else if (item.assetFilename) {
            const std::optional<QString> path = assetFilePath(sourceFolder, *item.assetFilename, QStringLiteral("move"));
            if (!path) {
                DiagnosticLogger::shared().log(QStringLiteral("BOARD_MOVE_ASSET_FAILED"),
                                               {{QStringLiteral("filename"), *item.assetFilename},
                                                {QStringLiteral("error"), QStringLiteral("BoardStore 1")}});
                continue;
            }
            // A path is added exactly when the plan names a file. placeMoved() relies on this to
            // pair outcomes with plans.
            paths.append(*path);
            planned.append({copy, item.id, item.assetFilename});
            continue;
        }
        planned.append({copy, item.id, std::nullopt});
    }
    if (planned.isEmpty()) {
        finish(0);
        return;
    }
    const QString name = planned.size() == 1 ? planned.first().copy.label : QStringLiteral("%1 items").arg(planned.size());
    // Large files are copied off the GUI thread; the items are placed when
    // they are there.
    saveAssets(toBoardId, paths, name,
               [this, planned, sourceBoardId, sourceFolder, toBoardId, asCopy,
                done = std::move(done)](const QList<AssetOutcome>& outcomes) {
                   // Runs before moveItems() returns when no planned file exists to be copied, as
                   // with text items alone.
                   const int placed = placeMoved(planned, outcomes, sourceBoardId, sourceFolder, toBoardId, asCopy);
                   if (done)
                       done(placed);
               });
}

// Second half of moveItems(), run once the files are copied. Only items whose file arrived are
// placed; the others stay on the source board. Boards and session are looked up afresh, as either
// may be gone by now.
int BoardStore::placeMoved(const QList<MovePlan>& planned, const QList<AssetOutcome>& outcomes,
                           const std::optional<QUuid>& sourceBoardId, const QUuid& sourceFolder, const QUuid& toBoardId,
                           bool asCopy)
{
    QList<BoardItem> newItems;
    QSet<QUuid> copied;
    QSet<QString> movedFiles; // the files of the placed items, in the open board's folder
    qsizetype next = 0;
    for (MovePlan each : planned) {
        if (each.file) {
            // Advances only for plans with a file, and before success is checked, so a failure
            // does not shift the rest. For text, picture, text, PDF, the picture takes outcome 0
            // and the PDF outcome 1.
            const AssetOutcome outcome = outcomes.value(next++);
            if (!outcome.saved) {
                DiagnosticLogger::shared().log(QStringLiteral("BOARD_MOVE_ASSET_FAILED"),
                                               {{QStringLiteral("filename"), *each.file},
                                                {QStringLiteral("error"), outcome.error.logText()}});
                continue;
            }
            each.copy.assetFilename = outcome.saved->filename;
            each.copy.fileSize = outcome.saved->size;
            movedFiles.insert(*each.file);
        }
        newItems.append(each.copy);
        copied.insert(each.from);
    }
    const int target = indexOf(toBoardId);
    if (newItems.isEmpty() || target < 0 || !m_session) {
        // The board went meanwhile: its copies go too.
        for (const BoardItem& item : std::as_const(newItems))
            if (item.assetFilename)
                deleteAsset(toBoardId, *item.assetFilename);
        return 0;
    }
    BoardSession& session = *m_session;

    // The target gains the items before the source loses them, so a stop in between leaves an item
    // on both boards rather than on neither.
    m_boards[target].items.append(newItems);
    m_boards[target].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();

    if (!asCopy) {
        QSet<QString> storedFiles; // files the stored source board still names
        // The stored source board can differ from the open session, which may hold unsaved edits,
        // so the two are cleaned separately. A draft has no stored board and skips this.
        if (sourceBoardId) {
            if (const int source = indexOf(*sourceBoardId); source >= 0) {
                QList<BoardItem> gone;
                QList<BoardItem> kept;
                for (const BoardItem& item : m_boards.at(source).items)
                    (copied.contains(item.id) ? gone : kept).append(item);
                for (const BoardItem& item : std::as_const(kept))
                    if (item.assetFilename)
                        storedFiles.insert(*item.assetFilename);
                // Items added since the last save are not in the stored board; if that goes for
                // all of them, there is nothing to write.
                if (!gone.isEmpty()) {
                    m_boards[source].items = kept;
                    m_boards[source].updatedAt = now();
                    Q_EMIT boardsChanged();
                    persist();
                }
                for (const BoardItem& item : std::as_const(gone))
                    if (item.assetFilename && !storedFiles.contains(*item.assetFilename))
                        deleteAsset(*sourceBoardId, *item.assetFilename);
            }
        }
        // Not marked as unsaved: the stored board has just lost the same items.
        session.remove(copied, false);
        // A saved board's session keeps removed files until the next save;
        // a moved item's file is in the other board now, so it goes at
        // once, unless something left behind still names it.
        QSet<QString> stillNamed;
        // sourceFolder was noted when the move began, and the session may show another board by
        // now, so both the folder's stored board and the session are asked. For a draft's folder
        // there is no owner and the session alone decides.
        if (const int owner = indexOf(sourceFolder); owner >= 0)
            for (const BoardItem& item : m_boards.at(owner).items)
                if (item.assetFilename)
                    stillNamed.insert(*item.assetFilename);
        for (const BoardItem& item : session.items())
            if (item.assetFilename)
                stillNamed.insert(*item.assetFilename);
        for (const QString& file : std::as_const(movedFiles))
            if (!stillNamed.contains(file))
                deleteAsset(sourceFolder, file);
    }
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_MOVE_ITEMS"),
                                   {{QStringLiteral("from"), sourceBoardId ? uuidText(*sourceBoardId) : QStringLiteral("draft")},
                                    {QStringLiteral("to"), uuidText(toBoardId)},
                                    {QStringLiteral("count"), count(copied.size())},
                                    {QStringLiteral("mode"), asCopy ? QStringLiteral("copy") : QStringLiteral("move")}});
    // The number of items placed, which is lower than the number asked for when a file could not
    // be copied.
    return int(copied.size());
}

} // namespace quorvane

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

BoardStore*& sharedInstance()
{
    static BoardStore* instance = nullptr;
    return instance;
}

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

FileError errorFrom(const std::error_code& ec)
{
    return FileError{QStringLiteral("posix"), ec.value(), QString::fromStdString(ec.message())};
}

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
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString count(qsizetype n) { return QString::number(n); }

} // namespace

BoardStore::BoardStore(const QString& baseDirectory, const Clock* clock, QObject* parent)
    : QObject(parent)
    , m_baseDirectory(baseDirectory)
    , m_clock(clock ? clock : &Clock::system())
    , m_writer([this](const QString& error) {
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT saveFailed(error); }, Qt::QueuedConnection);
    })
{
    // A failure shows later, as failed writes that are logged.
    PrivateFolder::ensure(m_baseDirectory);
    PrivateFolder::ensure(assetsBaseDirectory());
    load();
}

BoardStore::~BoardStore() { m_writer.drain(); }

BoardStore& BoardStore::shared()
{
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

bool BoardStore::exists() { return sharedInstance() != nullptr; }

BoardStore& BoardStore::create(const QString& baseDirectory)
{
    if (!sharedInstance())
        sharedInstance() = new BoardStore(baseDirectory);
    return *sharedInstance();
}

void BoardStore::destroyShared()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

QString BoardStore::filePath() const { return m_baseDirectory + QStringLiteral("/boards.json"); }

QString BoardStore::assetsBaseDirectory() const { return m_baseDirectory + QStringLiteral("/assets"); }

QString BoardStore::assetDirectoryPath(const QUuid& boardId) const
{
    return assetsBaseDirectory() + QLatin1Char('/') + uuidText(boardId);
}

std::optional<QString> BoardStore::assetFilePath(const QUuid& boardId, const QString& filename, const QString& use) const
{
    return AssetName::pathIn(assetDirectoryPath(boardId), filename, use);
}

QDateTime BoardStore::now() const { return m_clock->now(); }

void BoardStore::load()
{
    BoardLibraryFile file(filePath(), *m_clock);
    BoardLibraryFile::LoadResult result = file.load();
    m_boards = std::move(result.boards);
    m_droppedIds = result.droppedIds;
    // The set-aside file may still name asset folders.
    m_sweepAllowed = !result.unreadable;
    m_writesBlocked = (result.unreadable || result.droppedBoards > 0) && result.asidePath.isEmpty();
    if (!result.asidePath.isEmpty())
        m_keptAsidePath = result.asidePath;
}

void BoardStore::setBoards(const QList<Board>& boards)
{
    m_boards = boards;
    Q_EMIT boardsChanged();
}

std::optional<Board> BoardStore::board(const QUuid& id) const
{
    const int i = indexOf(id);
    return i < 0 ? std::nullopt : std::optional<Board>(m_boards.at(i));
}

int BoardStore::indexOf(const QUuid& id) const
{
    for (int i = 0; i < m_boards.size(); ++i)
        if (m_boards.at(i).id == id)
            return i;
    return -1;
}

void BoardStore::persist()
{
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

// --- Asset files -----------------------------------------------------------

std::optional<QString> BoardStore::ensureAssetDirectory(const QUuid& boardId, FileError* error) const
{
    const QString dir = assetDirectoryPath(boardId);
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

std::optional<BoardStore::SavedAsset> BoardStore::saveAsset(const QUuid& boardId, const QString& sourcePath,
                                                            FileError* error)
{
    const QFileInfo source(sourcePath);
    if (!source.exists()) {
        setError(error, FileError{QStringLiteral("BoardStore"), 1, QStringLiteral("Source file does not exist")});
        return std::nullopt;
    }
    const std::optional<QString> dir = ensureAssetDirectory(boardId, error);
    if (!dir)
        return std::nullopt;
    const QString extension = suffixAfterLastDot(sourcePath);
    const QString name = newAssetStem() + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    const QString target = *dir + QLatin1Char('/') + name;
    // A link given as the source stands for what it points at.
    const QString resolved = source.canonicalFilePath();
    std::error_code ec;
    if (source.isDir())
        fs::copy(toPath(resolved), toPath(target), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    else
        fs::copy_file(toPath(resolved), toPath(target), fs::copy_options::none, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(toPath(target), ignored);
        setError(error, errorFrom(ec));
        return std::nullopt;
    }
    // A copy keeps its source's mode; in the library it is the user's alone.
    PrivateFolder::narrow(target);
    const qint64 size = QFileInfo(target).size();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_ASSET_SAVED"), {{QStringLiteral("boardID"), uuidText(boardId)},
                                                                          {QStringLiteral("size"), count(size)},
                                                                          {QStringLiteral("ext"), extension}});
    return SavedAsset{name, size};
}

void BoardStore::deleteAsset(const QUuid& boardId, const QString& filename)
{
    const std::optional<QString> path = assetFilePath(boardId, filename, QStringLiteral("delete"));
    if (!path)
        return;
    std::error_code ignored;
    fs::remove_all(toPath(*path), ignored);
}

void BoardStore::deleteAssetDirectory(const QUuid& boardId)
{
    std::error_code ignored;
    fs::remove_all(toPath(assetDirectoryPath(boardId)), ignored);
}

void BoardStore::pruneOrphanAssets(const QUuid& boardId)
{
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
    for (const QString& name : names) {
        if (referenced.contains(name))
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
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
}

int BoardStore::sweepOrphanAssetFolders(const QSet<QUuid>& keep)
{
    if (!m_sweepAllowed)
        return 0;
    QSet<QString> kept;
    for (const Board& board : m_boards)
        kept.insert(uuidText(board.id));
    for (const QUuid& id : keep)
        kept.insert(uuidText(id));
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
    m_boards[i].name = trimmed;
    m_boards[i].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_RENAME"), {{QStringLiteral("id"), uuidText(id)},
                                                                     {QStringLiteral("nameLen"),
                                                                      count(PerceivedText::length(trimmed))}});
    return true;
}

QString BoardStore::uniqueCopyName(const QString& base) const
{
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

QString BoardStore::uniqueName(const QString& base) const
{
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

bool BoardStore::copyAssetDirectory(const QUuid& fromBoardId, const QUuid& toBoardId, QString* error)
{
    const QFileInfo sourceFolder(assetDirectoryPath(fromBoardId));
    if (!sourceFolder.isDir())
        return true;
    std::error_code ec;
    fs::copy(toPath(sourceFolder.filePath()), toPath(assetDirectoryPath(toBoardId)),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // A folder an earlier version made open to others is not copied so.
    PrivateFolder::narrow(assetDirectoryPath(toBoardId));
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

std::optional<Board> BoardStore::duplicate(const QUuid& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    const Board source = m_boards.at(i);
    Board copy;
    copy.id = QUuid::createUuid();
    copy.name = uniqueCopyName(source.name);
    if (QString error; !copyAssetDirectory(source.id, copy.id, &error))
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE_ASSETS_FAILED"), {{QStringLiteral("error"), error}});
    for (const BoardItem& item : source.items) {
        BoardItem itemCopy = item;
        itemCopy.id = QUuid::createUuid();
        itemCopy.customLabel.reset();
        copy.items.append(itemCopy);
    }
    copy.createdAt = copy.updatedAt = now();
    m_boards.insert(0, copy);
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_DUPLICATE"), {{QStringLiteral("from"), uuidText(source.id)},
                                                                        {QStringLiteral("to"), uuidText(copy.id)},
                                                                        {QStringLiteral("count"), count(copy.items.size())}});
    return copy;
}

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
    if (m_boards.at(from).isPinned != m_boards.at(target).isPinned)
        return;
    const Board moved = m_boards.takeAt(from);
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
    m_boards.removeAt(i);
    Q_EMIT boardsChanged();
    persist();
    deleteAssetDirectory(id);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_DELETE"), {{QStringLiteral("id"), uuidText(id)}});
}

void BoardStore::addNewBoard(const Board& board)
{
    m_boards.insert(0, board);
    Q_EMIT boardsChanged();
    persist();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_IMPORTED"),
                                   {{QStringLiteral("id"), uuidText(board.id)},
                                    {QStringLiteral("nameLen"), count(PerceivedText::length(board.name))},
                                    {QStringLiteral("count"), count(board.items.size())}});
}

// --- Moves between boards ---------------------------------------------------

int BoardStore::moveItems(const QSet<QUuid>& itemIds, const QList<BoardItem>& sourceItems,
                          const std::optional<QUuid>& sourceBoardId, const QUuid& toBoardId, bool asCopy)
{
    if (itemIds.isEmpty())
        return 0;
    if (sourceBoardId && *sourceBoardId == toBoardId)
        return 0;
    if (indexOf(toBoardId) < 0 || !m_session)
        return 0;
    // The source items are the open board's: their files are in its folder.
    BoardSession& session = *m_session;
    const QUuid sourceFolder = session.workingBoardId();

    QList<BoardItem> newItems;
    QSet<QUuid> copied;
    QSet<QString> movedFiles; // the files of the placed items, in the open board's folder
    for (const BoardItem& item : sourceItems) {
        if (!itemIds.contains(item.id))
            continue;
        BoardItem copy = item;
        copy.id = QUuid::createUuid();
        if (item.type == BoardItemType::text) {
            copy.assetFilename.reset();
            copy.mimeType.reset();
            copy.fileSize.reset();
        } else if (item.assetFilename) {
            FileError error{QStringLiteral("BoardStore"), 1, QStringLiteral("Source file does not exist")};
            std::optional<SavedAsset> saved;
            if (const auto path = assetFilePath(sourceFolder, *item.assetFilename, QStringLiteral("move")))
                saved = saveAsset(toBoardId, *path, &error);
            if (!saved) {
                DiagnosticLogger::shared().log(QStringLiteral("BOARD_MOVE_ASSET_FAILED"),
                                               {{QStringLiteral("filename"), *item.assetFilename},
                                                {QStringLiteral("error"), error.logText()}});
                continue;
            }
            copy.assetFilename = saved->filename;
            copy.fileSize = saved->size;
            movedFiles.insert(*item.assetFilename);
        }
        newItems.append(copy);
        copied.insert(item.id);
    }
    if (newItems.isEmpty())
        return 0;

    const int target = indexOf(toBoardId);
    m_boards[target].items.append(newItems);
    m_boards[target].updatedAt = now();
    Q_EMIT boardsChanged();
    persist();

    if (!asCopy) {
        QSet<QString> storedFiles; // files the stored source board still names
        if (sourceBoardId) {
            if (const int source = indexOf(*sourceBoardId); source >= 0) {
                QList<BoardItem> gone;
                QList<BoardItem> kept;
                for (const BoardItem& item : m_boards.at(source).items)
                    (copied.contains(item.id) ? gone : kept).append(item);
                for (const BoardItem& item : std::as_const(kept))
                    if (item.assetFilename)
                        storedFiles.insert(*item.assetFilename);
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
        session.remove(copied, false);
        // A saved board's session keeps removed files until the next save;
        // a moved item's file is in the other board now, so it goes at
        // once, unless something left behind still names it.
        QSet<QString> stillNamed;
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
    return int(copied.size());
}

} // namespace quorvane

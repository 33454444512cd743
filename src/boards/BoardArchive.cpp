/*
 * Packs a board and its asset files into one archive, and makes a new board from such an archive.
 * Import has two stages: readArchive() checks the manifest, the format version and the disk's
 * room, then copies assets into a folder named by a fresh board id; finishImport() adds the board
 * on the library's thread. Between the two the copied files belong to no board, so a finish that
 * fails deletes them. Items whose file cannot be had are left out and counted, without failing the
 * import.
 */
#include "boards/BoardArchive.h"

#include "boards/AssetName.h"
#include "boards/BoardStore.h"
#include "boards/InternetDate.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeArchive.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/JsonFields.h"
#include "store/PerceivedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <limits>

namespace quorvane::BoardArchive {

namespace {

const QString kManifestName = QStringLiteral("board.json");
// Ends in a slash because it serves both as the folder's own entry and as the prefix of each
// asset's entry; export and import must agree on it.
const QString kAssetsFolder = QStringLiteral("assets/");

QString number(qint64 n) { return QString::number(n); }

void log(const QString& event, const LogDetails& details = {}) { DiagnosticLogger::shared().log(event, details); }

QString exportedFrom()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Quorvane ") + (version.isEmpty() ? QStringLiteral("?") : version);
}

QString extensionOf(const QString& name)
{
    // "a.tar.gz" gives "gz". A leading dot starts no extension, so ".png" gives an empty one, as
    // do "a" and "a.".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

// --- Manifest ------------------------------------------------------------------

QByteArray Manifest::encode() const
{
    QJsonArray itemArray;
    for (const BoardItem& item : items)
        itemArray.append(item.toJson());
    QJsonObject board;
    board.insert(QStringLiteral("name"), name);
    board.insert(QStringLiteral("items"), itemArray);
    // The key is left out when there is no colour, which decode() accepts.
    if (accentColor)
        board.insert(QStringLiteral("accentColor"), rawValue(*accentColor));
    board.insert(QStringLiteral("isPinned"), isPinned);
    QJsonObject root;
    root.insert(QStringLiteral("format_version"), formatVersion);
    root.insert(QStringLiteral("exported_from"), exportedFrom);
    root.insert(QStringLiteral("exported_at"), InternetDate::toString(exportedAt));
    root.insert(QStringLiteral("board"), board);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Reads the whole manifest or none of it. The format version is only read here; readArchive()
// compares it with the supported one once everything has decoded. Keys not asked for are ignored.
std::optional<Manifest> Manifest::decode(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& text) -> std::optional<Manifest> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The parser's own text becomes the detail the user sees after "The board manifest is
    // corrupted".
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("the manifest is not a JSON object"));
    const QJsonObject root = document.object();
    Manifest manifest;
    const std::optional<qint64> version = JsonFields::toInteger(root.value(QStringLiteral("format_version")));
    if (!version)
        return fail(QStringLiteral("\"format_version\" is missing or not a whole number"));
    manifest.formatVersion = *version;
    if (!root.value(QStringLiteral("exported_from")).isString())
        return fail(QStringLiteral("\"exported_from\" is missing"));
    manifest.exportedFrom = root.value(QStringLiteral("exported_from")).toString();
    const QJsonValue at = root.value(QStringLiteral("exported_at"));
    const std::optional<QDateTime> exportedAt = at.isString() ? InternetDate::fromString(at.toString()) : std::nullopt;
    if (!exportedAt)
        return fail(QStringLiteral("\"exported_at\" is missing or not a date"));
    manifest.exportedAt = *exportedAt;
    if (!root.value(QStringLiteral("board")).isObject())
        return fail(QStringLiteral("\"board\" is missing"));
    const QJsonObject board = root.value(QStringLiteral("board")).toObject();
    if (!board.value(QStringLiteral("name")).isString())
        return fail(QStringLiteral("the board has no name"));
    manifest.name = board.value(QStringLiteral("name")).toString();
    if (!board.value(QStringLiteral("items")).isArray())
        return fail(QStringLiteral("the board has no items"));
    for (const QJsonValue& element : board.value(QStringLiteral("items")).toArray()) {
        // The item has already put its reason into `error`, so this returns without calling
        // fail().
        std::optional<BoardItem> item = BoardItem::fromJson(element, error);
        if (!item)
            return std::nullopt;
        manifest.items.append(std::move(*item));
    }
    const QJsonValue accent = board.value(QStringLiteral("accentColor"));
    // Absent and null both mean no colour. Anything else must be a string naming a known colour,
    // or the manifest is refused.
    if (!accent.isUndefined() && !accent.isNull()) {
        manifest.accentColor = accent.isString() ? boardAccentColorFromRaw(accent.toString()) : std::nullopt;
        if (!manifest.accentColor)
            return fail(QStringLiteral("the board has an unknown colour"));
    }
    const QJsonValue pinned = board.value(QStringLiteral("isPinned"));
    if (!pinned.isUndefined() && !pinned.isNull()) {
        if (!pinned.isBool())
            return fail(QStringLiteral("\"isPinned\" is not true or false"));
        manifest.isPinned = pinned.toBool();
    }
    return manifest;
}

// --- Errors ----------------------------------------------------------------------

QString ExportError::description() const
{
    // Each listed kind returns from its case, so the line after the switch serves only a value
    // outside the enum.
    switch (kind) {
    case Kind::manifestEncodingFailed:
        return QStringLiteral("Could not encode the board manifest: ") + detail;
    case Kind::zipFailed:
        return QStringLiteral("Could not compress the board file.\n\n") + detail;
    case Kind::moveFailed:
        return QStringLiteral("Could not save the .qvboard file: ") + detail;
    }
    return detail;
}

QString ImportError::description() const
{
    // `found` and `supported` change meaning with the kind: format versions for formatTooNew, byte
    // counts (needed and free) for notEnoughSpace. Code that makes such an error must fill them in
    // that order.
    switch (kind) {
    case Kind::unzipFailed:
        return QStringLiteral("Could not read the .qvboard file.\n\n") + detail;
    case Kind::manifestDecodingFailed:
        return QStringLiteral("The board manifest is corrupted: ") + detail;
    case Kind::formatTooNew:
        return QStringLiteral("This board was exported from a newer Quorvane (format %1, this version supports %2).\n\n"
                              "Update Quorvane to open it.")
            .arg(found)
            .arg(supported);
    case Kind::manifestMissing:
        return QStringLiteral("This file isn't a valid Quorvane board \u2014 it's missing its manifest.");
    case Kind::saveFailed:
        return QStringLiteral("Could not save the imported board to your library.");
    case Kind::notEnoughSpace:
        // A negative count of free bytes is shown as zero.
        return QStringLiteral("There isn't enough free disk space to import this board: its files need %1, "
                              "and %2 is free.")
            .arg(QLocale::system().formattedDataSize(found), QLocale::system().formattedDataSize(std::max<qint64>(supported, 0)));
    }
    return detail;
}

// --- Export ----------------------------------------------------------------------

QString shownName(const BoardItem& item)
{
    // A custom label of nothing but spaces counts as none. The trimming is only for this test: the
    // label is returned with its spaces.
    return item.customLabel && !item.customLabel->trimmed().isEmpty() ? *item.customLabel : item.label;
}

// Writes manifest, assets folder and files in that order, then commits. An asset that cannot be
// added does not stop the export; its item is named in `itemsWithoutFile`, which is filled only on
// success.
std::optional<ExportError> exportBoard(const Board& board, const QString& assetsBaseDirectory,
                                       const QString& destinationPath, QStringList* itemsWithoutFile,
                                       QFileDevice::Permissions permissions)
{
    SafeArchiveWriter writer(destinationPath, permissions);
    FileError error;
    // Reported as moveFailed because its message, that the file could not be saved, also fits a
    // destination that cannot be opened.
    if (!writer.open(&error))
        return ExportError{ExportError::Kind::moveFailed, error.message};

    Manifest manifest;
    manifest.exportedFrom = exportedFrom();
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.name = board.name;
    // Every item goes into the manifest, also one whose file turns out to be missing below; an
    // import then skips that item.
    manifest.items = board.items;
    manifest.accentColor = board.accentColor;
    manifest.isPinned = board.isPinned;
    if (!writer.addData(kManifestName, manifest.encode(), &error))
        return ExportError{ExportError::Kind::manifestEncodingFailed, error.message};
    // Added even when no item has a file, so each exported archive has the folder entry.
    if (!writer.addDirectory(kAssetsFolder, &error))
        return ExportError{ExportError::Kind::zipFailed, error.message};

    const QString folder = assetsBaseDirectory + QLatin1Char('/') + uuidText(board.id);
    QSet<QString> added;
    QStringList withoutFile;
    for (const BoardItem& item : board.items) {
        if (!item.assetFilename)
            continue;
        const QString& name = *item.assetFilename;
        const std::optional<QString> source = AssetName::pathIn(folder, name, QStringLiteral("export"));
        // Without a path this looks at an empty name, but the test below asks for the path first
        // and never gets to exists().
        const QFileInfo info(source.value_or(QString()));
        if (!source || !info.exists()) {
            log(QStringLiteral("BOARD_EXPORT_ASSET_MISSING"),
                {{QStringLiteral("filename"), source ? name : QStringLiteral("(unsafe name)")}});
            withoutFile.append(shownName(item));
            continue;
        }
        FileError copyError;
        // If two items name "a.png", the first adds it and the second is logged as EEXIST, but is
        // not listed as lacking its file. Only a successful add enters the set, so after a failure
        // the next item with that name tries again.
        const bool shared = added.contains(name);
        if (shared)
            copyError = FileError::fromErrno(EEXIST); // two items share the file: it is in once
        else if (!info.isFile())
            copyError = FileError::fromErrno(EISDIR);
        else if (!info.isReadable())
            copyError = FileError::fromErrno(EACCES);
        // Stored as they are: a board's files are mostly media that deflate
        // does not shrink, and a file of gigabytes goes in at the disk's pace.
        else if (writer.addFile(kAssetsFolder + name, *source, &copyError, SafeArchiveWriter::Compression::none)) {
            added.insert(name);
            continue;
        }
        // Reached by every branch above except a successful add, which has gone on to the next
        // item.
        log(QStringLiteral("BOARD_EXPORT_ASSET_COPY_FAILED"),
            {{QStringLiteral("filename"), name}, {QStringLiteral("error"), copyError.logText()}});
        if (!shared)
            withoutFile.append(shownName(item));
    }

    // Failing to write the archive and failing to put it in its place are kept apart, as the user
    // gets a different message for each.
    switch (writer.commit(&error)) {
    case SafeArchiveWriter::CommitStatus::ok:
        break;
    case SafeArchiveWriter::CommitStatus::writeFailed:
        return ExportError{ExportError::Kind::zipFailed, error.message};
    case SafeArchiveWriter::CommitStatus::moveFailed:
        return ExportError{ExportError::Kind::moveFailed, error.message};
    }
    log(QStringLiteral("BOARD_EXPORT"), {{QStringLiteral("id"), uuidText(board.id)},
                                         {QStringLiteral("items"), number(board.items.size())}});
    if (itemsWithoutFile)
        *itemsWithoutFile = withoutFile;
    return std::nullopt;
}

// --- Import ----------------------------------------------------------------------

namespace {

// The manifest as read through the archive's checks.
std::variant<Manifest, ImportError> readManifest(SafeArchiveReader& reader)
{
    QByteArray json;
    FileError error;
    // The read is bounded by maxManifestBytes, so the size of the manifest held in memory is
    // limited before any of it is parsed.
    switch (reader.read(kManifestName, maxManifestBytes, &json, &error)) {
    case SafeArchiveReader::Status::ok:
        break;
    // An entry that is no regular file or is encrypted cannot serve as a manifest, so the user is
    // told the same as when there is none.
    case SafeArchiveReader::Status::missing:
    case SafeArchiveReader::Status::notRegularFile:
    case SafeArchiveReader::Status::encrypted:
        return ImportError{ImportError::Kind::manifestMissing, {}};
    case SafeArchiveReader::Status::ambiguous:
        return ImportError{ImportError::Kind::manifestDecodingFailed,
                           QStringLiteral("the file holds more than one manifest")};
    case SafeArchiveReader::Status::tooLarge:
        return ImportError{ImportError::Kind::manifestDecodingFailed,
                           QStringLiteral("the manifest is larger than 16 MB")};
    case SafeArchiveReader::Status::failed:
        return ImportError{ImportError::Kind::unzipFailed, error.message};
    }
    QString decodeError;
    std::optional<Manifest> manifest = Manifest::decode(json, &decodeError);
    if (!manifest)
        return ImportError{ImportError::Kind::manifestDecodingFailed, decodeError};
    // Uses unzipFailed although the archive was read: that kind's message is a general "could not
    // read" followed by the detail, which gives both numbers here.
    if (manifest->items.size() > maxItems)
        return ImportError{ImportError::Kind::unzipFailed,
                           QStringLiteral("This board holds %L1 items; Quorvane opens boards of up to %L2 items.")
                               .arg(qint64(manifest->items.size()))
                               .arg(qint64(maxItems))};
    return *manifest;
}

void rejected(const QString& filename, const QString& reason)
{
    log(QStringLiteral("BOARD_IMPORT_ASSET_REJECTED"), {{QStringLiteral("filename"), filename},
                                                         {QStringLiteral("reason"), reason}});
}

} // namespace

namespace {

// The last part of an asset name the manifest gives, when it may name a
// file at all.
std::optional<QString> assetComponent(const BoardItem& item)
{
    // None stands both for an item that has no asset and for a name that is refused. readArchive()
    // tells the two apart by testing assetFilename itself.
    if (!item.assetFilename)
        return std::nullopt;
    const QString component = lastPathComponent(*item.assetFilename);
    return AssetName::isSafe(component) ? std::optional<QString>(component) : std::nullopt;
}

// What one carried asset became, shared by every item that names it.
struct CarriedAsset {
    // The new name and the size mean something only when this is true. The defaults describe an
    // asset that was not found, so an entry just made is already right for that case.
    bool ok = false;
    QString newName;
    qint64 size = 0;
    bool refused = false; // in the archive, but not taken
};

} // namespace

// Touches only the archive and the asset folder, never the library, so it can run on another
// thread. The caller must pass a successful result to finishImport() or delete the folder of its
// boardId. Items keep the manifest's order.
std::variant<PreparedImport, ImportError> readArchive(const QString& archivePath, const QString& assetsBaseDirectory,
                                                      const FreeSpace& freeSpace)
{
    FileError openError;
    std::unique_ptr<SafeArchiveReader> reader = SafeArchiveReader::open(archivePath, &openError);
    if (!reader)
        return ImportError{ImportError::Kind::unzipFailed, openError.message};
    std::variant<Manifest, ImportError> read = readManifest(*reader);
    if (auto* error = std::get_if<ImportError>(&read))
        return *error;
    const Manifest& manifest = std::get<Manifest>(read);
    if (manifest.formatVersion > supportedFormatVersion)
        return ImportError{ImportError::Kind::formatTooNew, {}, manifest.formatVersion, supportedFormatVersion};

    // What the assets will take, as their entries declare it, against the
    // room on the disk, before anything is written; the copies below stop
    // at each declaration and at the room as well.
    qint64 declared = 0;
    QSet<QString> counted;
    for (const BoardItem& item : manifest.items) {
        const std::optional<QString> component = assetComponent(item);
        // Two items that name one file need room for a single copy, so each name is counted once.
        if (!component || counted.contains(*component))
            continue;
        counted.insert(*component);
        SafeArchiveReader::Entry entry;
        // Entries that would not be copied add nothing. The sum stops at the largest qint64
        // instead of overflowing: the test subtracts from the limit, so it cannot overflow itself
        // while the sum is not negative.
        if (reader->find(kAssetsFolder + *component, &entry) == SafeArchiveReader::Status::ok
            && entry.kind == SafeArchiveReader::EntryKind::regularFile && !entry.encrypted)
            declared = entry.size > std::numeric_limits<qint64>::max() - declared ? std::numeric_limits<qint64>::max()
                                                                                  : declared + entry.size;
    }
    // A board without assets writes no files here, so the disk is not asked and room counts as
    // unlimited.
    const std::optional<qint64> free =
        counted.isEmpty() ? std::nullopt : (freeSpace ? freeSpace : DiskSpace::availableBytes)(assetsBaseDirectory);
    // Unknown room: each copy still stops at its declaration, and a full
    // disk fails the copy that meets it.
    const qint64 room = free ? *free - reservedFreeBytes : std::numeric_limits<qint64>::max();
    // If 100 bytes were free and 30 reserved, room would be 70: assets declaring 70 bytes pass and
    // 71 are refused. When the free space is unknown, room is the largest qint64, which the sum
    // cannot exceed, so an import is never refused here for that reason.
    if (declared > room) {
        log(QStringLiteral("BOARD_IMPORT_NO_SPACE"), {{QStringLiteral("needed"), number(declared)},
                                                       {QStringLiteral("free"), number(free.value_or(-1))}});
        return ImportError{ImportError::Kind::notEnoughSpace, {}, declared, free.value_or(0)};
    }

    PreparedImport prepared;
    // A fresh id, as the manifest carries none for the board. Importing one archive twice gives
    // two boards with separate asset folders.
    prepared.boardId = QUuid::createUuid();
    prepared.name = manifest.name;
    prepared.accentColor = manifest.accentColor;
    prepared.isPinned = manifest.isPinned;
    prepared.formatVersion = manifest.formatVersion;
    const QString folder = assetsBaseDirectory + QLatin1Char('/') + uuidText(prepared.boardId);
    qint64 carriedBytes = 0;
    // Items that name one asset share one copy of it, as they did in the
    // board the archive was made from.
    QHash<QString, CarriedAsset> carried;

    for (const BoardItem& source : manifest.items) {
        BoardItem item = source;
        // Items get new ids too, so the copy shares none with the board it was exported from or
        // with an earlier import.
        item.id = QUuid::createUuid();
        // The type and size describe a file, so an item without one drops whatever the manifest
        // says of them.
        if (!source.assetFilename) {
            item.mimeType.reset();
            item.fileSize.reset();
            prepared.items.append(item);
            continue;
        }
        // Whatever path the manifest gives, only its last part is looked
        // for, and only inside the archive's own "assets/".
        const std::optional<QString> safe = assetComponent(source);
        if (!safe) {
            // Counted as skipped but not as refused, since no entry of the archive was looked up
            // for it.
            ++prepared.itemsSkipped;
            log(QStringLiteral("BOARD_IMPORT_ASSET_REJECTED"),
                {{QStringLiteral("filenameLen"), number(PerceivedText::length(*source.assetFilename))},
                 {QStringLiteral("reason"), QStringLiteral("unsafe_path")}});
            continue;
        }
        const QString& component = *safe;
        // The outcome of the first item decides for the later ones, without a second copy or try.
        // The counts go by item: three items naming one encrypted file give three skipped and
        // three refused, while a file shared by three counts once in assetsCarried.
        if (const auto known = carried.constFind(component); known != carried.constEnd()) {
            if (known->ok) {
                item.assetFilename = known->newName;
                item.fileSize = known->size;
                prepared.items.append(item);
            } else {
                ++prepared.itemsSkipped;
                prepared.itemsRefused += known->refused ? 1 : 0;
            }
            continue;
        }
        // Inserts the default entry and keeps a reference to it. Nothing else may be inserted into
        // the hash before this item is done, as a rehash would leave the reference dangling.
        CarriedAsset& asset = carried[component];
        const QString entry = kAssetsFolder + component;
        const QString extension = extensionOf(component);
        // On disk the file gets a new UUID as its name and keeps only the extension: "photo.png"
        // becomes a UUID followed by ".png". The component has passed isSafe(), so the extension
        // holds no slash.
        const QString newName = uuidText(QUuid::createUuid()) + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        SafeArchiveReader::Entry found;
        SafeArchiveReader::Status status = reader->find(entry, &found);
        // The room left after the copies made so far: with a room of 70 and 50 bytes carried, the
        // next file may take 20.
        const qint64 cap = std::max<qint64>(0, room - carriedBytes);
        qint64 written = 0;
        FileError copyError;
        if (status == SafeArchiveReader::Status::ok) {
            // The folder is made only once an asset has been found, so a board without files
            // leaves no empty folder. On failure errno is read at once, before another call can
            // change it.
            if (!PrivateFolder::ensure(folder))
                copyError = FileError::fromErrno(errno), status = SafeArchiveReader::Status::failed;
            else
                status = reader->copyToFile(entry, folder + QLatin1Char('/') + newName, cap, &written, &copyError);
        }
        // After a successful copy `continue` goes on to the next item; every other case breaks out
        // to the counting below the switch. A new case must pick the right one of the two.
        switch (status) {
        case SafeArchiveReader::Status::ok:
            ++prepared.assetsCarried;
            carriedBytes += written;
            // Recorded for later items that name the same file; they take over this new name and
            // size.
            asset = CarriedAsset{true, newName, written};
            item.assetFilename = newName;
            // The size of the file we hold, not what the manifest claims.
            item.fileSize = written;
            prepared.items.append(item);
            continue;
        // `refused` stays false, so leftOutItemsText() reports these as files that were not in the
        // archive.
        case SafeArchiveReader::Status::missing:
        case SafeArchiveReader::Status::ambiguous:
        case SafeArchiveReader::Status::notRegularFile:
            rejected(component, QStringLiteral("not_regular_file"));
            break;
        case SafeArchiveReader::Status::encrypted:
            rejected(component, QStringLiteral("encrypted"));
            asset.refused = true;
            break;
        // With a cap of 70, a file declared as 50 bytes can only have outgrown its declaration,
        // while one declared as 90 met the cap.
        case SafeArchiveReader::Status::tooLarge:
            // Which bound it met: its own declaration, or the disk's room.
            rejected(component, found.size <= cap ? QStringLiteral("larger_than_declared") : QStringLiteral("no_space"));
            asset.refused = true;
            break;
        case SafeArchiveReader::Status::failed:
            log(QStringLiteral("BOARD_IMPORT_ASSET_COPY_FAILED"),
                {{QStringLiteral("filenameLen"), number(PerceivedText::length(component))},
                 {QStringLiteral("error"), copyError.logText()}});
            asset.refused = true;
            break;
        }
        // Refused items are a part of the skipped ones, never an addition to them;
        // leftOutItemsText() relies on this when it subtracts.
        ++prepared.itemsSkipped;
        prepared.itemsRefused += asset.refused ? 1 : 0;
    }
    return prepared;
}

// Must run on the library's thread, which importBoard() sees to. The name is settled here rather
// than in readArchive(), because the library's names may change while assets are being copied.
std::variant<ImportResult, ImportError> finishImport(const PreparedImport& prepared, BoardStore& library)
{
    const QString chosen = library.uniqueName(prepared.name);
    const QString trimmed = chosen.trimmed();
    // A name of nothing but spaces cannot be saved. The files were copied before this was known,
    // so they are deleted with the failure.
    if (trimmed.isEmpty() || library.board(prepared.boardId)) {
        library.deleteAssetDirectory(prepared.boardId);
        return ImportError{ImportError::Kind::saveFailed, {}};
    }
    Board board;
    board.id = prepared.boardId;
    board.name = trimmed;
    board.items = prepared.items;
    // One reading of the clock for both dates, so a new board has equal ones.
    board.createdAt = board.updatedAt = library.clock().now();
    board.accentColor = prepared.accentColor;
    board.isPinned = prepared.isPinned;
    library.addNewBoard(board);
    log(QStringLiteral("BOARD_IMPORT"), {{QStringLiteral("nameLen"), number(PerceivedText::length(chosen))},
                                         {QStringLiteral("items"), number(prepared.items.size())},
                                         {QStringLiteral("assets_carried"), number(prepared.assetsCarried)},
                                         {QStringLiteral("items_skipped"), number(prepared.itemsSkipped)},
                                         {QStringLiteral("format_version"), number(prepared.formatVersion)}});
    return ImportResult{board, prepared.assetsCarried, prepared.itemsSkipped, prepared.itemsRefused};
}

// Copies the files on the calling thread, so an import started on a worker does not hold up the
// library's thread; only the short finish runs there.
std::variant<ImportResult, ImportError> importBoard(const QString& archivePath, BoardStore& library)
{
    std::variant<PreparedImport, ImportError> prepared = readArchive(archivePath, library.assetsBaseDirectory());
    if (auto* error = std::get_if<ImportError>(&prepared))
        return *error;
    const PreparedImport& ready = std::get<PreparedImport>(prepared);
    // A blocking queued call to the thread it is made from would wait for itself forever, so on
    // the library's own thread the finish is called directly.
    if (QThread::currentThread() == library.thread())
        return finishImport(ready, library);
    // Stands as the answer if the call below cannot be made.
    std::variant<ImportResult, ImportError> result = ImportError{ImportError::Kind::saveFailed, {}};
    // Capturing locals by reference works because the call blocks until the function has run.
    const bool ran = QMetaObject::invokeMethod(
        &library, [&] { result = finishImport(ready, library); }, Qt::BlockingQueuedConnection);
    // No board was made to own the copied files, so they are removed.
    if (!ran)
        library.deleteAssetDirectory(ready.boardId);
    return result;
}

// For 3 skipped, 1 refused and the noun "item" the text speaks of "2 items" not in the archive,
// then of "1 item" too large or damaged. With nothing skipped it is empty. The plural just adds an
// "s", so the noun must be one that allows it.
QString leftOutItemsText(qint64 skipped, qint64 refused, const QString& noun)
{
    // A file the archive holds but that was refused is not missing: saying
    // so would send the user looking for a file that is there.
    const auto counted = [&noun](qint64 n) {
        return QString::number(n) + QLatin1Char(' ') + noun + (n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList sentences;
    if (const qint64 missing = skipped - refused; missing > 0)
        sentences.append(counted(missing)
                         + QStringLiteral(" couldn't be added because the referenced file wasn't in the archive."));
    if (refused > 0)
        sentences.append(counted(refused)
                         + QStringLiteral(" couldn't be added because the referenced file was too large or damaged."));
    return sentences.join(QLatin1Char(' '));
}

// Decodes the whole manifest to get the name, under the same limits as an import, but copies
// nothing and does not compare the format version. Any failure gives none, without a reason.
std::optional<QString> peekName(const QString& archivePath)
{
    std::unique_ptr<SafeArchiveReader> reader = SafeArchiveReader::open(archivePath);
    if (!reader)
        return std::nullopt;
    std::variant<Manifest, ImportError> read = readManifest(*reader);
    if (const auto* manifest = std::get_if<Manifest>(&read))
        return manifest->name;
    return std::nullopt;
}

} // namespace quorvane::BoardArchive

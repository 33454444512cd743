/*
 * Turns a backup file into a HistoryImportPayload in one blocking pass: envelope, key, plain zip,
 * manifest, unpacked folder, rebuilt items. The manifest decides what follows it, since only
 * pictures that its kept records name are unpacked, along with the board archives. A refused
 * envelope, key, manifest or disk check ends the import, whereas one picture or board that cannot
 * be unpacked is dropped and the rest goes on. Temporary files belong to local guards while the
 * work runs; at the end the folder passes to a lease that copies of the payload share.
 */
#include "settings/backup/HistoryImport.h"

#include "platform/DiskSpace.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeArchive.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/BackupProgress.h"
#include "settings/backup/BackupWorkFiles.h"
#include "settings/backup/HistoryManifest.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

namespace quorvane {

// Owns the unpacked folder on behalf of the payload copies. They hold it through a shared_ptr, so
// the destructor runs once, when the last copy lets go.
struct HistoryImportPayload::FolderLease {
    explicit FolderLease(QString folder) : path(std::move(folder)) {}
    ~FolderLease() { remove(); }
    void remove()
    {
        // An empty path would make QDir mean the current directory, so without this test the
        // recursive removal would strike there.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
    QString path;
};

void HistoryImportPayload::cleanup() const
{
    // The lease goes first because it is what the copies share. It stays in place afterwards, and
    // its destructor later finds the folder already gone. The tempDir branch serves a payload that
    // was filled in without a lease.
    if (lease)
        lease->remove();
    else if (!tempDir.isEmpty())
        QDir(tempDir).removeRecursively();
}

namespace HistoryArchive {

namespace {

// Decodes only text that is Base64 from end to end. Without the abort flag Qt skips characters
// outside the alphabet, and a damaged salt would then yield a different key instead of an error.
// Empty text gives nullopt too, so the caller need not test for an empty result.
std::optional<QByteArray> strictBase64(const QString& text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || text.isEmpty()
        || text.toLatin1().size() != text.size() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char(' ')))
        return std::nullopt;
    return decoded.decoded;
}

// Creates the zip file afresh, readable by its owner alone from the start.
bool openNew(QFile& file)
{
    // NewOnly makes the open fail if the name already exists, so nothing already there is
    // truncated or written into.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Orders by code point. QString's own comparison goes by UTF-16 unit, which puts U+1F600 (stored
// as D83D DE00) before U+FF21; here 0x1F600 is the greater and comes after.
bool scalarLess(const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); }

// The list thumbnail a backup carries beside a picture, when it is one
// the picture could have: a PNG of exactly the size its thumbnail takes.
// The item then shows at once, and its picture is never decoded whole
// just for the list.
void adoptCarriedThumbnail(ClipboardItem& item, const PersistentClipboardItem& record, const QString& assetsDir)
{
    const std::optional<QString> name = record.usableImageFileName();
    const QSize expected = ImageHandle::thumbnailSizeFor(item.image.size());
    // Without a usable name or a valid expected size there is nothing to hold the carried file
    // against, and the item stays as it was built.
    if (!name || !expected.isValid())
        return;
    const QFileInfo file(QDir(assetsDir).filePath(HistoryFile::thumbnailFileNameFor(*name)));
    // isFile() follows links and would accept a link to a file, hence the separate test for one.
    if (file.isSymLink() || !file.isFile())
        return;
    QImageReader reader(file.filePath(), "png");
    // The size comes from the file's header, so an image of other dimensions is turned away before
    // its pixels are decoded.
    if (reader.size() != expected)
        return;
    const QImage thumbnail = reader.read();
    // A read that fails halfway returns a null image, which this second comparison catches.
    if (thumbnail.size() != expected)
        return;
    item.image.adoptThumbnail(thumbnail);
    item.setThumbnail(thumbnail);
}

} // namespace

bool isPlainComponent(const QString& name)
{
    // Only the whole names "." and ".." are refused, so "a..b" passes. With both separators
    // excluded, a name that passes and is joined to a folder stays directly inside it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

EntryRole roleOf(const QString& entryName)
{
    if (entryName == QLatin1String("history.json"))
        return EntryRole::manifest;
    // "assets/" is 7 characters long, so mid(7) is the rest of the name. "assets/a/b.png" leaves
    // "a/b.png", whose slash gives it no role.
    if (entryName.startsWith(QLatin1String("assets/")) && isPlainComponent(entryName.mid(7)))
        return EntryRole::asset;
    // 7 for "boards/" and 8 for ".qvboard": the name must be longer than 15, so "boards/.qvboard",
    // with nothing between the two, is no board.
    if (entryName.startsWith(QLatin1String("boards/")) && entryName.endsWith(QLatin1String(".qvboard"))
        && entryName.size() > 7 + 8 && isPlainComponent(entryName.mid(7)))
        return EntryRole::boardArchive;
    return EntryRole::none;
}

std::variant<HistoryImportPayload, ArchiveError> read(const QString& path, QString password, const QString& tempDir,
                                                      BackupProgress* progress, const ExtractionLimits& limits)
{
    // The password is taken over and wiped before the first early return, so no way out of the
    // function skips the wipe.
    SecretBytes secret = SecretBytes::fromUtf8(password);
    wipePassword(password);
    // Progress runs from 0 to 1000 over the whole import: the key to 100, the zip to 600, the
    // manifest to 700, the files to 900, the items to 1000.
    auto report = [progress](int from, int to, double done, double total) {
        if (progress)
            progress->setWithin(from, to, done, total);
    };
    const std::atomic<bool>* stop = progress ? progress->stopFlag() : nullptr;
    auto stopped = [stop] { return stop && stop->load(); };
    const ArchiveError stoppedError{ArchiveError::Kind::stopped, {}};

    // 1. The envelope, from the file's start only.
    auto parsed = readEnvelope(path);
    if (auto* error = std::get_if<ArchiveError>(&parsed))
        return *error;
    const ParsedEnvelope header = std::get<ParsedEnvelope>(parsed);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveError{ArchiveError::Kind::readFailed, file.errorString()};
    // Everything after the envelope counts as payload. This size bounds the decryption or copy and
    // is the total for its progress.
    const qint64 payloadSize = file.size() - header.payloadOffset;

    // 2. The key, before any file is made.
    SecretBytes key;
    if (header.envelope.encrypted) {
        if (secret.isEmpty())
            return ArchiveError{ArchiveError::Kind::passwordRequired, {}};
        const std::optional<QByteArray> salt =
            header.envelope.salt ? strictBase64(*header.envelope.salt) : std::nullopt;
        if (!salt)
            return ArchiveError::corrupt(QStringLiteral("missing key salt"));
        const auto rounds = roundCount(header.envelope);
        if (auto* error = std::get_if<ArchiveError>(&rounds))
            return *error;
        BackupCrypto::DerivedKey derived = BackupCrypto::deriveKey(secret, *salt, std::get<quint32>(rounds), stop);
        // Asked before ok(), so that a derivation the user stopped is not reported as a corrupt
        // file.
        if (derived.stopped())
            return stoppedError;
        if (!derived.ok())
            return ArchiveError::corrupt(QStringLiteral("key derivation failed (%1)").arg(derived.status));
        key = std::move(derived.key);
        // Fewer bytes than a nonce and a tag cannot hold even an empty message. The answer is the
        // same as for a payload that fails authentication below.
        if (payloadSize < BackupCrypto::nonceBytes + BackupCrypto::tagBytes)
            return ArchiveError{ArchiveError::Kind::wrongPassword, {}};
    }
    report(0, 100, 1, 1);

    // 3. The zip archive, opened into a private file of its own.
    if (!PrivateFolder::ensure(tempDir))
        return ArchiveError{ArchiveError::Kind::tempDirectoryFailed,
                            QStringLiteral("The folder %1 could not be made.").arg(tempDir)};
    // The zip and the folder each get a fresh UUID, so imports sharing tempDir do not collide.
    const QString zipPath = QDir(tempDir).filePath(QLatin1String(importPrefix) + uuidText(QUuid::createUuid()) + QStringLiteral(".zip"));
    const QString folder = QDir(tempDir).filePath(QLatin1String(importPrefix) + uuidText(QUuid::createUuid()));
    // Declared ahead of the archive reader, since locals are destroyed in reverse: the reader lets
    // go of the zip before this guard ends. The zip is never marked as kept, not even on success.
    BackupWorkPath zipLeftover(zipPath);
    {
        // The inner block closes the zip before SafeArchiveReader opens it again by its path.
        QFile zip(zipPath);
        if (!openNew(zip))
            return ArchiveError{ArchiveError::Kind::writeFailed, zip.errorString()};
        if (!file.seek(header.payloadOffset))
            return ArchiveError{ArchiveError::Kind::readFailed, file.errorString()};
        auto step = [&](qint64 done) { report(100, 600, double(done), double(payloadSize)); };
        if (header.envelope.encrypted) {
            // An authentication tag cannot tell a wrong key from altered bytes, so both come back
            // as wrongPassword.
            switch (BackupCrypto::open(key, file, payloadSize, zip, step, stop)) {
            case BackupCrypto::OpenStatus::ok:
                break;
            case BackupCrypto::OpenStatus::stopped:
                return stoppedError;
            case BackupCrypto::OpenStatus::tooShort:
            case BackupCrypto::OpenStatus::authenticationFailed:
                return ArchiveError{ArchiveError::Kind::wrongPassword, {}};
            case BackupCrypto::OpenStatus::readFailed:
                return ArchiveError{ArchiveError::Kind::readFailed, file.errorString()};
            case BackupCrypto::OpenStatus::writeFailed:
                return ArchiveError{ArchiveError::Kind::writeFailed, zip.errorString()};
            case BackupCrypto::OpenStatus::cipherFailed:
                return ArchiveError::corrupt(QStringLiteral("the payload could not be decrypted"));
            }
        } else if (!copyInChunks(file, zip, payloadSize, step, stopped)) {
            // copyInChunks returns false for a stop as well as for a failure; the flag tells which
            // it was.
            if (stopped())
                return stoppedError;
            return ArchiveError{ArchiveError::Kind::writeFailed, zip.errorString()};
        }
        // Buffered bytes may meet a full disk only now. The close in QFile's destructor could not
        // report that.
        if (!zip.flush())
            return ArchiveError{ArchiveError::Kind::writeFailed, zip.errorString()};
    }
    file.close();
    // Nothing after this point needs the key, so it is replaced by an empty one instead of living
    // on until the function returns.
    key = SecretBytes();

    FileError zipError;
    std::unique_ptr<SafeArchiveReader> archive = SafeArchiveReader::open(zipPath, &zipError);
    if (!archive)
        return ArchiveError::corrupt(zipError.message);

    // 4. The manifest, read within its cap and no further than it claims,
    // as it is unpacked: its records are counted and parsed one by one, and
    // only the items a merge could keep are built.
    SafeArchiveReader::Entry manifestEntry;
    if (archive->find(QStringLiteral("history.json"), &manifestEntry) != SafeArchiveReader::Status::ok)
        return ArchiveError::corrupt(QStringLiteral("missing history.json"));
    // Judged by the declared size, before a byte is unpacked. The default limit is 256 << 20, or
    // 268,435,456 bytes, and a manifest of exactly that size still passes.
    if (manifestEntry.size > limits.maxManifestBytes)
        return ArchiveError::corrupt(QStringLiteral("history.json is larger than a backup's can be"));
    // An item whose picture the archive cannot hand over, or whose file is
    // not on this machine, is never built: it cannot take the place of one
    // that can.
    auto assetHandedOver = [&](const QString& name) {
        SafeArchiveReader::Entry entry;
        // These conditions match those of the extraction loop below and must change with them.
        // Otherwise a record could be kept here, taking one of the limited places, while its
        // picture stays in the archive.
        return isPlainComponent(name)
               && archive->find(QStringLiteral("assets/") + name, &entry) == SafeArchiveReader::Status::ok
               && entry.kind == SafeArchiveReader::EntryKind::regularFile && !entry.encrypted
               && entry.size <= limits.maxAssetBytes;
    };
    const HistoryManifest::Reader::Limits manifestLimits{limits.keepNewestItems, limits.maxRecords,
                                                         limits.maxRecordBytes};
    HistoryManifest::Reader manifestReader(manifestLimits, [&](const PersistentClipboardItem& record) {
        if (record.isImage) {
            const std::optional<QString> name = record.usableImageFileName();
            return name && assetHandedOver(*name);
        }
        // Plain text records pass; a file record passes only while its file exists here.
        return !record.isFile || record.hasExistingFile();
    });
    qint64 manifestRead = 0;
    // Marks that the manifest reader, not the archive, ended the reading, so that the reason can
    // be fetched from finish().
    bool manifestRefused = false;
    const SafeArchiveReader::Status manifestStatus = archive->readInPieces(
        QStringLiteral("history.json"), manifestEntry.size, [&](const char* bytes, qint64 size) {
            if (stopped())
                return false;
            manifestRead += size;
            report(600, 700, double(manifestRead), double(manifestEntry.size));
            manifestRefused = !manifestReader.feed(bytes, size);
            return !manifestRefused;
        });
    // Comes before the status is looked at, since a stop also makes the callback return false and
    // would otherwise pass for a missing manifest.
    if (stopped())
        return stoppedError;
    if (manifestStatus == SafeArchiveReader::Status::tooLarge)
        return ArchiveError::corrupt(QStringLiteral("history.json is larger than the archive says"));
    // A refusal by the reader is let through here, because finish() gives a more exact reason than
    // "missing".
    if (manifestStatus != SafeArchiveReader::Status::ok && !manifestRefused)
        return ArchiveError::corrupt(QStringLiteral("missing history.json"));
    auto decoded = manifestReader.finish();
    if (auto* why = std::get_if<QString>(&decoded))
        return ArchiveError::corrupt(*why);
    const HistoryManifest manifest = std::get<HistoryManifest>(std::move(decoded));
    if (manifest.formatVersion > supportedFormatVersion)
        return ArchiveError{ArchiveError::Kind::formatTooNew, {}, manifest.formatVersion, supportedFormatVersion};

    // 5. The unpacked folder: only the pictures the manifest names and the
    // board archives, as plain files, each within its bounds and its
    // declared size, all within the room the disk has.
    QSet<QString> wanted;
    for (const PersistentClipboardItem& record : manifest.items)
        if (record.isImage)
            if (const std::optional<QString> name = record.usableImageFileName(); name && isPlainComponent(*name)) {
                wanted.insert(QStringLiteral("assets/") + *name);
                // The thumbnail is optional: names in this set are only matched against what the
                // archive lists, so one that is absent causes no error.
                wanted.insert(QStringLiteral("assets/") + HistoryFile::thumbnailFileNameFor(*name));
            }
    struct Unpacked {
        SafeArchiveReader::Entry entry;
        bool isBoard = false;
    };
    QList<Unpacked> extract;
    qsizetype boardsLeftOut = 0;
    qint64 declared = 0;
    for (const SafeArchiveReader::Entry& listed : archive->entries()) {
        const EntryRole role = roleOf(listed.name);
        if (!(role == EntryRole::asset && wanted.contains(listed.name)) && role != EntryRole::boardArchive)
            continue;
        const bool isBoard = role == EntryRole::boardArchive;
        SafeArchiveReader::Entry entry;
        // Links, folders, names given twice and encrypted entries stay in
        // the archive, and so does a picture larger than any capture.
        if (archive->find(listed.name, &entry) != SafeArchiveReader::Status::ok
            || entry.kind != SafeArchiveReader::EntryKind::regularFile || entry.encrypted
            || (!isBoard && entry.size > limits.maxAssetBytes)) {
            // Only boards are counted here, for the payload's boardsLeftOut.
            boardsLeftOut += isBoard ? 1 : 0;
            continue;
        }
        extract.append({entry, isBoard});
        // The sum stops at the largest qint64. With 100 declared so far, an entry larger than the
        // maximum less 100 sets it to the maximum; a plain addition would overflow and could slip
        // under the room check as a negative number.
        declared = entry.size > std::numeric_limits<qint64>::max() - declared ? std::numeric_limits<qint64>::max()
                                                                              : declared + entry.size;
    }
    // The room is checked before anything is written; the copies stop at it
    // too, whatever the entries declared.
    const std::optional<qint64> free =
        extract.isEmpty() ? std::nullopt
                          : (limits.freeSpace ? limits.freeSpace : DiskSpace::availableBytes)(tempDir);
    // An unknown amount of free space means no limit, and so does an empty list, which lets a
    // backup of text alone through on a full disk. When less than the reserve is free, room is
    // negative and any extraction is refused.
    const qint64 room = free ? *free - BoardArchive::reservedFreeBytes : std::numeric_limits<qint64>::max();
    if (declared > room)
        return ArchiveError{ArchiveError::Kind::notEnoughSpace, {}, declared, free.value_or(0)};

    if (!PrivateFolder::ensure(folder))
        return ArchiveError{ArchiveError::Kind::writeFailed, QStringLiteral("The folder %1 could not be made.").arg(folder)};
    // Set up before the subfolders are made, so that a failure there or in any later step is
    // covered until keep() is called.
    BackupWorkPath folderLeftover(folder);
    const QString assetsDir = QDir(folder).filePath(QStringLiteral("assets"));
    const QString boardsDir = QDir(folder).filePath(QStringLiteral("boards"));
    if (!PrivateFolder::ensure(assetsDir) || !PrivateFolder::ensure(boardsDir))
        return ArchiveError{ArchiveError::Kind::writeFailed, QStringLiteral("The folder %1 could not be made.").arg(folder)};

    qint64 written = 0;
    QStringList boardArchives;
    for (qsizetype i = 0; i < extract.size(); ++i) {
        if (stopped())
            return stoppedError;
        const Unpacked& unpacked = extract.at(i);
        const QString& name = unpacked.entry.name;
        const QString destination = QDir(folder).filePath(name);
        // The declared sizes together fit the room, so the entry's own size is normally the
        // smaller bound. The floor of zero keeps a negative cap from reaching copyToFile.
        qint64 copied = 0;
        // No further than the entry claims: its claim was what was checked.
        const qint64 cap = std::max<qint64>(0, std::min(unpacked.entry.size, room - written));
        // One entry that fails costs only itself. Its destination is not added to boardArchives,
        // so the payload never names a board that was not fully copied.
        if (archive->copyToFile(name, destination, cap, &copied) != SafeArchiveReader::Status::ok) {
            boardsLeftOut += unpacked.isBoard ? 1 : 0;
            continue;
        }
        written += copied;
        if (unpacked.isBoard)
            boardArchives.append(destination);
        report(700, 900, double(i + 1), double(extract.size()));
    }
    archive.reset();
    // The archive may list its boards in any order; sorting by file name gives the payload the
    // same order each time.
    std::stable_sort(boardArchives.begin(), boardArchives.end(), [](const QString& a, const QString& b) {
        return scalarLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });

    // 6. The items, their pictures still in the unpacked folder; they go into
    // the history's own folder only if and when they are merged. A PNG is
    // proved whole by its chunks' checksums, without a decode; the items are
    // rebuilt on every core at once, and kept in their order.
    HistoryImportPayload payload;
    // Starts with the records the manifest reader could not use; those that fail to rebuild are
    // added further down.
    payload.skipped = manifest.unusableItems;
    payload.tooLarge = manifest.tooLargeRecords;
    payload.leftOutItemIds = manifest.leftOutItemIds;
    // Atomic because the worker threads all count here, and they call report() as well.
    std::atomic<qsizetype> rebuiltCount{0};
    const double recordCount = double(manifest.items.size());
    // Capturing locals by reference holds up because blockingMapped returns only after the last
    // call has finished.
    const std::function<std::optional<ClipboardItem>(const PersistentClipboardItem&)> rebuild =
        [&](const PersistentClipboardItem& record) {
            std::optional<ClipboardItem> item = record.toClipboardItem(assetsDir);
            if (item && item->isImage)
                adoptCarriedThumbnail(*item, record, assetsDir);
            report(900, 1000, double(++rebuiltCount), recordCount);
            return item;
        };
    // Results stand in the order of the manifest's records, and a failed one keeps its place as
    // nullopt. Dropping those afterwards leaves the others in order.
    const QList<std::optional<ClipboardItem>> rebuilt =
        QtConcurrent::blockingMapped<QList<std::optional<ClipboardItem>>>(manifest.items, rebuild);
    for (const std::optional<ClipboardItem>& item : rebuilt) {
        if (item)
            payload.items.append(*item);
        else
            ++payload.skipped;
    }
    // Built once the list is complete; items added or removed after this would no longer match the
    // index.
    payload.index.rebuild(payload.items);
    payload.pins = manifest.quickPins;
    payload.snippets = manifest.snippets;
    payload.boardArchives = boardArchives;
    payload.boardsLeftOut = boardsLeftOut;
    payload.tempDir = folder;
    // The lease is made while folderLeftover still covers the folder, so at no moment is it
    // without an owner.
    payload.lease = std::make_shared<HistoryImportPayload::FolderLease>(folder);

    // Only counts are logged, no content, names or paths.
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_IMPORT_READ"),
                                   {{QStringLiteral("items"), QString::number(payload.items.size())},
                                    {QStringLiteral("skipped"), QString::number(payload.skipped)},
                                    {QStringLiteral("tooLarge"), QString::number(payload.tooLarge)},
                                    {QStringLiteral("snippets"), QString::number(payload.snippets.size())},
                                    {QStringLiteral("boards"), QString::number(payload.boardArchives.size())}});
    // From here on the lease alone decides when the folder goes.
    folderLeftover.keep();
    // Takes the progress to its end even when there were no files or items to report on.
    report(0, 1000, 1, 1);
    return payload;
}

} // namespace HistoryArchive

} // namespace quorvane

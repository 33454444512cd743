/*
 * Writes a whole backup file from a request, in one call that runs through six steps. Pictures and
 * boards are first written as files in a private working folder, then packed with the manifest
 * into a zip, which is finally streamed, sealed if there is a password, into the destination. A
 * picture or board that fails is noted in the report and the export goes on; a failure of the zip,
 * the key or the destination ends it with an ArchiveError. The progress object is optional and
 * carries thousandths out and the stop request in.
 */
#include "settings/backup/HistoryExport.h"

#include "boards/BoardArchive.h"
#include "platform/AtomicFileWriter.h"
#include "platform/ImageHandle.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeArchive.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/BackupProgress.h"
#include "settings/backup/BackupWorkFiles.h"
#include "settings/backup/HistoryManifest.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace quorvane::HistoryArchive {

std::variant<HistoryExportReport, ArchiveError> exportArchive(HistoryExportRequest request, BackupProgress* progress)
{
    // The request is this function's own object. The bytes have to be taken before the text is
    // wiped; from here on `password` alone is used, and it is wiped on every return.
    SecretBytes password = SecretBytes::fromUtf8(request.password);
    wipePassword(request.password);
    // setWithin maps a step onto its share of the bar: board 1 of 4 in the range 450 to 650 gives
    // 450 + 200 * 0.25 = 500.
    auto report = [progress](int from, int to, double done, double total) {
        if (progress)
            progress->setWithin(from, to, done, total);
    };
    const std::atomic<bool>* stop = progress ? progress->stopFlag() : nullptr;
    auto stopped = [stop] { return stop && stop->load(); };
    const ArchiveError stoppedError{ArchiveError::Kind::stopped, {}};

    // 1. The working folder, private like everything in the temporary root.
    const QString stagingPath =
        QDir(request.tempDir).filePath(QLatin1String(exportPrefix) + uuidText(QUuid::createUuid()));
    if (!PrivateFolder::ensure(stagingPath)) {
        return ArchiveError{ArchiveError::Kind::tempDirectoryFailed,
                            QStringLiteral("The folder %1 could not be made.").arg(stagingPath)};
    }
    // From here on each return removes the folder and its contents, as keep() is not called.
    // zipFile below is declared later and so is destroyed first, which closes it before the folder
    // goes.
    BackupWorkPath staging(stagingPath);
    const QString assetsPath = staging.filePath(QStringLiteral("assets"));
    PrivateFolder::ensure(assetsPath);

    HistoryExportReport result;
    // Counts what was asked for: 10 items of which 2 lack their picture still count as 10, with 2
    // in imagesMissing.
    result.items = request.items.size();
    result.pins = request.pins.size();
    result.snippets = request.snippets.size();
    result.encrypted = !password.isEmpty();

    // 2. The pictures, one at a time, so that only one is in memory.
    HistoryManifest manifest;
    manifest.exportedFrom = QStringLiteral("Quorvane ") + (request.version.isEmpty() ? QStringLiteral("?") : request.version);
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    QStringList assetNames;
    for (qsizetype i = 0; i < request.items.size(); ++i) {
        if (stopped())
            return stoppedError;
        const ClipboardItem& item = request.items.at(i);
        std::optional<QString> imageName;
        if (item.isImage) {
            // A null image and one that yields no PNG both end as empty bytes and, like a failed
            // write, leave imageName unset.
            const QByteArray png = item.image.isNull() ? QByteArray() : item.image.pngData();
            if (!png.isEmpty()) {
                const QString name = uuidText(item.id) + QStringLiteral(".png");
                if (AtomicFileWriter::write(QDir(assetsPath).filePath(name), png)) {
                    imageName = name;
                    // A name is listed only once its file is written, since the zip step adds each
                    // listed file and fails as a whole if one can't be added.
                    assetNames.append(name);
                    // The list thumbnail the item already has goes beside
                    // its picture: an import then shows it at once instead
                    // of decoding the whole picture again.
                    const QImage thumbnail = item.thumbnail().isNull() ? item.image.cachedThumbnail() : item.thumbnail().image();
                    // The thumbnail is optional: when it is null or can't be written, the picture
                    // goes without it and nothing is reported.
                    const QString thumbName = HistoryFile::thumbnailFileNameFor(name);
                    if (!thumbnail.isNull()
                        && AtomicFileWriter::write(QDir(assetsPath).filePath(thumbName), ImageHandle::encodePng(thumbnail)))
                        assetNames.append(thumbName);
                } else {
                    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_EXPORT_ASSET_FAILED"));
                }
            }
            if (!imageName)
                ++result.imagesMissing;
        }
        manifest.items.append(PersistentClipboardItem::fromItem(item, imageName));
        report(0, 450, double(i + 1), double(request.items.size()));
    }

    // 3. The boards, each as its own board archive.
    QStringList boardNames;
    if (!request.boards.isEmpty()) {
        const QString boardsPath = staging.filePath(QStringLiteral("boards"));
        PrivateFolder::ensure(boardsPath);
        for (qsizetype i = 0; i < request.boards.size(); ++i) {
            if (stopped())
                return stoppedError;
            const Board& board = request.boards.at(i);
            const QString name = uuidText(board.id) + QStringLiteral(".qvboard");
            QStringList withoutFile;
            // A result here means failure. The board is then left out of the zip and the loop goes
            // on.
            if (const auto failure = BoardArchive::exportBoard(board, request.boardAssetsDir,
                                                               QDir(boardsPath).filePath(name), &withoutFile)) {
                // The reason is the file system's (e.g. "No space left on
                // device"); the board's name stays out of the log.
                const QString reason = failure->detail.isEmpty() ? failure->description() : failure->detail;
                DiagnosticLogger::shared().log(QStringLiteral("HISTORY_EXPORT_BOARD_FAILED"),
                                               {{QStringLiteral("index"), QString::number(i)},
                                                {QStringLiteral("items"), QString::number(board.items.size())},
                                                {QStringLiteral("error"), reason}});
                // The two lists grow together, as the result card pairs a board with its reason by
                // index.
                result.failedBoards.append(board.name);
                result.failedBoardReasons.append(reason);
            } else {
                boardNames.append(name);
                if (!withoutFile.isEmpty())
                    result.boardFilesLeftOut.append({board.name, withoutFile});
            }
            report(450, 650, double(i + 1), double(request.boards.size()));
        }
    }
    // Counts the boards that were archived: 5 asked for with 1 failed give 4.
    result.boardsWritten = boardNames.size();

    // 4. The manifest and the zip archive.
    manifest.quickPins = request.pins;
    manifest.snippets = request.snippets;
    const QByteArray manifestJson = manifest.encode();
    if (manifestJson.isEmpty())
        return ArchiveError{ArchiveError::Kind::encodingFailed, QStringLiteral("The manifest could not be encoded.")};
    const QString zipPath = staging.filePath(QStringLiteral("payload.zip"));
    {
        SafeArchiveWriter zip(zipPath);
        FileError zipError;
        // Each step runs only while `ok` holds, so zipError keeps the message of the first failure
        // and commit is not reached after one.
        bool ok = zip.open(&zipError) && zip.addData(QStringLiteral("history.json"), manifestJson, &zipError)
                  && zip.addDirectory(QStringLiteral("assets/"), &zipError);
        for (const QString& name : std::as_const(assetNames))
            ok = ok && zip.addFile(QStringLiteral("assets/") + name, QDir(assetsPath).filePath(name), &zipError);
        if (!boardNames.isEmpty())
            ok = ok && zip.addDirectory(QStringLiteral("boards/"), &zipError);
        for (const QString& name : std::as_const(boardNames))
            // Stored as they are, as their files are: the import bounds how
            // far an entry expands, and must take back every board.
            ok = ok
                 && zip.addFile(QStringLiteral("boards/") + name, staging.filePath(QStringLiteral("boards/") + name),
                                &zipError, SafeArchiveWriter::Compression::none);
        ok = ok && zip.commit(&zipError) == SafeArchiveWriter::CommitStatus::ok;
        if (!ok)
            return ArchiveError{ArchiveError::Kind::zipFailed, zipError.message};
    }
    // The first four steps end at 800, whatever was skipped: without boards, the bar jumps here
    // from at most 450.
    report(0, 800, 1, 1);

    // 5. The envelope, and the key when there is a password.
    Envelope envelope;
    SecretBytes key;
    QByteArray nonce;
    if (!password.isEmpty()) {
        int status = 0;
        // The salt is new for each export, so the same password gives a different key each time.
        const std::optional<QByteArray> salt = BackupCrypto::randomBytes(saltBytes, &status);
        if (!salt)
            return ArchiveError::corrupt(QStringLiteral("secure random generator unavailable (%1)").arg(status));
        // The last step that looks at `stop`.
        BackupCrypto::DerivedKey derived = BackupCrypto::deriveKey(password, *salt, quint32(defaultIterations), stop);
        if (derived.stopped())
            return stoppedError;
        if (!derived.ok())
            return ArchiveError::corrupt(QStringLiteral("key derivation failed (%1)").arg(derived.status));
        key = std::move(derived.key);
        // GCM must not use a nonce twice under one key, so each export draws its own.
        const std::optional<QByteArray> freshNonce = BackupCrypto::randomBytes(BackupCrypto::nonceBytes, &status);
        if (!freshNonce)
            return ArchiveError::corrupt(QStringLiteral("secure random generator unavailable (%1)").arg(status));
        nonce = *freshNonce;
        // The import derives the key again from these values, so they must be the ones used above.
        // Base64 turns the 16 salt bytes into 24 characters.
        envelope.encrypted = true;
        envelope.salt = QString::fromLatin1(salt->toBase64());
        envelope.iterations = defaultIterations;
    }

    // 6. The file, streamed into its temporary twin and then put in place:
    // the archive is never held in memory whole, whatever its size.
    QFile zipFile(zipPath);
    if (!zipFile.open(QIODevice::ReadOnly))
        return ArchiveError{ArchiveError::Kind::writeFailed, zipFile.errorString()};
    const qint64 zipSize = zipFile.size();
    // The callback below returns only success and a text; this flag carries out of it which kind
    // of error to report.
    bool cipherFailed = false;
    QString writeError;
    const bool written = AtomicFileWriter::writeStreamed(
        request.destination,
        [&](QIODevice& out, QString* error) {
            // The header goes first and unsealed, since it tells the import how to unlock the
            // rest.
            if (!AtomicFileWriter::writeAll(out, fileHeader(envelope), error))
                return false;
            auto step = [&](qint64 done) { report(800, 1000, double(done), double(zipSize)); };
            // A size of -1 copies until the zip ends; the {} stands where a stop test could be
            // passed.
            if (!envelope.encrypted)
                return copyInChunks(zipFile, out, -1, step, {}, error);
            switch (BackupCrypto::seal(key, nonce, zipFile, out, step)) {
            case BackupCrypto::SealStatus::ok:
                return true;
            case BackupCrypto::SealStatus::readFailed:
                *error = zipFile.errorString();
                return false;
            case BackupCrypto::SealStatus::writeFailed:
                *error = out.errorString();
                return false;
            case BackupCrypto::SealStatus::cipherFailed:
                cipherFailed = true;
                *error = QStringLiteral("The archive could not be encrypted.");
                return false;
            }
            return false;
        },
        &writeError, AtomicFileWriter::privateFile);
    // A zip that can't be read back also counts as writeFailed; only a cipher failure becomes
    // encodingFailed.
    if (!written)
        return ArchiveError{cipherFailed ? ArchiveError::Kind::encodingFailed : ArchiveError::Kind::writeFailed,
                            writeError};

    // `boards` is the number asked for, not the number written: 5 with a boardsFailed of 1 means 4
    // in the file.
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_EXPORT"),
                                   {{QStringLiteral("items"), QString::number(result.items)},
                                    {QStringLiteral("pins"), QString::number(result.pins)},
                                    {QStringLiteral("snippets"), QString::number(result.snippets)},
                                    {QStringLiteral("boards"), QString::number(request.boards.size())},
                                    {QStringLiteral("boardsFailed"), QString::number(result.failedBoards.size())},
                                    {QStringLiteral("imagesMissing"), QString::number(result.imagesMissing)},
                                    {QStringLiteral("encrypted"), result.encrypted ? QStringLiteral("yes")
                                                                                   : QStringLiteral("no")}});
    report(0, 1000, 1, 1);
    return result;
}

} // namespace quorvane::HistoryArchive

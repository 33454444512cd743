#pragma once

#include "boards/BoardArchive.h"
#include "settings/backup/HistoryArchive.h"
#include "settings/backup/HistoryManifest.h"
#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <variant>

namespace quorvane {

class BackupProgress;

// A backup read and unpacked, waiting for the user to choose what to merge.
// Copies share the unpacked folder, which holds the board archives and the
// items' pictures: it goes with cleanup(), or when the last copy goes.
struct HistoryImportPayload {
    QList<ClipboardItem> items;   // newest first; pictures still in the unpacked folder
    // `items` indexed as the history indexes its own, made with them off
    // the main thread (ImportMerge::Incoming::index).
    HistoryIndex index;
    // Item records left unbuilt, since the items above already fill any
    // history they could join (ExtractionLimits::keepNewestItems), by id.
    QList<QUuid> leftOutItemIds;
    QList<QuickPin> pins;
    QList<PinnedSnippet> snippets;
    QStringList boardArchives;    // ".qvboard" files in the unpacked folder, by name
    // Board archives the backup holds but that were not unpacked: their
    // bytes are not what they declare, or they are no plain file.
    qint64 boardsLeftOut = 0;
    qint64 skipped = 0;           // entries that could not be rebuilt
    // Records left out unread, longer than any the program writes
    // (ExtractionLimits::maxRecordBytes).
    qint64 tooLarge = 0;
    QString tempDir;              // the unpacked folder

    // The history entries the backup brings, built or left out.
    qsizetype itemCount() const { return items.size() + leftOutItemIds.size(); }
    // The boards it brings, unpacked or not.
    qint64 boardCount() const { return boardArchives.size() + boardsLeftOut; }

    // Removes the unpacked folder; errors are ignored, a second call does
    // nothing.
    void cleanup() const;

    struct FolderLease;
    std::shared_ptr<FolderLease> lease;
};

// What is taken out of a backup's zip archive, and how much: everything
// else in it is never written anywhere. Each entry is unpacked only as far
// as it declares (one whose bytes run past that is refused as they do),
// and all the declarations together must leave the disk its reserve,
// checked before anything is written. Boards hold files of any size and
// any content, so no other bound keeps a backup's board from coming back.
struct ExtractionLimits {
    // The manifest is parsed whole, at some times its size in memory. A
    // backup holds at most the history the settings allow (200 items),
    // the pins and the snippets; at a generous megabyte of text and
    // formatting per record that stays well under this.
    qint64 maxManifestBytes = 256LL << 20;
    // One picture: a capture never keeps one near this.
    qint64 maxAssetBytes = 1LL << 30;
    // Free bytes where the backup is unpacked (DiskSpace::availableBytes
    // unless a test says otherwise).
    BoardArchive::FreeSpace freeSpace;
    // Items built, the newest ones that can be: no merge keeps more of a
    // backup than the history's maximum plus what the history holds
    // already (any of which the backup may repeat). The rest are only
    // counted, never built nor unpacked.
    qsizetype keepNewestItems = 20000;
    // Records each list may hold; a list with more is refused.
    qsizetype maxRecords = HistoryManifest::maxRecords;
    // The JSON text of one record: a longer one is left out as it streams
    // by, before its bytes are held.
    qint64 maxRecordBytes = HistoryManifest::maxRecordBytes;
};

namespace HistoryArchive {

// The entries a backup may hand over: "history.json", "assets/<name>" and
// "boards/<name>.qvboard", each name one plain path component.
enum class EntryRole { none, manifest, asset, boardArchive };
EntryRole roleOf(const QString& entryName);
// One path component that can be a file name here: not empty, not "." or
// "..", without "/", "\" or NUL.
bool isPlainComponent(const QString& name);

// Checks, decrypts and unpacks the backup at `path` into a new folder of
// `tempDir`. `password` is ignored for a backup without encryption and is
// wiped once used. Changes no store. Every failure leaves nothing behind.
std::variant<HistoryImportPayload, ArchiveError> read(const QString& path, QString password, const QString& tempDir,
                                                      BackupProgress* progress = nullptr,
                                                      const ExtractionLimits& limits = {});

} // namespace HistoryArchive

} // namespace quorvane

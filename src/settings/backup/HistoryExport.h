#pragma once

#include "boards/Board.h"
#include "settings/backup/HistoryArchive.h"
#include "store/ClipboardItem.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace quorvane {

class BackupProgress;

// What one export writes, taken from the stores on the main thread.
struct HistoryExportRequest {
    QList<ClipboardItem> items;  // newest first
    QList<QuickPin> pins;
    QList<PinnedSnippet> snippets;
    QList<Board> boards;
    QString boardAssetsDir;      // where the boards' files lie
    QString password;            // empty: not encrypted; wiped once used
    QString destination;
    QString tempDir;             // the program's private temporary folder
    QString version;             // the program's short version
};

// What went into the file, and what could not.
struct HistoryExportReport {
    qint64 items = 0;            // every item is in the manifest
    qint64 pins = 0;
    qint64 snippets = 0;
    qint64 boardsWritten = 0;
    QStringList failedBoards;    // names of boards whose archive could not be made
    QStringList failedBoardReasons; // why, in the same order (may be shorter)
    // Items of exported boards that went in without their file (gone from
    // the board's folder, or unreadable), by board.
    struct BoardFilesLeftOut {
        QString board;
        QStringList items;
        bool operator==(const BoardFilesLeftOut&) const = default;
    };
    QList<BoardFilesLeftOut> boardFilesLeftOut;
    qint64 imagesMissing = 0;    // image items saved without their picture
    bool encrypted = false;
};

namespace HistoryArchive {

// Writes the backup file in one atomic replacement (mode 0600), working in
// a folder of `tempDir` that is gone again when it returns, whatever the
// outcome. Blocks: run it on a worker thread.
std::variant<HistoryExportReport, ArchiveError> exportArchive(HistoryExportRequest request,
                                                              BackupProgress* progress = nullptr);

} // namespace HistoryArchive

} // namespace quorvane

#pragma once

#include "settings/backup/HistoryExport.h"
#include "store/ClipboardManager.h"
#include "store/ItemCategory.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// What the user asked to include or bring in, kept with the work it started,
// so that the result speaks of that and not of the switches as they are by
// the time the work ends.
struct BackupChoices {
    bool history = true;
    bool boards = true;
    bool snippets = true;
};

// How the boards of an import went.
struct BoardMergeCounts {
    qint64 added = 0;
    qint64 nameClashes = 0; // a board of that name is in the library already
    qint64 damaged = 0;     // the archive could not be read or entered
    // Items of the added boards left out, and of those the ones whose file
    // the archive holds but that was refused (too large or damaged).
    qint64 itemsSkipped = 0;
    qint64 itemsRefused = 0;
};

// The settings the import's result card speaks of.
struct ImportCardSettings {
    int maxRemember = 50;
    RetentionPeriod retentionPeriod = RetentionPeriod::never;
    bool saveHistoryToDisk = true;
};

// The lines of the backup result cards. A line that starts with the
// warning sign is shown in the danger colour.
namespace BackupSummary {

inline const QString warningSign = QStringLiteral("\u26A0\uFE0F");

QStringList exportLines(const BackupChoices& choices, const HistoryExportReport& report);
// `payloadTooLarge`: records left unread for their size (HistoryImportPayload::tooLarge).
// `notSaved`: why what was merged could not be written to disk (a full
// disk), when it could not; the lines then say the items are not saved.
QStringList importLines(const BackupChoices& choices, const ClipboardManager::ImportSummary& summary,
                        qint64 payloadSkipped, const BoardMergeCounts& boards, const ImportCardSettings& settings,
                        qint64 payloadTooLarge = 0, const std::optional<QString>& notSaved = std::nullopt);
// The title of the import's result card.
QString importTitle(const std::optional<QString>& notSaved);
// "1 day" ... "Never (keep forever)".
QString retentionName(RetentionPeriod period);

} // namespace BackupSummary

} // namespace quorvane

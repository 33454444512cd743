/*
 * Turns the outcome of an export or import into the English sentences of its result card. Both
 * line builders follow one pattern: the choices decide which parts are spoken of, the counts pick
 * the wording, and lines are appended in the order they are to be read. Nothing is stored between
 * calls, so the text depends on the arguments alone. A warning line has to begin with warningSign,
 * since that prefix is what gets it the danger colour.
 */
#include "settings/backup/BackupSummary.h"

#include "boards/BoardArchive.h"

namespace quorvane::BackupSummary {

namespace {

// Only 1 takes the singular, so 0 reads "0 items". Callers that end their sentence here pass the
// full stop within both words: 1 with "item." gives "1 item.".
QString counted(qint64 n, const QString& singular, const QString& plural)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

} // namespace

QString retentionName(RetentionPeriod period)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a period is added. A value outside the enumeration falls through to the empty string.
    switch (period) {
    case RetentionPeriod::oneDay:
        return QStringLiteral("1 day");
    case RetentionPeriod::oneWeek:
        return QStringLiteral("1 week");
    case RetentionPeriod::oneMonth:
        return QStringLiteral("1 month");
    case RetentionPeriod::threeMonths:
        return QStringLiteral("3 months");
    case RetentionPeriod::never:
        return QStringLiteral("Never (keep forever)");
    }
    return {};
}

QStringList exportLines(const BackupChoices& choices, const HistoryExportReport& report)
{
    QStringList parts;
    // Only the chosen parts are named, whatever the other counts are. With 3 items, 1 pin and 2
    // boards but snippets not chosen, the line reads "Exported: 3 items, 1 pin, 2 boards."
    if (choices.history)
        parts.append(counted(report.items, QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(", ")
                     + counted(report.pins, QStringLiteral("pin"), QStringLiteral("pins")));
    if (choices.boards)
        parts.append(counted(report.boardsWritten, QStringLiteral("board"), QStringLiteral("boards")));
    if (choices.snippets)
        parts.append(counted(report.snippets, QStringLiteral("snippet"), QStringLiteral("snippets")));
    QStringList lines{QStringLiteral("Exported: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.')};
    lines.append(report.encrypted
                     ? QStringLiteral("The file is encrypted \u2014 keep the password somewhere safe. Without it, the "
                                      "backup can't be opened.")
                     : QStringLiteral("Heads up: this file is NOT encrypted \u2014 anyone with the file can read it."));
    if (!report.failedBoards.isEmpty()) {
        QStringList named;
        for (qsizetype i = 0; i < report.failedBoards.size(); ++i) {
            // value(i) gives an empty string where the list of reasons is shorter, while at(i)
            // would be out of range; such a board is named without parentheses. simplified() folds
            // line breaks in a system message, which keeps the warning on one line.
            const QString reason = report.failedBoardReasons.value(i).simplified();
            named.append(reason.isEmpty() ? report.failedBoards.at(i)
                                          : report.failedBoards.at(i) + QStringLiteral(" (") + reason + QLatin1Char(')'));
        }
        lines.append(warningSign + QLatin1Char(' ')
                     + counted(report.failedBoards.size(), QStringLiteral("board"), QStringLiteral("boards"))
                     + QStringLiteral(" could not be exported: ") + named.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    if (!report.boardFilesLeftOut.isEmpty()) {
        qint64 count = 0;
        QStringList named;
        // The number in front is of items, not of boards. Two boards lacking 2 files and 1 file
        // give 3, and as commas part the items of one board, a semicolon parts the boards.
        for (const HistoryExportReport::BoardFilesLeftOut& board : report.boardFilesLeftOut) {
            count += board.items.size();
            named.append(QStringLiteral("\u201C") + board.board + QStringLiteral("\u201D: ")
                         + board.items.join(QStringLiteral(", ")));
        }
        lines.append(warningSign + QLatin1Char(' ')
                     + counted(count, QStringLiteral("board item"), QStringLiteral("board items"))
                     + (count == 1 ? QStringLiteral(" is in the backup without its file, which is missing or "
                                                    "unreadable: ")
                                   : QStringLiteral(" are in the backup without their files, which are missing or "
                                                    "unreadable: "))
                     + named.join(QStringLiteral("; ")) + QLatin1Char('.'));
    }
    // A picture item without its picture has nothing to show or paste, and
    // the history drops such items when it saves: an import leaves them
    // out, and the card says so now, while the pictures may still be found.
    if (report.imagesMissing > 0)
        lines.append(warningSign + QLatin1Char(' ')
                     + counted(report.imagesMissing, QStringLiteral("image"), QStringLiteral("images"))
                     + QStringLiteral(" could not be exported, and ")
                     + (report.imagesMissing == 1 ? QStringLiteral("its item") : QStringLiteral("their items"))
                     + QStringLiteral(" will not be restored from this backup."));
    return lines;
}

QString importTitle(const std::optional<QString>& notSaved)
{
    // What counts is whether a reason is present, not its text: an empty one still means the
    // import was not saved.
    return notSaved ? QStringLiteral("Import not saved") : QStringLiteral("Import complete");
}

QStringList importLines(const BackupChoices& choices, const ClipboardManager::ImportSummary& summary,
                        qint64 payloadSkipped, const BoardMergeCounts& boards, const ImportCardSettings& settings,
                        qint64 payloadTooLarge, const std::optional<QString>& notSaved)
{
    QStringList lines;
    if (notSaved) {
        // The merge is in memory only: a card that said "Imported" would
        // let the user delete the backup and lose it all at the next quit.
        QString reason = notSaved->simplified();
        // The reason goes inside parentheses with a full stop after them, so its own is taken off:
        // "Disk full." becomes "(Disk full).". An empty reason drops the parentheses too.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        lines.append(warningSign + QStringLiteral(" The imported items couldn't be saved to disk")
                     + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'))
                     + QStringLiteral(". Free up disk space: they are saved with the next change to your history, "
                                      "and lost if Quorvane quits before then. Keep the backup file until then."));
    }
    if (choices.history) {
        lines.append((notSaved ? QStringLiteral("Added to your history, not saved: ") : QStringLiteral("Imported "))
                     + counted(summary.imported, QStringLiteral("item."), QStringLiteral("items.")));
        // The import count above is shown even when it is 0; the history lines from here on appear
        // only from 1 up.
        if (summary.pinsAdded >= 1)
            lines.append(QStringLiteral("Added ")
                         + counted(summary.pinsAdded, QStringLiteral("pin."), QStringLiteral("pins.")));
        if (summary.duplicates >= 1)
            lines.append(QStringLiteral("%1 already in your history (skipped).").arg(summary.duplicates));
        if (payloadSkipped >= 1)
            lines.append(QStringLiteral("%1 couldn't be restored (missing image or file).").arg(payloadSkipped));
        if (payloadTooLarge >= 1)
            lines.append(QStringLiteral("%1 couldn't be restored (larger than any copy can be).").arg(payloadTooLarge));
        if (summary.trimmedByCap >= 1)
            lines.append(QStringLiteral("%1 oldest didn't fit your Max items setting (%2).")
                             .arg(summary.trimmedByCap)
                             .arg(settings.maxRemember));
        // Chained arg calls fill the lowest marker left, so their order has to match the
        // numbering. 3 items at oneWeek give "3 imported items are older than your 1 week
        // retention setting".
        if (summary.retentionAtRisk >= 1)
            lines.append(warningSign
                         + QStringLiteral(" %1 imported %2 older than your %3 retention setting and will be removed "
                                          "within the hour. Raise the setting in Privacy to keep them.")
                               .arg(summary.retentionAtRisk)
                               .arg(summary.retentionAtRisk == 1 ? QStringLiteral("item is")
                                                                 : QStringLiteral("items are"))
                               .arg(retentionName(settings.retentionPeriod)));
    }
    if (choices.boards) {
        // The board counts share one line, with the clauses for skipped and damaged boards added
        // only when they apply: 2 added and 1 clash give "Added 2 boards. 1 skipped (same name
        // already exists).".
        QString line = QStringLiteral("Added ") + counted(boards.added, QStringLiteral("board."), QStringLiteral("boards."));
        if (boards.nameClashes >= 1)
            line += QStringLiteral(" %1 skipped (same name already exists).").arg(boards.nameClashes);
        if (boards.damaged >= 1)
            line += QStringLiteral(" %1 couldn't be read (damaged archive).").arg(boards.damaged);
        lines.append(line);
        if (boards.itemsSkipped >= 1)
            lines.append(warningSign + QLatin1Char(' ')
                         + BoardArchive::leftOutItemsText(boards.itemsSkipped, boards.itemsRefused,
                                                          QStringLiteral("board item")));
    }
    if (choices.snippets) {
        lines.append(summary.snippetsAdded == 0
                         ? QStringLiteral("Snippets: all already existed \u2014 nothing added.")
                         : QStringLiteral("Added ")
                               + counted(summary.snippetsAdded, QStringLiteral("snippet."), QStringLiteral("snippets.")));
    }
    // Tied to the history choice: an import of boards or snippets alone doesn't bring this
    // warning.
    if (choices.history && !settings.saveHistoryToDisk)
        lines.append(warningSign
                     + QStringLiteral(" Memory-only mode is on \u2014 imported items will not survive quitting Quorvane."));
    return lines;
}

} // namespace quorvane::BackupSummary

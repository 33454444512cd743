// The result cards of a backup: what an export and an import tell the user,
// from the choices made when the work started.
#include "settings/backup/BackupSummary.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The sign a card puts before a line that needs care. The expected lines below add the space after
// it themselves, so a change in spacing shows up as a failure.
const QString warn = QString::fromUtf8("\u26A0\uFE0F");

// Compares the whole list that exportLines returns, so a missing line, an extra line or a changed
// order fails as well as wrong wording.
TEST(BackupSummary, ExportLines)
{
    // The table fills this struct by position, so a new field goes at the end, or every row has to
    // change.
    struct Case {
        const char* name;
        BackupChoices choices;
        HistoryExportReport report;
        QStringList lines;
    };
    const QString encrypted = QString::fromUtf8("The file is encrypted \u2014 keep the password somewhere safe. Without "
                                                "it, the backup can't be opened.");
    const QString plain = QString::fromUtf8("Heads up: this file is NOT encrypted \u2014 anyone with the file can read it.");
    // Counts that are not set keep the report's defaults and turn up in the expected text as 0. A
    // report that leaves encrypted alone gets the plain-file warning.
    HistoryExportReport all;
    all.items = 42, all.pins = 3, all.boardsWritten = 1, all.snippets = 0, all.encrypted = true;
    HistoryExportReport one;
    one.items = 1, one.boardsWritten = 1;
    HistoryExportReport pins;
    pins.pins = 5;
    HistoryExportReport failing;
    failing.items = 2, failing.boardsWritten = 1, failing.failedBoards = {"Launch", "Notes"}, failing.imagesMissing = 1;
    failing.encrypted = true;
    HistoryExportReport noRoom;
    noRoom.boardsWritten = 1, noRoom.failedBoards = {"Video wall"}, noRoom.failedBoardReasons = {"No space left\non device"};
    // Choices are given as history, boards, snippets, and an empty {} counts as all three chosen.
    // Kinds that were not chosen drop out of the sentence even when the report has numbers for
    // them: five pins with nothing chosen still give "Exported: .". Failed boards come on their
    // own line, counted from the list of names (two names, "2 boards"), with the reason in
    // brackets when there is one and its line break turned into a space.
    const Case cases[] = {
        {"everything", {}, all, {"Exported: 42 items, 3 pins, 1 board, 0 snippets.", encrypted}},
        {"one of a kind is singular", {}, one, {"Exported: 1 item, 0 pins, 1 board, 0 snippets.", plain}},
        {"only history", {true, false, false}, pins, {"Exported: 0 items, 5 pins.", plain}},
        {"nothing chosen", {false, false, false}, pins, {"Exported: .", plain}},
        {"boards and images that failed are named, not counted",
         {},
         failing,
         {"Exported: 2 items, 0 pins, 1 board, 0 snippets.", encrypted,
          warn + " 2 boards could not be exported: Launch, Notes.",
          warn + " 1 image could not be exported, and its item will not be restored from this backup."}},
        {"a board left out says why",
         {},
         noRoom,
         {"Exported: 0 items, 0 pins, 1 board, 0 snippets.", plain,
          warn + " 1 board could not be exported: Video wall (No space left on device)."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupSummary::exportLines(c.choices, c.report), c.lines) << c.name;
}

TEST(BackupSummary, ImportLines)
{
    // tooLarge stands last with a default of 0, so rows that do not care about it can stop after
    // the expected lines.
    struct Case {
        const char* name;
        BackupChoices choices;
        ClipboardManager::ImportSummary summary;
        qint64 skipped;
        BoardMergeCounts boards;
        ImportCardSettings settings;
        QStringList lines;
        qint64 tooLarge = 0;
    };
    // History lines come first, then boards, then snippets. "Imported 0 items." and "Added 0
    // boards." stay on the card at zero, while other zero counts give no line. Board counts are
    // added, name clashes, damaged archives, items left out, and how many of those were refused.
    // The refused are part of the left out, so 8 and 6 read as 2 missing and 6 refused, and 1 and
    // 1 as no missing file at all.
    const Case cases[] = {
        {"pins only", {true, false, false}, {0, 0, 0, 3, 0, 0}, 0, {}, {}, {"Imported 0 items.", "Added 3 pins."}},
        {"one of each",
         {true, true, true},
         {1, 1, 1, 1, 1, 1},
         1,
         {1, 0, 0},
         {20, RetentionPeriod::oneWeek, true},
         {"Imported 1 item.", "Added 1 pin.", "1 already in your history (skipped).",
          "1 couldn't be restored (missing image or file).", "1 oldest didn't fit your Max items setting (20).",
          warn + " 1 imported item is older than your 1 week retention setting and will be removed within the hour. "
                 "Raise the setting in Privacy to keep them.",
          "Added 1 board.", "Added 1 snippet."}},
        {"retention plural",
         {true, false, false},
         {4, 0, 0, 0, 0, 2},
         0,
         {},
         {50, RetentionPeriod::threeMonths, true},
         {"Imported 4 items.",
          warn + " 2 imported items are older than your 3 months retention setting and will be removed within the "
                 "hour. Raise the setting in Privacy to keep them."}},
        {"boards: clashes and damage told apart",
         {false, true, false},
         {},
         0,
         {2, 1, 1},
         {},
         {"Added 2 boards. 1 skipped (same name already exists). 1 couldn't be read (damaged archive)."}},
        {"boards: only a clash", {false, true, false}, {}, 0, {0, 1, 0}, {},
         {"Added 0 boards. 1 skipped (same name already exists)."}},
        {"boards: items left out, missing and refused told apart",
         {false, true, false},
         {},
         0,
         {2, 0, 0, 8, 6},
         {},
         {"Added 2 boards.",
          warn + " 2 board items couldn't be added because the referenced file wasn't in the archive. 6 board items "
                 "couldn't be added because the referenced file was too large or damaged."}},
        {"boards: one item refused", {false, true, false}, {}, 0, {1, 0, 0, 1, 1}, {},
         {"Added 1 board.",
          warn + " 1 board item couldn't be added because the referenced file was too large or damaged."}},
        {"records too large told apart from missing files",
         {true, false, false},
         {1, 0, 0, 0, 0, 0},
         1,
         {},
         {},
         {"Imported 1 item.", "1 couldn't be restored (missing image or file).",
          "1 couldn't be restored (larger than any copy can be)."},
         1},
        {"snippets all there", {false, false, true}, {}, 0, {}, {},
         {QString::fromUtf8("Snippets: all already existed \u2014 nothing added.")}},
        {"memory only",
         {true, false, false},
         {2, 0, 0, 0, 0, 0},
         0,
         {},
         {50, RetentionPeriod::never, false},
         {"Imported 2 items.",
          warn + QString::fromUtf8(" Memory-only mode is on \u2014 imported items will not survive quitting Quorvane.")}},
    };
    // skipped and tooLarge are separate counts, neither holding the other: 1 and 1 give two lines
    // of one record each, unlike the board counts, where one is taken from the other.
    for (const Case& c : cases)
        EXPECT_EQ(BackupSummary::importLines(c.choices, c.summary, c.skipped, c.boards, c.settings, c.tooLarge), c.lines)
            << c.name;
}

// The retention warning on the import card words a period in the same way, as in "your 1 week
// retention setting", so a change here is likely to touch the sentences above too.
TEST(BackupSummary, RetentionNames)
{
    EXPECT_EQ(BackupSummary::retentionName(RetentionPeriod::oneDay), "1 day");
    EXPECT_EQ(BackupSummary::retentionName(RetentionPeriod::oneMonth), "1 month");
    EXPECT_EQ(BackupSummary::retentionName(RetentionPeriod::never), "Never (keep forever)");
}

} // namespace

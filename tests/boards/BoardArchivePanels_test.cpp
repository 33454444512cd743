// Importing and exporting as the user does it: what each outcome shows, in
// which order, and that the import's callback only follows a success.
#include "BoardFixture.h"
#include "CraftedZip.h"
#include "boards/BoardArchive.h"
#include "boards/ui/BoardArchivePanels.h"

#include <QSignalSpy>
#include <QThread>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Dialogs, notices, errors, warnings and the tests' own callbacks all write into one list, so
// comparing that list checks their order as well as their wording.
class ArchivePanels : public BoardFixture {
protected:
    void SetUp() override
    {
        // The real dialogs and message boxes are replaced by lambdas, so no test waits for a user.
        // The library pointer is borrowed from the fixture.
        BoardArchivePanels::Services s;
        s.library = library.get();
        s.showNotice = [this](const QString& text) { record("notice: " + text); };
        s.showError = [this](const QString& title, const QString& message) { record("error: " + title + " / " + message); };
        s.showWarning = [this](const QString& title, const QString& message) { record("warning: " + title + " / " + message); };
        s.chooseImportFile = [this](const QString& title, const QString&) {
            record("dialog: " + title);
            // Read when the dialog is asked for, not when the services are set up, so a test can
            // set chosenFile after SetUp. Left unset, it acts as a cancelled dialog.
            return chosenFile;
        };
        s.chooseExportFile = [this](const QString& title, const QString&, const QString& proposed) {
            record("dialog: " + title + " / " + proposed);
            return chosenFile;
        };
        panels = std::make_unique<BoardArchivePanels>(s);
    }

    void record(const QString& line)
    {
        // Everything the user sees comes on the main thread.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        shown << line;
    }

    // Writes the archive directly through BoardArchive, not through the panels, so preparing a
    // test adds nothing to shown. The result is false when the export succeeded. The board's name
    // becomes the file name, so it must not contain a slash.
    QString exportBoard(const Board& board)
    {
        const QString path = dir.path() + "/" + board.name + ".qvboard";
        EXPECT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), path));
        return path;
    }

    // QSignalSpy::wait only notices an emission that comes after it starts, so the count is looked
    // at first in case the import has already ended.
    bool importFinished(QSignalSpy& spy) { return spy.count() > 0 || spy.wait(30000); }

    QStringList shown;
    QString chosenFile;
    std::unique_ptr<BoardArchivePanels> panels;
};

TEST_F(ArchivePanels, AnImportShowsItsNoticeThenCallsBack)
{
    // The board stays in the library while its own archive is imported, so the copy is renamed
    // "Notes (2)". The notice and the callback both carry the new name.
    const Board board = addBoard("Notes", {textItem("one")});
    chosenFile = exportBoard(board);
    QSignalSpy ended(panels.get(), &BoardArchivePanels::importEnded);
    panels->presentImportPanel([this](const Board& saved) { record("opened: " + saved.name); });
    ASSERT_TRUE(importFinished(ended));
    EXPECT_EQ(shown, (QStringList{"dialog: Import Board", QStringLiteral("notice: Imported \u201CNotes (2)\u201D \u2014 1 item"),
                                  "opened: Notes (2)"}));
}

TEST_F(ArchivePanels, SkippedItemsAreReportedAfterTheNoticeAndBeforeTheCallback)
{
    const QUuid id = QUuid::createUuid();
    BoardItem a = assetItem(id, BoardItemType::file, "txt", "a");
    BoardItem b = assetItem(id, BoardItemType::file, "txt", "b");
    // The files go before the export, so the archive lists both items but holds neither file.
    QFile::remove(assetPath(id, *a.assetFilename));
    QFile::remove(assetPath(id, *b.assetFilename));
    // This board is never added to the library, so the import keeps the name "Holes" without a
    // number. Of its three items only the text item arrives, hence "1 item" in the notice and 2 in
    // the warning.
    Board board;
    board.id = id;
    board.name = "Holes";
    board.items = {a, b, textItem("t")};
    board.createdAt = board.updatedAt = clock.now();
    QSignalSpy ended(panels.get(), &BoardArchivePanels::importEnded);
    panels->runImport(exportBoard(board), [this](const Board&) { record("opened"); });
    ASSERT_TRUE(importFinished(ended));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("notice: Imported \u201CHoles\u201D \u2014 1 item"));
    EXPECT_EQ(shown[1], "warning: Board imported with missing assets / 2 items couldn't be added because the referenced "
                        "file wasn't in the archive. The rest of the board imported successfully.");
    EXPECT_EQ(shown[2], "opened");
}

// A file the archive holds but refuses (here one that unpacks past the size
// it declares) is reported as such, not as missing from the archive.
TEST_F(ArchivePanels, RefusedFilesAreReportedApartFromMissingOnes)
{
    // Three items point at two files: bomb and sameBomb share zeros.bin, and gone.txt is never put
    // in the archive. The copies get ids of their own so that they count as separate items.
    BoardItem bomb;
    bomb.type = BoardItemType::file;
    bomb.label = "zeros";
    bomb.assetFilename = "zeros.bin";
    BoardItem sameBomb = bomb;
    sameBomb.id = QUuid::createUuid();
    BoardItem missing = bomb;
    missing.id = QUuid::createUuid();
    missing.assetFilename = "gone.txt";
    BoardArchive::Manifest manifest;
    manifest.exportedFrom = "Quorvane 1";
    manifest.exportedAt = clock.now();
    manifest.name = "Bomb";
    manifest.items = {bomb, sameBomb, missing, textItem("t")};
    const QString path = dir.path() + "/bomb.qvboard";
    ASSERT_TRUE(writeZip(path, {{"board.json", manifest.encode()}, {"assets/zeros.bin", QByteArray(8 << 20, '\0')}}));
    // The entry unpacks to 8 << 20 = 8388608 bytes but now declares 4096, so it is refused while
    // unpacking.
    ASSERT_TRUE(declareSize(path, "assets/zeros.bin", 4096));
    QSignalSpy ended(panels.get(), &BoardArchivePanels::importEnded);
    panels->runImport(path);
    ASSERT_TRUE(importFinished(ended));
    // No callback was passed, so only the notice and the warning are recorded. The warning counts
    // items, not files: the one refused file accounts for 2 items, the absent one for 1.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], "warning: Board imported with missing assets / 1 item couldn't be added because the referenced "
                        "file wasn't in the archive. 2 items couldn't be added because the referenced file was too "
                        "large or damaged. The rest of the board imported successfully.");
}

TEST_F(ArchivePanels, AFailedImportShowsItsAlertAndNeverCallsBack)
{
    // Plain text under the archive's extension, so reading it as an archive fails.
    const QString path = writeFile("broken.qvboard", "not an archive");
    QSignalSpy ended(panels.get(), &BoardArchivePanels::importEnded);
    panels->runImport(path, [this](const Board&) { record("opened"); });
    ASSERT_TRUE(importFinished(ended));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("error: Could not import board / Could not read the .qvboard file.\n\n"));
    // The signal's first argument tells success from failure; importEnded is emitted in both
    // cases, so waiting for it does not prove that anything was imported.
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_TRUE(library->boards().isEmpty());
}

TEST_F(ArchivePanels, ACancelledDialogDoesNothing)
{
    panels->presentImportPanel([this](const Board&) { record("opened"); });
    panels->presentExportPanel(addBoard("B"));
    // Gives anything the panels might have queued a chance to run before the list is checked. Only
    // the two dialog lines may be there.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{"dialog: Import Board", "dialog: Export Board / B.qvboard"}));
}

TEST_F(ArchivePanels, AnExportProposesTheBoardsNameAndShowsItsNotice)
{
    const Board board = addBoard("Notes", {textItem("x")});
    chosenFile = dir.path() + "/chosen.qvboard";
    QSignalSpy ended(panels.get(), &BoardArchivePanels::exportEnded);
    panels->presentExportPanel(board);
    // Waiting without checking the count first relies on the export ending from the event loop,
    // after presentExportPanel has returned.
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(shown, (QStringList{"dialog: Export Board / Notes.qvboard", QStringLiteral("notice: Exported \u201CNotes\u201D")}));
    // The name is read from inside the archive: the file is called chosen.qvboard, yet the board
    // is still "Notes".
    EXPECT_EQ(BoardArchive::peekName(chosenFile), "Notes");
}

// A file gone from the board's folder is not lost in silence: the user
// hears which items went without theirs, after the notice.
TEST_F(ArchivePanels, AnExportNamesTheItemsThatWentWithoutTheirFile)
{
    const QUuid id = QUuid::createUuid();
    BoardItem photo = assetItem(id, BoardItemType::image, "png", pngBytes());
    photo.label = "Photo";
    BoardItem notes = assetItem(id, BoardItemType::file, "txt", "notes");
    notes.label = "Notes";
    // Both files are deleted after the items were made, so the board still refers to them when it
    // is exported.
    QFile::remove(assetPath(id, *photo.assetFilename));
    QFile::remove(assetPath(id, *notes.assetFilename));
    Board board;
    board.id = id;
    board.name = "Trip";
    board.items = {photo, textItem("t"), notes};
    QSignalSpy ended(panels.get(), &BoardArchivePanels::exportEnded);
    panels->runExport(board, dir.path() + "/Trip.qvboard");
    ASSERT_TRUE(ended.wait(30000));
    // Going without some files still counts as a successful export; the warning is what tells the
    // user. It names the items in board order and leaves out the text item, which has no file.
    EXPECT_TRUE(ended.first().first().toBool());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("notice: Exported \u201CTrip\u201D"),
                                  "warning: Board exported without some files / 2 items were exported without their "
                                  "files, which are missing from the board or unreadable: Photo, Notes. The rest of "
                                  "the board exported successfully."}));
}

TEST_F(ArchivePanels, AFailedExportShowsItsAlert)
{
    QSignalSpy ended(panels.get(), &BoardArchivePanels::exportEnded);
    // The parent folders do not exist and the export does not create them, so the save fails.
    panels->runExport(addBoard("B"), dir.path() + "/no/such/folder/B.qvboard");
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_EQ(shown.size(), 1);
    // Only the fixed start is compared; the text after the colon is left open.
    EXPECT_TRUE(shown[0].startsWith("error: Could not export board / Could not save the .qvboard file: "));
}

TEST(ArchiveTexts, CountsReadNaturally)
{
    // Zero takes the plural, and only 1 gives "1 item".
    EXPECT_EQ(BoardArchivePanels::importNotice("N", 0), QStringLiteral("Imported \u201CN\u201D \u2014 0 items"));
    EXPECT_EQ(BoardArchivePanels::importNotice("N", 3), QStringLiteral("Imported \u201CN\u201D \u2014 3 items"));
    EXPECT_TRUE(BoardArchivePanels::skippedWarning(1).startsWith("1 item couldn't"));
    // The first number is the total skipped and the second how many of those were refused. With 1
    // and 1 nothing is left over as missing, so that sentence is dropped.
    EXPECT_EQ(BoardArchivePanels::skippedWarning(1, 1), "1 item couldn't be added because the referenced file was too "
                                                        "large or damaged. The rest of the board imported successfully.");
}

// The file dialog would take a slash for a folder to go into.
TEST(ArchiveTexts, TheProposedFileIsOneFileName)
{
    EXPECT_EQ(BoardArchivePanels::proposedFileName("Notes"), "Notes.qvboard");
    EXPECT_EQ(BoardArchivePanels::proposedFileName("Q1/Q2 plans"), "Q1-Q2 plans.qvboard");
    // Only the slash is replaced; the leading dots stay, but without a slash they no longer lead
    // to the parent folder.
    EXPECT_EQ(BoardArchivePanels::proposedFileName("../x"), "..-x.qvboard");
}

} // namespace

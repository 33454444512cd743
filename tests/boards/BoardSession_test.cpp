// The open board: hotkey pastes (what goes to the clipboard, the repeat
// guard, nothing when an item's file is missing), opening and clearing, the
// row flash, and the Save of an open board.
#include "BoardFixture.h"
#include "boards/BoardPasteWriter.h"
#include "store/PasteboardWriter.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Follows a board key's paste in its two steps: takeForHotkey() picks the item by index and
// applies the repeat guard, then the static contentFor() turns what was taken into either a
// clipboard payload or a notice for the user. The tests look at that result directly. The later
// ones open, clear and save boards, and check that items, working folder and stored board stay in
// step. Asset files have to exist in the session's working folder before a paste looks for them,
// and time for the guard comes from the fixture's clock.
class BoardPaste : public BoardFixture {
protected:
    // Lets what paste() tells the main thread run.
    static void nextTurn() { QCoreApplication::processEvents(); }

    // Opens a new board of `items` whose assets live in the session's folder.
    void open(const QList<BoardItem>& items)
    {
        // Setting the items keeps the working folder, so files that sessionAsset() made beforehand
        // are still found.
        session->setItems(items);
        session->start();
    }
    // Puts the file in the folder the session works in at the moment of the call; after another
    // board is opened that is a different folder.
    BoardItem sessionAsset(BoardItemType type, const QString& extension, const QByteArray& bytes)
    {
        return assetItem(session->workingBoardId(), type, extension, bytes);
    }
    // What a board key asking for item `index` puts on the clipboard.
    PasteboardPayload taken(int index)
    {
        const std::optional<BoardSession::HotkeyPaste> paste = session->takeForHotkey(index);
        // A failed EXPECT lets the function go on, and ASSERT can't be used in one that returns a
        // value, hence the explicit check and the empty payload below.
        EXPECT_TRUE(paste);
        if (!paste)
            return {};
        BoardSession::Content content = BoardSession::contentFor(*paste);
        // The content is either a payload or a notice. Asking first keeps std::get from throwing
        // when it is the notice, so the test fails with a message instead.
        EXPECT_TRUE(std::holds_alternative<PasteboardPayload>(content));
        return std::holds_alternative<PasteboardPayload>(content) ? std::get<PasteboardPayload>(content)
                                                                   : PasteboardPayload();
    }
    // How many of `presses` board keys took their item.
    int takes(int index, int presses = 1)
    {
        int taken = 0;
        // Each press adds 1 if the item was handed out and 0 if it was refused. The clock doesn't
        // move between presses.
        for (int i = 0; i < presses; ++i)
            taken += session->takeForHotkey(index).has_value();
        return taken;
    }
};

TEST_F(BoardPaste, ATextGoesAsItsTextAndNeverIntoTheHistory)
{
    open({textItem("zero"), textItem("one")});
    // The spy has to listen before the item is taken, or it would miss the signal.
    QSignalSpy started(session.get(), &BoardSession::pasteStarted);
    const PasteboardPayload payload = taken(1);
    EXPECT_EQ(payload.value(PasteboardWriter::plainTextType()), QByteArray("one"));
    // The signal reaches the main thread through its event loop, so it is counted only after the
    // loop has had a turn.
    nextTurn();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().first().toInt(), 1);
    EXPECT_EQ(session->lastPastedIndex(), 1);
    // A board paste leaves the clipboard history empty.
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(log().contains("BOARD_PASTE | index=2/2 type=text")) << log().toStdString();
}

TEST_F(BoardPaste, AnImageGoesAsPngWithItsFile)
{
    const QByteArray png = pngBytes();
    const BoardItem image = sessionAsset(BoardItemType::image, "png", png);
    open({image});
    const PasteboardPayload written = taken(0);
    EXPECT_EQ(written.value(PasteboardWriter::pngType()), png);
    const QString url = QUrl::fromLocalFile(assetPath(session->workingBoardId(), *image.assetFilename)).toString();
    // The two list forms end differently: the URI list closes its line with CR LF, while the GNOME
    // form starts with the word "copy" on its own line and has nothing after the address.
    EXPECT_EQ(written.value(PasteboardWriter::uriListType()), (url + "\r\n").toUtf8());
    EXPECT_EQ(written.value(PasteboardWriter::gnomeCopiedFilesType()), ("copy\n" + url).toUtf8());
}

TEST_F(BoardPaste, ANonPngImageIsConvertedToPng)
{
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    open({sessionAsset(BoardItemType::image, "bmp", bmp)});
    // Naming the format makes Qt read the bytes as PNG only. Had the BMP been passed through
    // unchanged, the image would be null and its size not 5 by 5.
    const QImage pasted = QImage::fromData(*taken(0).value(PasteboardWriter::pngType()), "PNG");
    EXPECT_EQ(pasted.size(), QSize(5, 5));
}

TEST_F(BoardPaste, FilesAndVideosGoAsOneFileInBothListForms)
{
    for (BoardItemType type : {BoardItemType::file, BoardItemType::video}) {
        const BoardItem item = sessionAsset(type, "bin", "data");
        open({item});
        // Both rounds take index 0, so the clock moves a full second to keep the repeat guard from
        // refusing the second one.
        clock.advance(1000);
        const PasteboardPayload written = taken(0);
        // The whole list of types is compared, so an extra plain text or image form would fail as
        // well.
        EXPECT_EQ(written.types(), (QStringList{PasteboardWriter::uriListType(), PasteboardWriter::gnomeCopiedFilesType()}));
        EXPECT_TRUE(written.value(PasteboardWriter::uriListType())->contains(item.assetFilename->toUtf8()));
    }
}

// One kind of asset item and the reason the log gives when its file can't be used.
struct FailedWrite {
    const char* name;
    BoardItemType type;
    const char* reason;
};

class FailedPasteWrite : public BoardPaste, public ::testing::WithParamInterface<FailedWrite> {
protected:
    // Nothing to paste, and the user is told which item and why.
    void expectNoPaste(const QString& reason, const QString& name)
    {
        // Taking the item succeeds even though its file is unusable; the failure shows only when
        // the content is made.
        const std::optional<BoardSession::HotkeyPaste> paste = session->takeForHotkey(0);
        ASSERT_TRUE(paste);
        const BoardSession::Content content = BoardSession::contentFor(*paste);
        // Stops this helper before std::get could throw. An ASSERT in a helper leaves only the
        // helper, not the test that called it.
        ASSERT_TRUE(std::holds_alternative<QString>(content));
        EXPECT_EQ(std::get<QString>(content),
                  "Couldn't paste \u201C" + name + "\u201D \u2014 its file is missing from the board");
        EXPECT_TRUE(log().contains("BOARD_PASTE_FAILED | reason=" + reason)) << log().toStdString();
    }
};

TEST_P(FailedPasteWrite, AMissingAssetGivesNoContent)
{
    BoardItem item = sessionAsset(GetParam().type, "png", pngBytes());
    // The file is made and then deleted, so the item has a proper name with nothing behind it.
    QFile::remove(assetPath(session->workingBoardId(), *item.assetFilename));
    // The notice must use the user's label when there is one; the tests below set only the plain
    // label and expect that instead.
    item.customLabel = "Team photo";
    open({item});
    expectNoPaste(GetParam().reason, "Team photo");
}

TEST_P(FailedPasteWrite, AnUnsafeAssetNameCountsAsMissing)
{
    const QString outside = writeFile("secret.png", pngBytes());
    BoardItem item;
    item.type = GetParam().type;
    item.label = "x";
    // The folder has to exist, or the ".." steps in the name below could not be followed from it.
    QDir().mkpath(assetDir(session->workingBoardId()));
    item.assetFilename = "../../../outside/secret.png";
    // Confirms that the name really leads to an existing file. The failure expected next therefore
    // comes from the name being refused, not from the file being absent.
    ASSERT_TRUE(QFileInfo::exists(assetDir(session->workingBoardId()) + "/" + *item.assetFilename));
    open({item});
    expectNoPaste(GetParam().reason, "x");
    EXPECT_TRUE(log().contains("BOARD_ASSET_NAME_UNSAFE")) << log().toStdString();
}

TEST_P(FailedPasteWrite, AnAssetItemWithoutAFileNameCountsAsMissing)
{
    // The file name stays unset, so making the content has to cope with an empty optional and
    // still give the usual notice.
    BoardItem item;
    item.type = GetParam().type;
    item.label = "x";
    open({item});
    expectNoPaste(GetParam().reason, "x");
}

// Files and videos share one reason, only images have their own. The last argument names each case
// after its kind, so a failing run shows "Image" instead of a number.
INSTANTIATE_TEST_SUITE_P(Kinds, FailedPasteWrite,
                         ::testing::Values(FailedWrite{"Image", BoardItemType::image, "image asset missing"},
                                           FailedWrite{"File", BoardItemType::file, "file asset missing"},
                                           FailedWrite{"Video", BoardItemType::video, "file asset missing"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardPaste, AnIndexPastTheEndTakesNothing)
{
    open({textItem("zero")});
    EXPECT_EQ(takes(1), 0);
    EXPECT_EQ(takes(-1), 0);
}

// A row's click or Return hands the item it takes to the paster, which
// sends it down the paste line with every other paste.
TEST_F(BoardPaste, ARowsPasteGoesToThePaster)
{
    open({textItem("zero"), textItem("one")});
    QList<int> handed;
    // The paster receives the taken item itself, not just an index; the test notes the index to
    // see which calls came through.
    session->setPaster([&](const BoardSession::HotkeyPaste& paste) { handed.append(paste.index); });
    EXPECT_TRUE(session->paste(1));
    // An index outside the board returns false and never reaches the paster, so the list still
    // holds only the 1.
    EXPECT_FALSE(session->paste(5));
    EXPECT_EQ(handed, QList<int>{1});
}

TEST_F(BoardPaste, TheSameItemWithinAQuarterSecondIsPastedOnce)
{
    open({textItem("zero"), textItem("one")});
    EXPECT_EQ(takes(0), 1);
    clock.advance(100);
    EXPECT_EQ(takes(0), 0); // a bouncing key: refused, and the first stamp stays
    EXPECT_EQ(takes(1), 1); // another item is no bounce
    // Had the refused press at 100 ms restarted the time, the next press would come just 200 ms
    // later and fall within the quarter second.
    clock.advance(200);
    EXPECT_EQ(takes(0), 1); // 0.3 s after the first accepted one
    // Only the press at 100 ms was held back; the other item's press left no such line.
    EXPECT_EQ(log().count("BOARD_PASTE_DEBOUNCED"), 1);
}

TEST_F(BoardPaste, TheQuarterSecondIsTimedWhateverHappensToTheWallClock)
{
    open({textItem("zero")});
    const QDateTime start = clock.now();
    struct Case {
        const char* change;
        qint64 wallShiftMs; // the system time set forwards or back between the presses
        qint64 elapsedMs;   // real time between the presses
        int pastes;
    };
    // Wall time would get both cases wrong. In the first it runs from 0 to -3,599,000 ms, which
    // looks like no time at all; in the second 50 ms looks like more than an hour, and the bounce
    // would pass.
    const Case cases[] = {
        {"set back an hour, a real second later", -3600 * 1000, 1000, 2},
        {"set forward an hour, a bounce later", 3600 * 1000, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        clock.advance(10000); // well apart from the case before
        int pasted = takes(0);
        // Real time goes through advance() and the jump of the system time through set(), so the
        // two can differ as they do when a user changes the clock.
        clock.advance(c.elapsedMs);
        clock.set(clock.now().addMSecs(c.wallShiftMs));
        pasted += takes(0);
        EXPECT_EQ(pasted, c.pastes);
        // Puts the wall time back, so that one case's shift doesn't carry over into the next.
        clock.set(start);
    }
}

TEST_F(BoardPaste, AnotherItemIsNeverHeldBack)
{
    open({textItem("zero"), textItem("one")});
    EXPECT_EQ(takes(0), 1);
    // 50 ms is well within the guard's time, yet the press passes because it asks for a different
    // item.
    clock.advance(50);
    EXPECT_EQ(takes(1), 1);
}

TEST_F(BoardPaste, IndexesOutsideTheBoardDoNothingAtAll)
{
    open({textItem("only")});
    // One below the first, one past the only item, and one far beyond it.
    for (int index : {-1, 1, 36})
        EXPECT_EQ(takes(index), 0);
    // Gives queued work a chance to run first, so a late log line would be caught. The text
    // searched for is also the start of the failed and debounced lines, which rules those out too.
    nextTurn();
    EXPECT_FALSE(log().contains("BOARD_PASTE"));
}

TEST_F(BoardPaste, ThePasteLineNumbersFromOne)
{
    QList<BoardItem> items;
    for (int i = 0; i < 12; ++i)
        items << textItem(QString::number(i));
    open(items);
    // Index 2 is the third of twelve items, hence 3/12 in the log.
    EXPECT_EQ(takes(2), 1);
    EXPECT_TRUE(log().contains("index=3/12"));
}

TEST_F(BoardPaste, AFlashedRowClearsOnlyWhenItsOwnTimeIsUp)
{
    session->setTimings({.debounceMs = 250, .flashMs = 80});
    open({textItem("0"), textItem("1"), textItem("2"), textItem("3"), textItem("4")});
    session->flashIndex(2);
    // The flash time is changed between the two flashes: row 2 keeps its 80 ms and row 4 gets 200
    // ms. When the first timer fires, row 4 is the flashed one and must not be cleared by it.
    session->setTimings({.debounceMs = 250, .flashMs = 200});
    session->flashIndex(4);
    // Seen between the two flashes' timers: the first has fired, the
    // second not yet.
    const auto between = probeWhenTimerFires(80, [&] { return session->lastPastedIndex(); });
    ASSERT_TRUE(between.has_value());
    EXPECT_EQ(*between, 4);
    EXPECT_TRUE(waitUntil([&] { return !session->lastPastedIndex(); }));
    // The board has five rows, so index 9 flashes nothing.
    session->flashIndex(9);
    EXPECT_FALSE(session->lastPastedIndex());
}

TEST_F(BoardPaste, TheActiveFlagIsAnnouncedOnChangeAndFromAnyThread)
{
    QSignalSpy changed(session.get(), &BoardSession::activeChanged);
    session->start();
    // start() has already made the session active, so this is no change and must not be announced.
    // That leaves two signals in all, one for start() and one for the other thread.
    session->setActive(true);
    EXPECT_TRUE(session->isActiveThreadSafe());
    std::thread other([&] { session->setActive(false); });
    other.join();
    EXPECT_FALSE(session->isActiveThreadSafe()); // at once for the keyboard thread
    // The flag changes at once, but the signal from the other thread arrives through the event
    // loop and has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.at(1).at(0).toBool(), false);
}

// --- Opening and clearing -----------------------------------------------------

TEST_F(BoardPaste, OpeningASavedBoardWorksInItsFolderAndStampsItAsUsed)
{
    const Board board = addBoard("Saved", {});
    // Moves a minute on from the board's creation, so that a stamp equal to now can only come from
    // opening it.
    clock.advance(60'000);
    session->loadFromBoard(board);
    EXPECT_EQ(session->loadedBoardId(), board.id);
    EXPECT_EQ(session->workingBoardId(), board.id);
    EXPECT_EQ(session->loadedBoardName(), "Saved");
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_FALSE(session->isActive()); // the caller starts it
    EXPECT_EQ(library->boards().first().updatedAt, clock.now());
    // The log gives the length of the name, five letters for "Saved", and not the name itself.
    EXPECT_TRUE(log().contains("BOARD_LOAD | count=0 format=board nameLength=5"));
}

TEST_F(BoardPaste, AnOpenedBoardsItemsAreAnnouncedOnceItsFolderIsTheWorkingOne)
{
    // Rows draw their tiles when told of the items: the files must then be
    // looked for in the opened board's folder, not the one open before.
    session->addItems({"a board open before"});
    const QUuid pictures = QUuid::createUuid();
    Board board;
    board.id = pictures;
    board.name = "Pictures";
    board.items = {assetItem(pictures, BoardItemType::image, "png", pngBytes())};
    library->addNewBoard(board);
    std::optional<QString> pathWhenAnnounced;
    const auto heard = QObject::connect(session.get(), &BoardSession::itemsChanged, [&] {
        pathWhenAnnounced = session->assetPath(session->items().constFirst());
    });
    session->loadFromBoard(board);
    // The lambda writes to a local variable, so it is disconnected before that variable goes away;
    // the session outlives the test body.
    QObject::disconnect(heard);
    // Still empty if the items were never announced, in which case there is no path to compare.
    ASSERT_TRUE(pathWhenAnnounced);
    EXPECT_EQ(*pathWhenAnnounced, assetPath(pictures, *board.items.first().assetFilename));
    EXPECT_TRUE(QFileInfo::exists(*pathWhenAnnounced));
}

TEST_F(BoardPaste, AKeyPressedWhileABoardOpensFindsTheFileOfTheItemItTakes)
{
    // The keyboard thread may take an item at any point of the opening;
    // here it does so from each announcement the opening makes.
    open({sessionAsset(BoardItemType::image, "png", pngBytes())});
    const QUuid pictures = QUuid::createUuid();
    Board board;
    board.id = pictures;
    board.name = "Pictures";
    board.items = {assetItem(pictures, BoardItemType::image, "png", pngBytes())};
    library->addNewBoard(board);
    QStringList missed;
    int taken = 0;
    // Stands for one key press: takes item 0, makes its content and keeps the notice if there is
    // one. A notice means the item was paired with a folder that doesn't hold its file.
    const auto pressKey = [&] {
        clock.advance(1000); // past the repeat guard
        const std::optional<BoardSession::HotkeyPaste> paste = session->takeForHotkey(0);
        ASSERT_TRUE(paste);
        ++taken;
        const BoardSession::Content content = BoardSession::contentFor(*paste);
        if (const QString* notice = std::get_if<QString>(&content))
            missed << *notice;
    };
    // The connections are direct, so the press runs in the middle of loadFromBoard(), at the point
    // where each signal is sent. Item and folder have to match at all three points.
    const QList<QMetaObject::Connection> heard = {
        QObject::connect(session.get(), &BoardSession::loadedBoardChanged, pressKey),
        QObject::connect(session.get(), &BoardSession::workingBoardIdChanged, pressKey),
        QObject::connect(session.get(), &BoardSession::itemsChanged, pressKey),
    };
    session->loadFromBoard(board);
    for (const QMetaObject::Connection& connection : heard)
        QObject::disconnect(connection);
    // One press for each signal: opening a board sends each of the three exactly once.
    EXPECT_EQ(taken, 3);
    // Compared with an empty list instead of counted, so a failure prints the notices.
    EXPECT_EQ(missed, QStringList());
}

TEST_F(BoardPaste, ClearingANewBoardRemovesItsFolderAndASavedOneKeepsItsFiles)
{
    const QUuid draft = session->workingBoardId();
    session->addAssetItem(BoardItemType::file, writeFile("a.txt", "a"), std::nullopt, std::nullopt);
    // Nothing refers to an unsaved board once it is cleared, so its folder goes and the session
    // moves on to a new id.
    session->clear();
    EXPECT_FALSE(QFileInfo::exists(assetDir(draft)));
    EXPECT_NE(session->workingBoardId(), draft);

    const QUuid id = QUuid::createUuid();
    const BoardItem kept = assetItem(id, BoardItemType::file, "txt", "kept");
    // Lies in the saved board's folder but isn't among its items. Clearing removes such leftovers
    // and keeps the file the stored board lists.
    const BoardItem orphan = assetItem(id, BoardItemType::file, "txt", "orphan");
    Board board;
    board.id = id;
    board.name = "Saved";
    board.items = {kept};
    library->addNewBoard(board);
    session->loadFromBoard(board);
    session->clear();
    EXPECT_EQ(assetFiles(id), QStringList{*kept.assetFilename});
    EXPECT_FALSE(session->loadedBoardId());
}

// --- Saving ---------------------------------------------------------------------

TEST_F(BoardPaste, SavingAnOpenBoardUpdatesItAndRemovesItsUnusedFiles)
{
    const QUuid id = QUuid::createUuid();
    const BoardItem image = assetItem(id, BoardItemType::image, "png", pngBytes());
    Board board;
    board.id = id;
    board.name = "Board";
    board.items = {image, textItem("t")};
    library->addNewBoard(board);
    session->loadFromBoard(board);
    // Takes out the image, at index 0, and leaves the text.
    session->remove(0);
    EXPECT_EQ(assetFiles(id).size(), 1); // kept until the change is saved
    // Once the stored board no longer lists the image, its file can go. Deleting it any earlier
    // would leave the stored board pointing at nothing.
    EXPECT_EQ(session->save("Board"), BoardSession::SaveOutcome::updated);
    EXPECT_TRUE(assetFiles(id).isEmpty());
    EXPECT_EQ(library->boards().first().items.size(), 1);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(BoardSession::updatedNotice("Board"), QStringLiteral("Updated \u201CBoard\u201D"));
}

TEST_F(BoardPaste, ABoardDeletedWhileOpenIsSavedAsNewInsteadOfReportedUpdated)
{
    const Board board = addBoard("Gone", {textItem("keep me")});
    session->loadFromBoard(board);
    session->addItems({"added"});
    // The session still holds the board's id, but the library no longer has a board to update.
    library->deleteBoard(board.id);
    // The items must not be lost, nor an update be reported that didn't happen: both the old and
    // the added text are stored as a new board.
    EXPECT_EQ(session->save("Gone"), BoardSession::SaveOutcome::savedAsNew);
    ASSERT_EQ(library->boards().size(), 1);
    EXPECT_EQ(library->boards().first().items.size(), 2);
    // The session now points at the new board, so a later save has something to update.
    EXPECT_EQ(session->loadedBoardId(), library->boards().first().id);
    EXPECT_FALSE(log().contains("BOARD_UPDATE"));
}

TEST_F(BoardPaste, ANewBoardIsStoredUnderItsWorkingFolder)
{
    session->addAssetItem(BoardItemType::file, writeFile("n.txt", "n"), std::nullopt, std::nullopt);
    const QUuid folder = session->workingBoardId();
    EXPECT_EQ(session->save("  Mine "), BoardSession::SaveOutcome::savedAsNew);
    // The board takes the working folder's id as its own, so the files already there belong to it
    // without being moved.
    EXPECT_EQ(library->boards().first().id, folder);
    EXPECT_EQ(library->boards().first().name, "Mine");
    EXPECT_EQ(session->loadedBoardId(), folder);
    // A name that is blank after trimming is refused, even though a board is open by now.
    EXPECT_EQ(session->save(" \n"), BoardSession::SaveOutcome::refused);
}

} // namespace

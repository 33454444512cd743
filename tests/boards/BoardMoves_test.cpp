// Moving and copying items of the open board to another stored board,
// with their asset files.
#include "BoardFixture.h"

#include <algorithm>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Moves and copies items from an open, stored board to another one, then checks the library, the
// session, the files on disk and the log. The setup stores a target with one text item and a
// source with three texts and a picture, and opens the source in the session. Tests call moveItems
// with the chosen ids, the list they are looked up in, the source board (nullopt for one not yet
// saved), the target and whether to copy; it returns how many items were placed. The source member
// keeps the state from before the move, so what the library holds afterwards is compared with it.
class BoardMoves : public BoardFixture {
protected:
    void SetUp() override
    {
        target = addBoard("Target", {textItem("already there")});
        // The id is made before the board, because assetItem needs it to put the picture's file in
        // that board's folder.
        sourceId = QUuid::createUuid();
        BoardItem first = textItem("first");
        first.customLabel = "label one";
        image = assetItem(sourceId, BoardItemType::image, "png", pngBytes());
        image.customLabel = "picture";
        image.mimeType = "image/png";
        source.id = sourceId;
        source.name = "Source";
        source.items = {first, textItem("untouched"), image, textItem("second")};
        source.createdAt = source.updatedAt = clock.now();
        library->addNewBoard(source);
        session->loadFromBoard(source);
        // Time moves on after the setup, so a board whose updatedAt equals the clock's time was
        // changed by the move and not by the setup.
        clock.advance(60'000);
    }

    // Indexes count in source.items: 0 is "first", 1 "untouched", 2 the picture, 3 "second". A set
    // keeps no order, so the order of the placed items has to come from the list given to
    // moveItems.
    QSet<QUuid> ids(std::initializer_list<int> indexes) const
    {
        QSet<QUuid> out;
        for (int i : indexes)
            out.insert(source.items[i].id);
        return out;
    }
    // Returns a copy, which later changes in the library do not touch. The id must be that of a
    // stored board, as the answer is dereferenced directly.
    Board stored(const QUuid& id) const { return *library->board(id); }

    Board target;
    Board source;
    QUuid sourceId;
    BoardItem image;
};

TEST_F(BoardMoves, ACopyAppendsNewItemsWithTheirOwnFilesAndLeavesTheSourceAlone)
{
    // Selected out of order: the copies keep the source's order.
    const int copied = moveItems(ids({3, 2, 0}), source.items, sourceId, target.id, true);
    EXPECT_EQ(copied, 3);
    const QList<BoardItem> items = stored(target.id).items;
    // One item was there already and three are appended, so the copies stand at indexes 1 to 3.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].content, "first");
    EXPECT_EQ(items[1].customLabel, "label one");
    EXPECT_NE(items[1].id, source.items[0].id);
    EXPECT_EQ(items[2].type, BoardItemType::image);
    EXPECT_EQ(items[2].customLabel, "picture");
    EXPECT_EQ(items[2].mimeType, "image/png");
    // The copy has a file name of its own, so deleting one board's picture cannot take away the
    // other's.
    EXPECT_NE(items[2].assetFilename, image.assetFilename);
    EXPECT_EQ(items[2].fileSize, pngBytes().size());
    EXPECT_TRUE(QFileInfo::exists(assetPath(target.id, *items[2].assetFilename)));
    EXPECT_EQ(items[3].content, "second");
    EXPECT_EQ(stored(target.id).updatedAt, clock.now());

    EXPECT_EQ(stored(sourceId).items, source.items);
    EXPECT_EQ(session->items(), source.items);
    EXPECT_TRUE(log().contains("BOARD_MOVE_ITEMS | count=3 from=" + uuidText(sourceId) + " mode=copy"));
}

TEST_F(BoardMoves, AMoveAlsoTakesTheItemsAndFilesOutOfTheSourceAndTheSession)
{
    EXPECT_EQ(moveItems(ids({0, 2, 3}), source.items, sourceId, target.id, false), 3);
    EXPECT_EQ(stored(target.id).items.size(), 4);
    // Only index 1, "untouched", was not chosen, so it alone is left.
    EXPECT_EQ(stored(sourceId).items, QList<BoardItem>{source.items[1]});
    EXPECT_FALSE(QFileInfo::exists(assetPath(sourceId, *image.assetFilename)));
    EXPECT_EQ(session->items(), QList<BoardItem>{source.items[1]});
    // The items left the stored board and the session alike, so the two still agree and there is
    // nothing to save.
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_TRUE(log().contains("mode=move"));
}

TEST_F(BoardMoves, ANewBoardsItemsComeFromTheSessionsFolder)
{
    session->clear();
    session->addItems({"draft text"});
    session->addAssetItem(BoardItemType::file, writeFile("d.pdf", "pdf"), QString("application/pdf"), std::nullopt);
    // The items and the file name are kept now, because the move empties the session.
    const QList<BoardItem> draft = session->items();
    const QString draftFile = *draft[1].assetFilename;
    const QSet<QUuid> both{draft[0].id, draft[1].id};
    // No source board is named, so the files are sought in the session's working folder and the
    // log says "draft".
    EXPECT_EQ(moveItems(both, draft, std::nullopt, target.id, false), 2);
    EXPECT_TRUE(session->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(assetPath(session->workingBoardId(), draftFile)));
    EXPECT_EQ(stored(target.id).items.size(), 3);
    EXPECT_TRUE(log().contains("from=draft"));
    EXPECT_EQ(stored(sourceId).items, source.items); // no stored board but the target changed
}

TEST_F(BoardMoves, AnItemWhoseFileIsMissingStaysWhereItIs)
{
    // Only the file goes; the item that names it stays on the board.
    QFile::remove(assetPath(sourceId, *image.assetFilename));
    // Of the two chosen, the text is placed and the picture is not, hence 1.
    EXPECT_EQ(moveItems(ids({0, 2}), source.items, sourceId, target.id, false), 1);
    EXPECT_TRUE(log().contains("BOARD_MOVE_ASSET_FAILED | error=BoardStore 1 filename=" + *image.assetFilename))
        << log().toStdString();
    // Four items less the moved text leave three, the picture among them. Taking it out would lose
    // an item that was never placed.
    EXPECT_EQ(stored(sourceId).items.size(), 3);
    EXPECT_TRUE(stored(sourceId).items.contains(image));

    // Only that item: nothing is done at all.
    const QByteArray before = savedFile();
    // With nothing placed, the library is not even written: the saved file stays the same byte for
    // byte.
    EXPECT_EQ(moveItems(ids({2}), source.items, sourceId, target.id, false), 0);
    EXPECT_EQ(savedFile(), before);
    // The one line is from the first call; the second adds none.
    EXPECT_EQ(log().count("BOARD_MOVE_ITEMS"), 1);
}

TEST_F(BoardMoves, AnUnsafeFileNameIsTreatedAsMissing)
{
    const QString outside = writeFile("private.key", "secret");
    BoardItem hostile = image;
    hostile.id = QUuid::createUuid();
    // This name climbs three folders up, out of the board's own. It must be refused as it stands,
    // even for a copy.
    hostile.assetFilename = "../../../outside/private.key";
    // The item is added only to the list handed to moveItems, not to the stored board or the
    // session.
    QList<BoardItem> items = source.items;
    items.append(hostile);
    EXPECT_EQ(moveItems({hostile.id}, items, sourceId, target.id, true), 0);
    EXPECT_EQ(stored(target.id).items.size(), 1);
    // The log gives the length of the name and not the name itself: 9 characters of "../../../", 8
    // of "outside/" and 11 of "private.key" make 28.
    EXPECT_TRUE(log().contains("BOARD_ASSET_NAME_UNSAFE | nameLen=28 use=move")) << log().toStdString();
}

// Each kind of item, copied and moved: where its file ends up.
TEST_F(BoardMoves, EachKindOfItemTakesItsFileAlongAndAMoveLeavesNoneBehind)
{
    const struct {
        BoardItemType type;
        QString extension; // empty: an item without a file
        QByteArray bytes;
        bool asCopy;
    } cases[] = {
        {BoardItemType::text, {}, {}, true},
        {BoardItemType::text, {}, {}, false},
        {BoardItemType::image, "png", pngBytes(), true},
        {BoardItemType::image, "png", pngBytes(), false},
        {BoardItemType::video, "mp4", "moving pictures", true},
        {BoardItemType::video, "mp4", "moving pictures", false},
        {BoardItemType::file, "pdf", "%PDF-1.4 a document", true},
        {BoardItemType::file, "pdf", "%PDF-1.4 a document", false},
        {BoardItemType::image, {}, {}, true}, // a picture whose file was never kept
        {BoardItemType::image, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 .%2 %3").arg(rawValue(c.type), c.extension, c.asCopy ? QStringLiteral("copy") : QStringLiteral("move")).toStdString());
        // A fresh item of the kind on the stored source board, opened.
        BoardItem item = c.extension.isEmpty() ? textItem("words") : assetItem(sourceId, c.type, c.extension, c.bytes);
        // Set afterwards, so that the rows without an extension give a picture that names no file.
        item.type = c.type;
        Board before = stored(sourceId);
        before.items.append(item);
        // Stored first and then loaded, so the session and the library both hold the item before
        // it is moved.
        ASSERT_TRUE(library->update(sourceId, before.name, before.items));
        session->loadFromBoard(stored(sourceId));
        // The ten cases share one target, which grows by an item each time, from 1 to 11. So each
        // case counts from what it finds, and the placed item is the last.
        const int targetCount = int(stored(target.id).items.size());

        EXPECT_EQ(moveItems({item.id}, session->items(), sourceId, target.id, c.asCopy), 1);
        ASSERT_EQ(stored(target.id).items.size(), targetCount + 1);
        const BoardItem placed = stored(target.id).items.last();
        EXPECT_NE(placed.id, item.id);
        EXPECT_EQ(placed.type, item.type);
        EXPECT_EQ(placed.label, item.label);
        if (item.assetFilename) {
            ASSERT_TRUE(placed.assetFilename.has_value());
            QFile copy(assetPath(target.id, *placed.assetFilename));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            // The bytes are compared too, since an empty or cut file would also exist under the
            // right name.
            EXPECT_EQ(copy.readAll(), c.bytes);
            EXPECT_EQ(placed.fileSize, c.bytes.size());
        } else {
            EXPECT_FALSE(placed.assetFilename.has_value());
        }

        // Looks for the original id. The placed item has a new one, so it is never mistaken for
        // the original.
        auto holds = [&](const QList<BoardItem>& items) {
            return std::any_of(items.cbegin(), items.cend(), [&](const BoardItem& i) { return i.id == item.id; });
        };
        // asCopy is also the expected answer: a copy leaves the item on the source board and in
        // the session, a move takes it from both.
        EXPECT_EQ(holds(stored(sourceId).items), c.asCopy);
        EXPECT_EQ(holds(session->items()), c.asCopy);
        if (item.assetFilename) {
            EXPECT_EQ(QFileInfo::exists(assetPath(sourceId, *item.assetFilename)), c.asCopy);
        }
        // Nothing left on either board points at a file that is gone.
        for (const QUuid& id : {sourceId, target.id}) {
            for (const BoardItem& left : stored(id).items) {
                if (left.assetFilename) {
                    EXPECT_TRUE(QFileInfo::exists(assetPath(id, *left.assetFilename))) << left.label.toStdString();
                }
            }
        }
    }
}

TEST_F(BoardMoves, AMovedItemAddedSinceTheLastSaveTakesItsFileAlong)
{
    // Added to the open saved board, not saved yet: only the session has it.
    session->addAssetItem(BoardItemType::file, writeFile("notes.pdf", "pdf bytes"), QString("application/pdf"),
                          std::nullopt);
    const BoardItem added = session->items().last();
    EXPECT_EQ(moveItems({added.id}, session->items(), sourceId, target.id, false), 1);
    EXPECT_FALSE(QFileInfo::exists(assetPath(sourceId, *added.assetFilename)));
    // The stored source never had the item, so it stays as it was, while the session goes back to
    // the four items it was loaded with.
    EXPECT_EQ(stored(sourceId).items, source.items);
    EXPECT_EQ(session->items(), source.items);
    // The target began with a text item only, so its one file is the one that came along.
    EXPECT_EQ(assetFiles(target.id).size(), 1);
}

TEST_F(BoardMoves, AFileTheStoredBoardStillNamesIsKept)
{
    // The items were dragged from a board not yet saved, which was saved
    // before the answer came: the drag names no source board, but the
    // open board's folder is a stored board's now.
    session->clear();
    session->addAssetItem(BoardItemType::image, writeFile("p.png", pngBytes()), QString("image/png"), std::nullopt);
    const BoardItem picture = session->items().first();
    Board saved;
    // The board is stored under the session's working id, so the folder that already holds the
    // picture's file becomes this stored board's folder.
    saved.id = session->workingBoardId();
    saved.name = QStringLiteral("Saved meanwhile");
    saved.items = session->items();
    library->addNewBoard(saved);
    session->attachToSavedBoard(saved.id, saved.name);

    EXPECT_EQ(moveItems({picture.id}, session->items(), std::nullopt, target.id, false), 1);
    // With no source named, the stored board keeps its item, as the next check shows. Deleting the
    // file with the session's item would leave that stored item without its picture.
    EXPECT_TRUE(QFileInfo::exists(assetPath(saved.id, *picture.assetFilename)));
    EXPECT_EQ(stored(saved.id).items, saved.items);
}

TEST_F(BoardMoves, NothingHappensForNoItemsTheSameBoardOrAnUnknownTarget)
{
    // In turn: no ids, the source as its own target, a target the library does not know, and an id
    // that matches nothing in the list. Each returns 0 and logs no move.
    EXPECT_EQ(moveItems({}, source.items, sourceId, target.id, false), 0);
    EXPECT_EQ(moveItems(ids({0}), source.items, sourceId, sourceId, false), 0);
    EXPECT_EQ(moveItems(ids({0}), source.items, sourceId, QUuid::createUuid(), false), 0);
    EXPECT_EQ(moveItems({QUuid::createUuid()}, source.items, sourceId, target.id, false), 0);
    EXPECT_FALSE(log().contains("BOARD_MOVE_ITEMS"));
    EXPECT_EQ(stored(target.id).items.size(), 1);
}

} // namespace

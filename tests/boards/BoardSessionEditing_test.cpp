// Editing the open board, with its asset files checked on disk; a new
// board made from history items; the sample board and sample text file.
#include "BoardFixture.h"
#include "boards/SampleBoard.h"

#include <QPdfWriter>
#include <QRegularExpression>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives a board session through its editing calls and compares three things after each step: the
// item list, the log lines and the asset files in the working folder. Texts enter through
// addItems(), files through addAssetItem(), and a whole board through loadFromBoard(),
// loadFromClipboardItems() or loadSampleBoard(). What happens to a removed item's file depends on
// how the board was opened, so several tests first build a saved board in the library. Positions
// in the log count from one, while the calls take indexes from zero.
class BoardEditing : public BoardFixture {
protected:
    // Collects the contents in board order, so one comparison checks order, count and text
    // together.
    QStringList contents() const
    {
        QStringList out;
        for (const BoardItem& item : session->items())
            out << item.content;
        return out;
    }
    QStringList labels() const
    {
        QStringList out;
        for (const BoardItem& item : session->items())
            out << item.label;
        return out;
    }
};

// Blank entries vanish, the rest lose their outer white space but keep inner line breaks, and the
// label comes from the first line.
TEST_F(BoardEditing, AddingKeepsOnlyNonBlankTextsTrimmed)
{
    session->addItems({"  first line\nsecond line \n", "", "   "});
    ASSERT_EQ(session->items().size(), 1);
    EXPECT_EQ(session->items().first().content, "first line\nsecond line");
    EXPECT_EQ(session->items().first().label, "first line");
    EXPECT_TRUE(session->hasUnsavedChanges());
    // Here added=3 is the number of texts handed in, the two blank ones included, while total=1 is
    // what the board holds afterwards.
    EXPECT_TRUE(log().contains("BOARD_ADD_BULK | added=3 total=1"));
    // A label made from the text is cut at 40 characters: 50 letters in, 40 kept.
    session->addItems({QString(50, 'a')});
    EXPECT_EQ(session->items().last().label, QString(40, 'a'));
}

TEST_F(BoardEditing, ReplacingSplitsOneItemIntoSeveralOrRewritesIt)
{
    session->addItems({"a", "b", "c", "d", "e"});
    session->setCustomLabel(session->items()[2].id, "mine");
    // The blank middle text is dropped, so "c" at index 2 gives way to two items and the board
    // grows from five to six. The log line says at=3 for index 2 and into=2 for the texts that
    // were left.
    session->replace(2, {"x", " ", "y"});
    EXPECT_EQ(contents(), (QStringList{"a", "b", "x", "y", "d", "e"}));
    EXPECT_TRUE(log().contains("BOARD_REPLACE_SPLIT | at=3 into=2"));

    const QUuid id = session->items()[0].id;
    session->setCustomLabel(id, "kept");
    // With a single text left the item is rewritten in place: its id and the user's label survive,
    // and only the trimmed content changes.
    session->replace(0, {"  only one  "});
    EXPECT_EQ(session->items()[0].id, id);
    EXPECT_EQ(session->items()[0].customLabel, "kept");
    EXPECT_EQ(session->items()[0].content, "only one");
    // When nothing but blanks is given the item stays as it was; replacing with nothing must not
    // work as a removal.
    session->replace(0, {" ", ""});
    EXPECT_EQ(session->items()[0].content, "only one");
}

TEST_F(BoardEditing, UpdatingAnImageMakesItATextWithoutItsFile)
{
    session->addAssetItem(BoardItemType::image, writeFile("p.png", pngBytes()), QString("image/png"), std::nullopt);
    session->update(0, "now text");
    const BoardItem& item = session->items().first();
    EXPECT_EQ(item.type, BoardItemType::text);
    // These are optionals, so the test asks whether a value is present, not what it is: a leftover
    // file size of 0 would fail here too.
    EXPECT_FALSE(item.assetFilename || item.mimeType || item.fileSize);
    EXPECT_EQ(item.content, "now text");
}

TEST_F(BoardEditing, UserLabelsAreOneLineAndSetOnlyOnChange)
{
    session->addItems({"a"});
    const QUuid id = session->items()[0].id;
    // The line break turns into a space, because a label has to fit on one row.
    session->setCustomLabel(id, QString("two\nlines"));
    EXPECT_EQ(session->items()[0].customLabel, "two lines");
    // This equals the stored label once cleaned, so it counts as no change and the log still holds
    // a single line.
    session->setCustomLabel(id, QString("two lines"));
    EXPECT_EQ(log().count("BOARD_ITEM_LABEL_SET"), 1);
    // A blank label removes the user's label rather than storing an empty one, and the log reports
    // that as set=no.
    session->setCustomLabel(id, QString("   "));
    EXPECT_FALSE(session->items()[0].customLabel);
    EXPECT_TRUE(log().contains("BOARD_ITEM_LABEL_SET | index=1 set=no"));
    // User labels have their own limit of 80 characters, twice that of labels made from the text;
    // 90 letters are cut to 80.
    session->setCustomLabel(id, QString(90, 'z'));
    EXPECT_EQ(session->items()[0].customLabel->size(), 80);
}

TEST_F(BoardEditing, ADuplicatedImageHasItsOwnFile)
{
    session->addAssetItem(BoardItemType::image, writeFile("p.png", pngBytes()), QString("image/png"), std::nullopt);
    session->duplicate(0);
    ASSERT_EQ(session->items().size(), 2);
    // Both items are copied by value, since the session's list may change with the next
    // duplicate() while these names are still needed.
    const BoardItem first = session->items()[0];
    const BoardItem copy = session->items()[1];
    EXPECT_NE(copy.assetFilename, first.assetFilename);
    EXPECT_EQ(copy.mimeType, "image/png");
    // Deleting the original's file shows that the two items don't share one: the copy's file must
    // still be there.
    QFile::remove(assetPath(session->workingBoardId(), *first.assetFilename));
    EXPECT_TRUE(QFileInfo::exists(assetPath(session->workingBoardId(), *copy.assetFilename)));
    // A copy of an item whose file is gone fails and changes nothing.
    session->duplicate(0);
    EXPECT_EQ(session->items().size(), 2);
    EXPECT_TRUE(log().contains("BOARD_DUPLICATE_ASSET_FAILED | error=BoardStore 1"));
}

// No stored board refers to the files of a new board, so removing an item can delete its file
// right away.
TEST_F(BoardEditing, RemovingFromANewBoardDeletesTheFileAtOnce)
{
    session->addAssetItem(BoardItemType::file, writeFile("a.txt", "a"), std::nullopt, std::nullopt);
    session->addAssetItem(BoardItemType::file, writeFile("b.txt", "b"), std::nullopt, std::nullopt);
    // The name is read before the removal, because b.txt's item moves from index 1 to index 0 once
    // the first is gone.
    const QString b = *session->items()[1].assetFilename;
    session->remove(0);
    EXPECT_EQ(assetFiles(session->workingBoardId()), QStringList{b});
    // Removal by id returns how many items went, and it deletes the file just as removal by index
    // does.
    EXPECT_EQ(session->remove({session->items()[0].id}, false), 1);
    EXPECT_TRUE(assetFiles(session->workingBoardId()).isEmpty());
}

TEST_F(BoardEditing, RemovingFromASavedBoardKeepsItsFilesUntilItIsSaved)
{
    // The id is made first so that the image file and the board that lists it share one folder.
    const QUuid id = QUuid::createUuid();
    const BoardItem image = assetItem(id, BoardItemType::image, "png", pngBytes());
    Board board;
    board.id = id;
    board.name = "Saved";
    board.items = {image};
    library->addNewBoard(board);
    session->loadFromBoard(board);
    // Only the session's list loses the image. The stored board still names the file, so deleting
    // it now would break that board if the user closes without saving.
    EXPECT_EQ(session->remove({image.id}, true), 1);
    // Closed without saving: the stored board is whole.
    session->setActive(false);
    EXPECT_EQ(library->boards().first().items, QList<BoardItem>{image});
    EXPECT_TRUE(QFileInfo::exists(assetPath(id, *image.assetFilename)));
}

// An empty selection and an id that isn't on the board both report 0 removed and leave no line in
// the log.
TEST_F(BoardEditing, RemovingUnknownIdsDoesNothing)
{
    session->addItems({"a"});
    EXPECT_EQ(session->remove(QSet<QUuid>{}, true), 0);
    EXPECT_EQ(session->remove({QUuid::createUuid()}, true), 0);
    EXPECT_FALSE(log().contains("BOARD_REMOVE_BULK"));
}

struct MoveCase {
    int from;
    // Final index of the item, counted after it has been taken out: A moved from 0 to 2 gives B,
    // C, A, D, not B, A, C, D.
    int to;
    QStringList expected;
};

// Joins the fixture with the parameter interface, so the board is set up anew for each case.
class BoardMoveWithin : public BoardEditing, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BoardMoveWithin, TheItemEndsAtTheDestination)
{
    session->addItems({"A", "B", "C", "D"});
    session->move(GetParam().from, GetParam().to);
    EXPECT_EQ(contents(), GetParam().expected);
}

// Besides a move down and a move up, the cases cover the edges: a destination of 9 is held to the
// last place and -4 to the first, while moving to the same place or from index 7, which doesn't
// exist, leaves the order alone.
INSTANTIATE_TEST_SUITE_P(Cases, BoardMoveWithin,
                         ::testing::Values(MoveCase{0, 2, {"B", "C", "A", "D"}}, MoveCase{3, 0, {"D", "A", "B", "C"}},
                                           MoveCase{1, 9, {"A", "C", "D", "B"}}, MoveCase{2, -4, {"C", "A", "B", "D"}},
                                           MoveCase{1, 1, {"A", "B", "C", "D"}}, MoveCase{7, 0, {"A", "B", "C", "D"}}));

TEST_F(BoardEditing, AddingAFileNamesItWithoutItsLastExtension)
{
    EXPECT_TRUE(session->addAssetItem(BoardItemType::file, writeFile("report.final.pdf", "%PDF"),
                                      QString("application/pdf"), std::nullopt));
    // Only what follows the last dot is dropped, so "report.final.pdf" keeps its middle part.
    EXPECT_EQ(session->items()[0].label, "report.final");
    EXPECT_EQ(session->items()[0].fileSize, 4);
    // A source file that can't be found makes the call return false and log the failure with the
    // item's type.
    EXPECT_FALSE(session->addAssetItem(BoardItemType::file, dir.path() + "/missing.pdf", std::nullopt, std::nullopt));
    EXPECT_TRUE(log().contains("BOARD_ADD_ASSET_FAILED | error=BoardStore 1 type=file"));
}

TEST_F(BoardEditing, NamingAndRenaming)
{
    session->renameLoadedBoard("Ignored"); // no saved board is open
    EXPECT_FALSE(session->loadedBoardName());
    // Without a saved board the session keeps a name of its own, trimmed of outer spaces.
    session->setUnsavedName("  Draft ");
    EXPECT_EQ(session->loadedBoardName(), "Draft");
    const Board board = addBoard("Stored");
    session->loadFromBoard(board);
    // With a saved board open the rename takes effect without a call to save().
    session->renameLoadedBoard(" Better ");
    EXPECT_EQ(session->loadedBoardName(), "Better");
    EXPECT_EQ(names(), QStringList{"Better"});
}

// --- A new board from history items ----------------------------------------------

TEST_F(BoardEditing, HistoryItemsBecomeTextImageAndFileItems)
{
    // The upper-case extensions check that the type is found whatever the case: .MD gives
    // text/markdown and .MOV makes a video item.
    const QString notes = writeFile("notes.MD", "# notes");
    const QString clip = writeFile("clip.MOV", "movie");
    QList<ClipboardItem> picked{ClipboardItem::makeText("\n\n   word here\nmore"),
                                ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes())),
                                ClipboardItem::makeFile(QUrl::fromLocalFile(notes)),
                                ClipboardItem::makeText(" \n "),
                                ClipboardItem::makeFile(QUrl::fromLocalFile(clip))};
    const auto [loaded, skipped] = session->loadFromClipboardItems(picked);
    // The blank text counts as loaded. Unlike addItems(), this path keeps a picked item even when
    // it has no visible text.
    EXPECT_EQ(loaded, 5);
    EXPECT_EQ(skipped, 0);
    const QList<BoardItem>& items = session->items();
    // The label skips the empty lines and trims the first line that has text, while the content
    // below stays exactly as it was copied.
    EXPECT_EQ(items[0].label, "word here");
    EXPECT_EQ(items[0].content, "\n\n   word here\nmore");
    EXPECT_EQ(items[1].type, BoardItemType::image);
    // Items without a usable text are named after their place on the board, counted from one: the
    // image is second, the blank text fourth.
    EXPECT_EQ(items[1].label, "Image 2");
    EXPECT_EQ(items[1].mimeType, "image/png");
    EXPECT_EQ(items[2].type, BoardItemType::file);
    EXPECT_EQ(items[2].label, "notes");
    EXPECT_EQ(items[2].mimeType, "text/markdown");
    EXPECT_EQ(items[3].label, "Item 4");
    EXPECT_EQ(items[4].type, BoardItemType::video);
    // The image, the notes and the clip have a file each; the two texts need none.
    EXPECT_EQ(assetFiles(session->workingBoardId()).size(), 3);
    EXPECT_FALSE(session->loadedBoardId());
    EXPECT_FALSE(session->hasUnsavedChanges());
}

TEST_F(BoardEditing, FilesThatAreGoneAreSkippedAndCounted)
{
    QList<ClipboardItem> picked{ClipboardItem::makeText("a"), ClipboardItem::makeFile(QUrl::fromLocalFile("/nonexistent/x.pdf")),
                                ClipboardItem::makeText("b"), ClipboardItem::makeFile(QUrl::fromLocalFile("/nonexistent/y.pdf")),
                                ClipboardItem::makeText("c")};
    // The pair is loaded first, skipped second: three texts arrive in spite of the two dead files
    // between them.
    EXPECT_EQ(session->loadFromClipboardItems(picked), std::make_pair(3, 2));
    // Each dead file gets its own log line, and the closing line sums them up.
    EXPECT_EQ(log().count("BOARD_LOAD_FILE_FAILED | error=BoardStore 1"), 2);
    EXPECT_TRUE(log().contains("BOARD_LOAD | count=3 format=picker skipped=2"));
}

// Picking nothing must return before the open board is replaced, so both its items and its working
// folder stay.
TEST_F(BoardEditing, AnEmptySelectionLeavesTheOpenBoardAlone)
{
    session->addItems({"kept"});
    const QUuid folder = session->workingBoardId();
    EXPECT_EQ(session->loadFromClipboardItems({}), std::make_pair(0, 0));
    EXPECT_EQ(contents(), QStringList{"kept"});
    EXPECT_EQ(session->workingBoardId(), folder);
}

// --- The sample board -------------------------------------------------------------

TEST_F(BoardEditing, TheSampleBoardHasSixItemsWithItsDrawnFiles)
{
    session->loadSampleBoard();
    const QList<BoardItem>& items = session->items();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(labels(), (QStringList{"Press Super+Alt+1", "Sample image", "Link", "Code snippet", "Sample file",
                                     "Make your own"}));
    EXPECT_EQ(items[0].content, QStringLiteral("\U0001F44B Hello! You just pasted this with Super+Alt+1."));
    EXPECT_TRUE(items[2].content.startsWith("https://"));
    EXPECT_EQ(session->loadedBoardName(), "Sample Board");
    EXPECT_FALSE(session->loadedBoardId());
    EXPECT_FALSE(session->hasUnsavedChanges());

    // Read back from disk, so this checks the file that was written and not a picture in memory.
    const QImage image(assetPath(session->workingBoardId(), *items[1].assetFilename));
    EXPECT_EQ(image.size(), QSize(960, 480));
    EXPECT_EQ(items[1].mimeType, "image/png");
    // Lower left is the gradient's blue end, upper right its violet end.
    EXPECT_GT(image.pixelColor(2, 477).blue(), 200);
    EXPECT_LT(image.pixelColor(2, 477).red(), 40);
    EXPECT_GT(image.pixelColor(957, 2).red(), 70);

    QFile pdf(assetPath(session->workingBoardId(), *items[4].assetFilename));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // 612 by 792 points is US Letter, 8.5 by 11 inches at 72 points each. The pattern accepts
    // whole numbers or a zero fraction, and fromLatin1 maps each byte to one character, so the
    // PDF's binary parts can't upset the search.
    EXPECT_TRUE(QRegularExpression("/MediaBox \\[0 0 612(\\.0+)? 792(\\.0+)?\\]").match(QString::fromLatin1(bytes)).hasMatch());
    EXPECT_EQ(items[4].mimeType, "application/pdf");
    EXPECT_EQ(items[4].fileSize, bytes.size());
    EXPECT_TRUE(log().contains("BOARD_SAMPLE_LOADED | total=6"));
}

// A second load takes a fresh folder instead of overwriting the first. Each holds two files, the
// drawn image and the PDF.
TEST_F(BoardEditing, EveryLoadOfTheSampleGetsItsOwnFolderAndKeepsTheLastOne)
{
    session->loadSampleBoard();
    const QUuid first = session->workingBoardId();
    session->loadSampleBoard();
    EXPECT_NE(session->workingBoardId(), first);
    EXPECT_EQ(assetFiles(first).size(), 2);
    EXPECT_EQ(assetFiles(session->workingBoardId()).size(), 2);
}

TEST_F(BoardEditing, TheSampleTextFileHasCommentsAndFiveSections)
{
    const QString text = BoardSession::sampleFileContent();
    EXPECT_TRUE(text.startsWith("# Quorvane Sample Board\n# Open this file in any text editor to see the format.\n"
                                "# Lines starting with \"## \" become item titles; the text\n"
                                "# between them becomes the item content.\n\n"));
    QStringList headers;
    // The opening comment lines start with "# " and so don't match, even the one that quotes the
    // title mark further along. mid(3) cuts the mark off and leaves the title.
    for (const QString& line : text.split('\n'))
        if (line.startsWith("## "))
            headers << line.mid(3);
    EXPECT_EQ(headers, (QStringList{"Press Super+Alt+1", "Link", "Code snippet", "Multi-line item", "Make your own"}));
    // A blank line inside an item belongs to its content and must not end the item.
    EXPECT_TRUE(text.contains("Like this signature:\n\nBest regards,"));
    EXPECT_TRUE(text.endsWith("keep this board.\n"));
    EXPECT_FALSE(text.endsWith("\n\n"));
    // Seventeen non-blank lines, as the lines mode of the Add Text dialog
    // would cut it.
    int nonBlank = 0;
    // Comments and titles count as lines here: four opening comment lines and five titles leave
    // eight others.
    for (const QString& line : text.split('\n'))
        nonBlank += line.trimmed().isEmpty() ? 0 : 1;
    EXPECT_EQ(nonBlank, 17);
}

} // namespace

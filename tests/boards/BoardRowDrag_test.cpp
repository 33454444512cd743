// What a board row's drag carries: text or a file for other programs, the
// reorder payload for our own rows only, and the items it takes along.
#include "boards/BoardRowDrag.h"
#include "boards/BoardRowText.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Fills just the fields the drag and chip code is tested on. Text items get the label plus "
// content" as their content, so a test can tell which of the two was carried; other types share
// one stored file name. The ids stay as BoardItem makes them, and the selection test needs them to
// differ.
BoardItem item(BoardItemType type, const QString& label)
{
    BoardItem made;
    made.type = type;
    made.label = label;
    if (type == BoardItemType::text)
        made.content = label + QStringLiteral(" content");
    else
        made.assetFilename = QStringLiteral("A1B2.png");
    return made;
}

TEST(BoardRowDragPayload, OtherProgramsGetTextOrAFileAndNeverTheReorderType)
{
    auto text = BoardRowDrag::mimeData(item(BoardItemType::text, "Hello"), 2, std::nullopt);
    // Compares the whole format list, so an extra format fails here as well as a missing one.
    EXPECT_EQ(text->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(text->text(), QStringLiteral("Hello content"));

    auto file = BoardRowDrag::mimeData(item(BoardItemType::file, "Report.pdf"), 3,
                                       QStringLiteral("/boards/assets/A1B2.png"));
    EXPECT_TRUE(file->formats().contains(QStringLiteral("text/uri-list")));
    // A target that accepts both text and files would otherwise be free to paste the label instead
    // of taking the file.
    EXPECT_FALSE(file->formats().contains(QStringLiteral("text/plain")));
    // The URL is the path passed in as the third argument; the label "Report.pdf" does not rename
    // what is dropped.
    EXPECT_EQ(file->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/boards/assets/A1B2.png"))});
    // File managers that read their own list are told to copy.
    EXPECT_TRUE(file->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile://"));

    // An asset without a safe file goes as its label.
    auto label = BoardRowDrag::mimeData(item(BoardItemType::image, "Sunset"), 0, std::nullopt);
    EXPECT_EQ(label->text(), QStringLiteral("Sunset"));

    // The row index must not show among the formats, yet the next test reads it back from data
    // built the same way, so it travels on the object itself.
    for (const auto* data : {text.get(), file.get(), label.get()})
        EXPECT_FALSE(data->formats().contains(BoardRowMimeData::reorderType()));
}

TEST(BoardRowDragPayload, ReorderingIsAcceptedOnlyFromOurOwnRowsWithAWellFormedIndex)
{
    auto own = BoardRowDrag::mimeData(item(BoardItemType::text, "x"), 3, std::nullopt);
    // The flag is the caller's word that the drag began in our own rows. With it the index 3 comes
    // back; without it the same object gives nothing.
    EXPECT_EQ(BoardRowDrag::reorderSource(own.get(), true), 3);
    EXPECT_EQ(BoardRowDrag::reorderSource(own.get(), false), std::nullopt);

    // The same type from elsewhere, well formed or not.
    QMimeData foreign;
    foreign.setData(BoardRowMimeData::reorderType(), BoardRowDrag::encodeReorder(1));
    EXPECT_EQ(BoardRowDrag::reorderSource(&foreign, false), std::nullopt);
    // With the flag set, the encoded bytes are read even from a plain QMimeData.
    EXPECT_EQ(BoardRowDrag::reorderSource(&foreign, true), 1);

    // Pins the exact bytes: compact JSON with one key and no spaces.
    EXPECT_EQ(BoardRowDrag::encodeReorder(3), QByteArray("{\"sourceIndex\":3}"));
    // Zero is a valid index, so "no index" has to be an empty optional. A negative number, a
    // fraction, a number in quotes, a bare array, broken JSON and a missing key all decode to
    // that.
    const struct {
        QByteArray bytes;
        std::optional<int> index;
    } cases[] = {{"{\"sourceIndex\":0}", 0},  {"{\"sourceIndex\":-1}", {}}, {"{\"sourceIndex\":1.5}", {}},
                 {"{\"sourceIndex\":\"2\"}", {}}, {"[3]", {}},              {"not json", {}},
                 {"{}", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(BoardRowDrag::decodeReorder(c.bytes), c.index) << c.bytes.constData();

    QMimeData text;
    text.setText(QStringLiteral("from another program"));
    // Even with the flag set, data that holds no index is no reorder.
    EXPECT_EQ(BoardRowDrag::reorderSource(&text, true), std::nullopt);
}

TEST(BoardRowDragPayload, TheDragTakesTheSelectionOnlyWhenTheRowIsPartOfIt)
{
    const BoardItem a = item(BoardItemType::text, "a"), b = item(BoardItemType::text, "b"),
                    c = item(BoardItemType::text, "c"), d = item(BoardItemType::text, "d");
    const QList<BoardItem> board{a, b, c, d};
    const QUuid saved = QUuid::createUuid();

    // Not selected while others are: alone, with its own chip.
    auto drag = BoardRowDrag::multiItemDrag(a, board, {b.id, c.id}, saved);
    EXPECT_EQ(drag.itemIDs, QList<QUuid>{a.id});
    EXPECT_EQ(drag.sourceBoardId, saved);
    EXPECT_EQ(BoardRowText::dragChipText(a, {b.id, c.id}), QStringLiteral("a"));

    // The only selected row: alone too.
    EXPECT_EQ(BoardRowDrag::multiItemDrag(a, board, {a.id}, saved).itemIDs, QList<QUuid>{a.id});

    // One of three selected: all three, in the board's order.
    drag = BoardRowDrag::multiItemDrag(c, board, {d.id, c.id, a.id}, std::nullopt);
    // The selection is written d, c, a and the answer is a, c, d: the order comes from walking the
    // board, which also leaves out the unselected b.
    EXPECT_EQ(drag.itemIDs, (QList<QUuid>{a.id, c.id, d.id}));
    EXPECT_FALSE(drag.sourceBoardId.has_value());
    // For several items the chip shows their count in place of the dragged row's own label.
    EXPECT_EQ(BoardRowText::dragChipText(c, {d.id, c.id, a.id}), QStringLiteral("3 items"));
    EXPECT_EQ(BoardRowText::dragChipSymbol(c, {d.id, c.id, a.id}), QStringLiteral("square.stack.3d.up.fill"));
}

TEST(BoardRowText, ChipTextsAndTileSymbols)
{
    BoardItem named = item(BoardItemType::image, "Holiday picture");
    named.customLabel = QStringLiteral("A label of exactly thirty chars");
    // The custom label wins over the plain one and is cut after 24 characters, with no ellipsis.
    EXPECT_EQ(BoardRowText::dragChipText(named, {}), QStringLiteral("A label of exactly thirt"));
    // An empty custom label counts as none, so the chip falls back to the item's label.
    named.customLabel = QString();
    EXPECT_EQ(BoardRowText::dragChipText(named, {}), QStringLiteral("Holiday picture"));
    EXPECT_EQ(BoardRowText::dragChipSymbol(named, {}), QStringLiteral("photo.fill"));

    // The item type goes first: a video stays a video even with a PDF MIME type. For files the
    // match ignores case, text/csv must not end as plain text, and the two Office types share a
    // long prefix, so the part after it decides. Without a MIME type the generic symbol remains.
    const struct {
        BoardItemType type;
        std::optional<QString> mime;
        const char* symbol;
    } cases[] = {
        {BoardItemType::video, QStringLiteral("application/pdf"), "video.fill"},
        {BoardItemType::file, QStringLiteral("application/PDF"), "doc.richtext"},
        {BoardItemType::file, QStringLiteral("application/zip"), "doc.zipper"},
        {BoardItemType::file, QStringLiteral("text/csv"), "tablecells"},
        {BoardItemType::file, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
         "tablecells"},
        {BoardItemType::file,
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), "doc.text"},
        {BoardItemType::file, QStringLiteral("audio/mpeg"), "waveform"},
        {BoardItemType::file, QStringLiteral("text/plain"), "doc.plaintext"},
        {BoardItemType::file, std::nullopt, "doc"},
    };
    for (const auto& c : cases) {
        BoardItem file = item(c.type, "f");
        file.mimeType = c.mime;
        EXPECT_EQ(BoardRowText::fileSymbol(file), QString::fromLatin1(c.symbol)) << c.symbol;
    }

    BoardItem noFile = item(BoardItemType::file, "f");
    noFile.assetFilename.reset();
    const QUuid board = QUuid::createUuid();
    // A dash stands where an item has no file, so the key still has both of its ends.
    EXPECT_TRUE(BoardRowText::thumbnailKey(board, noFile).endsWith(QStringLiteral("/-")));
    EXPECT_TRUE(BoardRowText::thumbnailKey(board, noFile).startsWith(board.toString(QUuid::WithoutBraces).toUpper()));
}

} // namespace

// Adding files to the open board from the panel: the empty state with its
// drop zone, the add row, the file picker, the large-file question,
// drops of several files at once and files dropped on the Add Text
// dialog's text.
#include "../PanelViewFixture.h"
#include "boards/BoardDropRouter.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardAddButton.h"
#include "boards/panel/BoardDropZone.h"
#include "boards/panel/BoardEmptyState.h"
#include "boards/panel/BoardFileImportPrompt.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/panel/HighlightedTextEditor.h"

#include "boards/BoardRowDrag.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The file chooser and the large-file question are replaced by lambdas over the fields below, so
// no real dialog opens. A test sets pickedPath and importAnswer, acts on the view, then reads
// pickerRuns, questions, the session's items or the toasts.
class AddingFiles : public PanelViewFixture {
protected:
    // The view is built before the session starts, and the panel is shown last. Tests rely on this
    // start: they check visibility, click by position and drop at points taken from the view's
    // size.
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        buildView();
        session->start();
        showPanel();
    }
    // Both lambdas read the fields when they are called, not when they are installed, so a test
    // can change the path or the answer between two imports on the same view.
    void adjustServices(BoardOverlayView::Services& s) override
    {
        s.fileImport.chooseFile = [this](QWidget*) {
            ++pickerRuns;
            return pickedPath;
        };
        // Title and explanation are joined with " | " into one entry, so a single comparison
        // covers both and the list's size is the number of questions asked.
        s.fileImport.confirmImport = [this](QWidget*, const QString& text, const QString& informative) {
            questions << text + QStringLiteral(" | ") + informative;
            return importAnswer;
        };
    }

    // Gives the first button of that kind under the item list, or null if there is none.
    // Visibility is not considered, so callers check the pointer first and then wait for the
    // button to show.
    BoardAddButton* rowButton(BoardAddButton::Kind kind) const
    {
        for (BoardAddButton* button : view->itemList()->findChildren<BoardAddButton*>())
            if (button->kind() == kind)
                return button;
        return nullptr;
    }
    // The file is created empty and then stretched with resize, so a 60 MB file needs no buffer of
    // that size in the test. A failed resize is reported with EXPECT, because ASSERT cannot be
    // used in a function that returns a value.
    QString sizedFile(const QString& name, qint64 size) const
    {
        const QString path = writeFile(name, {});
        QFile file(path);
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    // An empty path stands for a cancelled picker.
    QString pickedPath;
    // Counts up through a whole test and is not reset between clicks, so expectations are running
    // totals.
    int pickerRuns = 0;
    // False is the answer "cancel"; a test that wants a large file imported must set it to true
    // first.
    bool importAnswer = false;
    QStringList questions;
};

TEST_F(AddingFiles, TheEmptyStateInvitesADropAndFollowsTheHover)
{
    BoardEmptyState* empty = view->emptyState();
    ASSERT_TRUE(empty->isVisible());
    QStringList texts;
    for (QLabel* label : empty->findChildren<QLabel*>())
        texts << label->text();
    // The comparison is exact, so these two are the only QLabel descendants, in this order. The
    // drop zone's headline is not among them and is read through the zone's own accessor below; a
    // QLabel added anywhere in the empty state changes this list.
    EXPECT_EQ(texts, (QStringList{"Start your board", "or"}));

    BoardDropZone* zone = empty->dropZone();
    EXPECT_EQ(zone->headline(), "Drop text, images, files, or videos");
    EXPECT_EQ(zone->iconSymbol(), "arrow.down.doc");
    EXPECT_EQ(BoardDropZone::caption(), "Text \u2192 split dialog \u00B7 Image/video/file \u2192 added directly");
    EXPECT_EQ(zone->cursor().shape(), Qt::PointingHandCursor);
    // The hover is set through the view's state, with no drag event, which tests the path from
    // state to zone alone. Headline, symbol and accessible name have to change together.
    view->state().setFileDropTargeted(true);
    EXPECT_EQ(zone->headline(), "Release to import");
    EXPECT_EQ(zone->iconSymbol(), "arrow.down.doc.fill");
    EXPECT_EQ(zone->accessibleName(), "Release to import");
    view->state().setFileDropTargeted(false);
    EXPECT_EQ(zone->headline(), "Drop text, images, files, or videos");

    EXPECT_EQ(empty->addTextButton()->toolTip(), "Type or paste \u2014 one item or many at once");
    EXPECT_EQ(empty->addFileButton()->toolTip(), "Pick an image, document, or video from disk");
    EXPECT_EQ(empty->addFileButton()->accessibleName(), "Add Image/File");
}

TEST_F(AddingFiles, EveryButtonReachesItsDialog)
{
    BoardEmptyState* empty = view->emptyState();
    // The zone's rounded corner is outside it; anywhere inside picks a file.
    click(empty->dropZone(), QPoint(1, 1));
    EXPECT_EQ(pickerRuns, 0);
    // Fourteen pixels from the left edge at half height is close to the side but clear of the
    // rounded corners, so this click counts where the one at (1, 1) did not.
    click(empty->dropZone(), QPoint(14, empty->dropZone()->height() / 2));
    EXPECT_EQ(pickerRuns, 1);
    click(empty->addFileButton());
    EXPECT_EQ(pickerRuns, 2);
    click(empty->addTextButton());
    EXPECT_TRUE(view->addTextDialog()->isShowing());
    EXPECT_TRUE(view->addTextDialog()->text().isEmpty());
    // Closed here so that the isShowing check at the end of the test proves the add row's button
    // opened the dialog, not that it was still open from this click.
    view->addTextDialog()->dismiss();

    // With items the list ends in the add row, its two buttons sharing it.
    session->addItems({"one"});
    ASSERT_FALSE(empty->isVisible());
    BoardAddButton* addText = rowButton(BoardAddButton::Kind::addText);
    BoardAddButton* addFile = rowButton(BoardAddButton::Kind::addFile);
    ASSERT_TRUE(addText && addFile);
    QTRY_VERIFY(addFile->isVisible());
    // An odd width cannot be halved evenly: 401 pixels give 200 and 201, so one pixel of
    // difference is allowed. The next check rules out two buttons that are equal but tiny.
    EXPECT_LE(std::abs(addText->width() - addFile->width()), 1);
    EXPECT_GT(addText->width() + addFile->width(), view->width() / 2);
    click(addFile);
    EXPECT_EQ(pickerRuns, 3);
    click(addText);
    EXPECT_TRUE(view->addTextDialog()->isShowing());
}

// The small files here are expected in the session as soon as presentAddFilePicker returns, so
// nothing waits. Items are appended, which is why last() is the one just picked, and the size
// check after the loop shows that no file was added twice.
TEST_F(AddingFiles, APickedFileIsAddedLikeADroppedOne)
{
    struct Case {
        QString name;
        QByteArray bytes;
        BoardItemType type;
        std::optional<QString> mime;
        QString label;
    };
    // The name decides the outcome, not the bytes: "not really a video" still becomes video/webm
    // because of its ending, and the upper-case PNG ending is recognised. The svg is kept as a
    // plain file without a MIME type. The label is the name without its ending.
    const QList<Case> cases{
        {"photo.PNG", pngBytes(), BoardItemType::image, QStringLiteral("image/png"), "photo"},
        {"clip.webm", "not really a video", BoardItemType::video, QStringLiteral("video/webm"), "clip"},
        {"report.docx", "PK", BoardItemType::file,
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), "report"},
        {"logo.svg", "<svg/>", BoardItemType::file, std::nullopt, "logo"},
    };
    for (const Case& c : cases) {
        pickedPath = writeFile(c.name, c.bytes);
        view->presentAddFilePicker();
        ASSERT_FALSE(session->items().isEmpty()) << c.name.toStdString();
        const BoardItem& item = session->items().last();
        EXPECT_EQ(item.type, c.type) << c.name.toStdString();
        EXPECT_EQ(item.mimeType, c.mime) << c.name.toStdString();
        EXPECT_EQ(item.label, c.label) << c.name.toStdString();
    }
    EXPECT_EQ(session->items().size(), cases.size());

    // Cancelled: nothing happens, nothing is said.
    pickedPath.clear();
    view->presentAddFilePicker();
    EXPECT_EQ(session->items().size(), cases.size());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(questions.isEmpty());

    // A text file goes to Add Text, a header choosing paragraphs.
    pickedPath = writeFile("notes.md", "## One\nfirst\n## Two\nsecond\n");
    view->presentAddFilePicker();
    ASSERT_TRUE(view->addTextDialog()->isShowing());
    EXPECT_EQ(view->addTextDialog()->text(), "## One\nfirst\n## Two\nsecond\n");
    EXPECT_EQ(view->addTextDialog()->splitMode(), PasteSplitMode::paragraphs);
    // The text waits in the dialog until it is committed, so the board still holds just the files
    // from the loop.
    EXPECT_EQ(session->items().size(), cases.size());
}

// The question guards both ways in, picker and drop. 60,000,000 bytes divided by 1,048,576 is
// 57.22, shown as 57.2. With importAnswer still false, the first attempt leaves neither an item
// nor a toast.
TEST_F(AddingFiles, OnlyFilesAboveFiftyMebibytesAreAskedAboutAndCancelAddsNothing)
{
    pickedPath = sizedFile("big.mp4", 60'000'000);
    view->presentAddFilePicker();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), "Import this 57.2 MB file? | Quorvane will copy \u201Cbig.mp4\u201D into its own "
                                 "storage so the board keeps working even if you move the original. Large files "
                                 "use more disk space.");
    EXPECT_TRUE(session->items().isEmpty());
    EXPECT_TRUE(toasts.isEmpty());

    importAnswer = true;
    view->handleDroppedUrl(QUrl::fromLocalFile(pickedPath));
    // The same file is asked about again, so an earlier answer is not remembered. The question
    // comes before handleDroppedUrl returns, while the copy itself has to be waited for.
    EXPECT_EQ(questions.size(), 2);
    // Copied off the GUI thread, it comes a moment later.
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 1; }));
    EXPECT_EQ(session->items().first().type, BoardItemType::video);

    // Exactly fifty mebibytes is copied without a question.
    view->handleDroppedUrl(QUrl::fromLocalFile(sizedFile("edge.zip", BoardDropRouter::largeFileBytes)));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return session->items().size() == 2; }));
}

TEST(LargeFileQuestion, ShowsTheSizeInMebibytesWithOneDecimal)
{
    // One byte above fifty mebibytes still rounds to 50.0, and 73,400,320 is exactly 70 times
    // 1,048,576. At 1024 the unit stays MB, with no change to GB and no thousands separator.
    const QList<QPair<qint64, QString>> cases{
        {52'428'801, "Import this 50.0 MB file?"},
        {60'000'000, "Import this 57.2 MB file?"},
        {73'400'320, "Import this 70.0 MB file?"},
        {1'073'741'824, "Import this 1024.0 MB file?"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(BoardFileImportPrompt::largeFileText(size), text) << size;
    // The folder is left out, while spaces and inner dots of the file name are kept.
    EXPECT_TRUE(BoardFileImportPrompt::largeFileInformativeText("/home/u/My Movie.final.mov")
                    .startsWith("Quorvane will copy \u201CMy Movie.final.mov\u201D into its own storage"));
}

// Two text files and two others are interleaved in one drop. The texts are joined in the order of
// the addresses, and the picture and the song reach the board in theirs. Since "first\n\n" already
// ends in a blank line, no further break is put before "## Second", whose header selects
// paragraphs.
TEST_F(AddingFiles, OneDropOfSeveralFilesFillsOneDialogAndAddsTheOthersInOrder)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writeFile("a.txt", "first\n\n")),
                  QUrl::fromLocalFile(writeFile("shot.png", pngBytes())),
                  QUrl::fromLocalFile(writeFile("b.md", "## Second\nbody")),
                  QUrl::fromLocalFile(writeFile("song.mp3", "ID3"))});
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    // The events are sent straight to the view, so no real drag runs. The enter event lights the
    // zone up, and the drop must clear it again.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->emptyState()->dropZone()->isTargeted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view->emptyState()->dropZone()->isTargeted());

    QTRY_COMPARE(session->items().size(), 2);
    EXPECT_EQ(session->items().at(0).label, "shot");
    EXPECT_EQ(session->items().at(1).label, "song");
    EXPECT_EQ(session->items().at(1).mimeType, QStringLiteral("audio/mpeg"));
    ASSERT_TRUE(view->addTextDialog()->isShowing());
    EXPECT_EQ(view->addTextDialog()->text(), "first\n\n## Second\nbody");
    EXPECT_EQ(view->addTextDialog()->splitMode(), PasteSplitMode::paragraphs);
}

TEST_F(AddingFiles, ARowOfThisPanelDroppedBackOnItIsNotImportedAgain)
{
    // A row's drag offers its file to other programs as an address.
    BoardItem item;
    item.type = BoardItemType::image;
    item.label = QStringLiteral("shot");
    const std::unique_ptr<BoardRowMimeData> dragged =
        BoardRowDrag::mimeData(item, 0, writeFile("shot.png", pngBytes()));
    QMimeData& data = *dragged;
    // Without addresses the drag would be refused for having nothing to import, and the test would
    // pass without proving anything about the panel's own rows.
    ASSERT_TRUE(data.hasUrls());
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(view->emptyState()->dropZone()->isTargeted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_FALSE(drop.isAccepted());
    // Imports can finish after the drop returns, so queued events are run first; checking at once
    // could pass before a late item arrived.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(session->items().isEmpty());
}

// A file dragged from a file manager comes as its address, often also
// offered as plain text.
std::unique_ptr<QMimeData> draggedFile(const QString& path)
{
    // The text is the file's address, so an editor that took the drag as plain text would write
    // that address into itself; the exact text comparisons in the tests catch this. The caller
    // owns the data and must keep it alive while the drag events point to it.
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(QUrl::fromLocalFile(path).toString());
    return data;
}

// Adds drops that land on the editor inside the dialog, where the editor has the first say and the
// panel gets what it declines.
class FileOnAddText : public AddingFiles {
protected:
    // The Add Text dialog, open with `text` and the caret at its end.
    HighlightedTextEditor* openAddText(const QString& text)
    {
        view->presentAddText();
        view->addTextDialog()->setText(text);
        HighlightedTextEditor* editor = view->addTextDialog()->editor();
        EXPECT_TRUE(view->addTextDialog()->isShowing());
        return editor;
    }
    // Drags `data` onto the editor's text, below its last line, and drops
    // it there; whether some widget took the drop.
    bool dropOnText(HighlightedTextEditor* editor, const QMimeData& data)
    {
        // A scroll area receives its drag events through the viewport, so they are sent there and
        // not to the editor itself.
        QWidget* text = editor->viewport();
        const QPoint at(text->width() / 2, text->height() - 4);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        // The enter event has to come first: Qt offers it to the widget and then up through its
        // parents, and the move and the drop go to whichever accepted it. That is how a drop the
        // text declines can still be accepted by the panel.
        QCoreApplication::sendEvent(text, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(text, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(text, &drop);
        return drop.isAccepted();
    }
};

// A text file dropped on the text joins it as one dropped beside it does:
// after a blank line, never glued to the last line; a "## " file chooses
// paragraphs.
TEST_F(FileOnAddText, ATextFileDroppedOnTheTextJoinsItAfterABlankLine)
{
    // "Intro\n\n" already ends in a blank line and gets no more, while "Intro" gets two line
    // breaks. The first two files also show that CRLF and RTF's \par both arrive as a single "\n".
    const struct {
        const char* existing;
        const char* name;
        QByteArray bytes;
        const char* text;
        PasteSplitMode mode;
    } cases[] = {
        {"Intro\n\n", "notes.txt", "Buy milk\r\nCall Anna", "Intro\n\nBuy milk\nCall Anna", PasteSplitMode::single},
        {"Intro", "letter.rtf", "{\\rtf1 Buy milk\\par Call Anna}", "Intro\n\nBuy milk\nCall Anna",
         PasteSplitMode::single},
        {"existing text", "outline.md", "## Head one\nbody", "existing text\n\n## Head one\nbody",
         PasteSplitMode::paragraphs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightedTextEditor* editor = openAddText(QString::fromUtf8(c.existing));
        // The drop lands on the last line, where the caret is.
        editor->moveCursor(QTextCursor::End);
        const auto data = draggedFile(writeFile(QString::fromUtf8(c.name), c.bytes));
        EXPECT_TRUE(dropOnText(editor, *data));
        // The text may arrive after the drop returns, so this waits for any change from the old
        // text, and the comparison below then shows exactly what came in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->text() != QString::fromUtf8(c.existing); }, 30000));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(view->addTextDialog()->splitMode(), c.mode);
        EXPECT_TRUE(session->items().isEmpty());
        view->addTextDialog()->dismiss();
    }
}

// What the text cannot take goes on to the panel, as a drop beside it does.
TEST_F(FileOnAddText, APictureDroppedOnTheTextIsAddedToTheBoard)
{
    HighlightedTextEditor* editor = openAddText("Intro");
    const auto data = draggedFile(writeFile("shot.png", pngBytes()));
    EXPECT_TRUE(dropOnText(editor, *data));
    QTRY_COMPARE(session->items().size(), 1);
    EXPECT_EQ(session->items().first().type, BoardItemType::image);
    // The drag also carried the address as text, so an unchanged "Intro" shows that the picture
    // was not written into the editor as well.
    EXPECT_EQ(editor->text(), "Intro");
}

// Dragged words and web addresses are text like any other.
TEST_F(FileOnAddText, AWebAddressDroppedOnTheTextIsWritten)
{
    // The address is not a local file, so there is nothing to import: the text goes in at the end
    // of "See " before the drop returns, and no toast reports a failed import.
    HighlightedTextEditor* editor = openAddText("See ");
    QMimeData data;
    data.setUrls({QUrl("https://example.org/page")});
    data.setText("https://example.org/page");
    EXPECT_TRUE(dropOnText(editor, data));
    EXPECT_EQ(editor->text(), "See https://example.org/page");
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(" | ").toStdString();
}

} // namespace

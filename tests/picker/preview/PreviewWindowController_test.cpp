/*
 * Shows clipboard and board items through the preview controller and checks the file, the window
 * and the title each one gets. Showing an item picks an existing file or writes one into a fresh
 * temporary folder, then fills the window; showing another, toggling the same one or closing the
 * window removes that folder again. The naming rules and the loading of content are also tested
 * directly, without a window. Long texts are filled in and written by workers, so their test waits
 * on the event loop.
 */
#include "OneBitPicture.h"
#include "picker/preview/PreviewContent.h"
#include "picker/preview/PreviewNames.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/fake/FakeFrontApplication.h"
#include "store/ClipboardItem.h"
#include "ui/BackgroundPlainText.h"
#include "ui/KeyboardOwner.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The temporary folder is declared first and so destroyed last, after the controller that writes
// into it. The keyboard owner likewise outlives the preview that holds its address.
class PreviewTest : public ::testing::Test {
protected:
    // The controller's folders are made under this test's own root, so an empty list means that
    // its files are really gone, whatever other previews exist on the machine.
    QStringList previewFolders() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("QuorvanePreview-*")}, QDir::Dirs);
    }
    static ClipboardItem text(const QString& content)
    {
        return ClipboardItem::makeText(content);
    }

    QTemporaryDir temp;
    FakeFrontApplication front;
    KeyboardOwner keyboard{&front};
    PreviewWindowController preview{{ToolTempFiles(temp.path()), nullptr, {}, nullptr, &keyboard}};
};

} // namespace

TEST_F(PreviewTest, TextIsWrittenToAFolderOfItsOwnThatGoesWithThePreview)
{
    // The leading empty lines are skipped for the name but must still be in the file.
    ClipboardItem item = text(QStringLiteral("\n\nMeeting notes\nsecond line"));
    preview.show(item);
    ASSERT_TRUE(preview.isShowing());
    ASSERT_TRUE(preview.previewPath());
    const QFileInfo file(*preview.previewPath());
    EXPECT_EQ(file.fileName(), QStringLiteral("Meeting notes.txt"));
    EXPECT_TRUE(file.dir().dirName().startsWith(QStringLiteral("QuorvanePreview-")));
    // The folder lies directly under the root given to the controller, not deeper and not in the
    // system's temporary folder.
    EXPECT_EQ(file.dir().absolutePath(), QDir(temp.path()).absoluteFilePath(file.dir().dirName()));
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), item.content);
    // Clipboard text can be private: neither the group nor others may read the file.
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    ASSERT_TRUE(preview.window());
    EXPECT_TRUE(preview.window()->isVisible());

    preview.toggle(item); // the same item again: closes
    EXPECT_FALSE(preview.isShowing());
    // The window object is kept and only hidden, so the pointer can still be used after the
    // preview has closed.
    EXPECT_FALSE(preview.window()->isVisible());
    EXPECT_TRUE(previewFolders().isEmpty());
}

TEST_F(PreviewTest, AnotherItemReplacesThePreviousFolder)
{
    preview.toggle(text(QStringLiteral("first")));
    const QStringList first = previewFolders();
    ASSERT_EQ(first.size(), 1);
    // Toggling closes only for the item on show; for another one the preview stays open and
    // changes over.
    preview.toggle(text(QStringLiteral("second")));
    EXPECT_TRUE(preview.isShowing());
    const QStringList second = previewFolders();
    ASSERT_EQ(second.size(), 1);
    // The folder's name differs for each preview, so equal names would mean the first was kept and
    // reused.
    EXPECT_NE(first, second);
    EXPECT_TRUE(preview.previewPath()->endsWith(QStringLiteral("/second.txt")));
}

TEST_F(PreviewTest, FilesPicturesAndKindsChooseTheirFile)
{
    QTemporaryDir elsewhere;
    const QString own = elsewhere.filePath(QStringLiteral("report.pdf"));
    // The file only has to exist. The unnamed QFile is destroyed at the end of the statement,
    // which closes it.
    QFile(own).open(QIODevice::WriteOnly);
    preview.show(ClipboardItem::makeFile(QUrl::fromLocalFile(own)));
    EXPECT_EQ(preview.previewPath(), own);
    // The text or picture of an item needs a file written for it, but an item that is a file
    // already has one, and must not be copied or removed with the preview.
    EXPECT_TRUE(previewFolders().isEmpty()) << "a file is shown where it is";

    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    preview.show(ClipboardItem::makeImage(ImageHandle::fromImage(image)));
    ASSERT_TRUE(preview.previewPath());
    EXPECT_EQ(QFileInfo(*preview.previewPath()).fileName(), QStringLiteral("Image.png"));
    // Read back from disk, which proves that a complete picture was written and not just a name
    // chosen.
    EXPECT_EQ(QImage(*preview.previewPath()).size(), QSize(30, 20));

    struct Case {
        bool code;
        std::optional<QString> language;
        bool markdown;
        QString extension;
    };
    // The detected language becomes the extension only if it is harmless in a file name: c++
    // passes, while a path or a semicolon falls back to txt. A code item without a language gets
    // txt too, and md is for Markdown that isn't code.
    const QList<Case> cases = {
        {true, QStringLiteral("swift"), false, QStringLiteral("swift")},
        {true, QStringLiteral("c++"), false, QStringLiteral("c++")},
        {true, std::nullopt, false, QStringLiteral("txt")},
        {true, QStringLiteral("../../x"), false, QStringLiteral("txt")},
        {true, QStringLiteral("sh;rm"), false, QStringLiteral("txt")},
        {false, std::nullopt, true, QStringLiteral("md")},
        {false, std::nullopt, false, QStringLiteral("txt")},
    };
    for (const Case& c : cases) {
        ClipboardItem item = text(QStringLiteral("body"));
        item.isCode = c.code;
        item.setDetectedLanguage(c.language);
        item.isMarkdown = c.markdown;
        EXPECT_EQ(PreviewNames::textExtension(item), c.extension) << c.language.value_or("-").toStdString();
    }
}

// A picture whose file went (deleted from the history folder, a disk
// cleaned up) still shows, from its thumbnail; with neither, its text.
TEST_F(PreviewTest, APictureWhoseFileIsGoneShowsItsThumbnail)
{
    QTemporaryDir elsewhere;
    const QString stored = elsewhere.filePath(QStringLiteral("picture.png"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(stored));
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromFile(stored));
    // The thumbnail has to exist before the file is removed, since afterwards it is the only
    // picture left.
    ASSERT_FALSE(item.thumbnail().isNull());
    ASSERT_TRUE(QFile::remove(stored));

    preview.toggle(item);
    ASSERT_TRUE(preview.isShowing());
    ASSERT_TRUE(preview.previewPath());
    EXPECT_EQ(QFileInfo(*preview.previewPath()).fileName(), QStringLiteral("Image.png"));
    // What is written is the thumbnail at its own size, not enlarged to the 300 by 200 of the lost
    // picture.
    EXPECT_EQ(QImage(*preview.previewPath()).size(), item.thumbnail().size());
    ASSERT_TRUE(preview.window());
    EXPECT_TRUE(preview.window()->isVisible());
    EXPECT_FALSE(preview.window()->imageView()->pixmap().isNull());

    // With neither file nor thumbnail the item is handled like a text, so a text file is written
    // from its content.
    item.setThumbnail(QImage());
    item.content = QStringLiteral("Image 300 x 200");
    preview.show(item);
    ASSERT_TRUE(preview.previewPath());
    EXPECT_TRUE(preview.previewPath()->endsWith(QStringLiteral(".txt"))) << preview.previewPath()->toStdString();
}

// Qt's scaled read turns a one-bit picture into noise; a large one is
// fitted into the preview, so it takes the scaled path.
TEST_F(PreviewTest, ALargeOneBitPictureShowsWhatItHolds)
{
    // Just over twice the space of 800 by 600, so it can't be shown at full size: the width limits
    // it, and 1201 * 800 / 1603 gives a height of about 599.
    const QImage whole = test::oneBitPicture({1603, 1201});
    const QString path = temp.filePath(QStringLiteral("mono.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::pngBytesOf(whole));
    file.close();

    const PreviewContent content = PreviewContent::load(path, {800, 600});
    ASSERT_EQ(content.kind, PreviewContent::Kind::image);
    EXPECT_LE(content.image.width(), 800);
    // Scaling blends neighbouring pixels, so an exact match isn't possible. A small share of
    // differing pixels is allowed, which noise would far exceed.
    EXPECT_LT(test::shareUnlike(content.image, whole), 0.05);
}

TEST_F(PreviewTest, ASmallPictureOpensInAWindowWideEnoughForItsTitle)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    preview.show(ClipboardItem::makeImage(ImageHandle::fromImage(image)));
    ASSERT_TRUE(preview.window());
    const QSize size = preview.window()->size();
    EXPECT_GE(size.width(), 360) << "not the picture's own 30 pixels";
    // Measured in the window's own font, so the check holds for whichever font the machine has.
    EXPECT_GE(size.width(), QFontMetrics(preview.window()->font()).horizontalAdvance(preview.window()->windowTitle()));
    EXPECT_GE(size.height(), 200);

    // Compared in device-independent pixels, so a screen with a scale factor gives the same
    // answer.
    const QPixmap shown = preview.window()->imageView()->pixmap();
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(30, 20)) << "the picture itself is not enlarged";
}

// The name comes from the first source that leaves something usable: the custom label, the source
// application, the first line of the text, and at last the word Clipboard. Each step below takes
// one source away and expects the next.
TEST_F(PreviewTest, BaseNamesAreHarmlessFileNames)
{
    ClipboardItem item = text(QStringLiteral("first line"));
    item.setCustomLabel(QStringLiteral("  Notes: Q3/plan  "));
    // The colon and the slash become blanks, runs of blanks shrink to one, and the ends are
    // trimmed.
    EXPECT_EQ(PreviewNames::previewBaseName(item), QStringLiteral("Notes Q3 plan"));
    // A label made only of forbidden characters leaves nothing, so it counts as no label.
    item.setCustomLabel(QStringLiteral("///"));
    item.sourceApp = QStringLiteral("Firefox");
    EXPECT_EQ(PreviewNames::previewBaseName(item), QStringLiteral("Firefox"));
    item.sourceApp.reset();
    EXPECT_EQ(PreviewNames::previewBaseName(item), QStringLiteral("first line"));
    item.content = QString(60, QLatin1Char('x')) + QStringLiteral("\nmore");
    // Of the 60 letters the first 50 are kept, without a sign that something was cut.
    EXPECT_EQ(PreviewNames::previewBaseName(item), QString(50, QLatin1Char('x')));
    item.content = QStringLiteral("   \n");
    EXPECT_EQ(PreviewNames::previewBaseName(item), QStringLiteral("Clipboard"));
    item.content = QStringLiteral("../../etc/passwd");
    // The exact name doesn't matter here. Without a slash it can't lead out of the preview's
    // folder.
    EXPECT_FALSE(PreviewNames::previewBaseName(item).contains(QLatin1Char('/')));

    // Empty, the two dot names and anything with a slash are no plain names, because joined to a
    // folder they would mean the folder itself or a place elsewhere.
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_FALSE(PreviewNames::isPlainFileName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(PreviewNames::isPlainFileName(QStringLiteral("photo.png")));
}

// The window is titled after the item the user chose, not after the file
// written for it ("XTerm.bash", "Image.png", a board file's own name).
TEST_F(PreviewTest, ThePreviewIsTitledAfterTheItem)
{
    QTemporaryDir board;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(board.filePath(QStringLiteral("0F3A-asset.png"))));

    // The source application is set on purpose: it would come before the first line in the file's
    // name, but must not appear in the title.
    ClipboardItem fromTerminal = text(QStringLiteral("\n  ls -la /tmp  \nsecond line"));
    fromTerminal.sourceApp = QStringLiteral("XTerm");
    fromTerminal.isCode = true;
    fromTerminal.setDetectedLanguage(QStringLiteral("bash"));
    ClipboardItem labelled = fromTerminal;
    labelled.setCustomLabel(QStringLiteral(" Cleanup command "));
    // A title keeps 60 characters and adds an ellipsis, while a file name stops at 50.
    ClipboardItem longLine = text(QString(80, u'w') + QStringLiteral("\nnext"));
    const ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromImage(picture));

    // The calls capture the items by reference and run in the loop below, while those are still
    // alive. Each replaces the preview before it, so one controller serves all rows. The board
    // picture's name has no extension and takes that of its file, while the label of the board
    // text wins over its name.
    const struct {
        const char* name;
        std::function<void()> show;
        QString title;
    } cases[] = {
        {"a text, by its first line", [&] { preview.show(fromTerminal); }, QStringLiteral("ls -la /tmp")},
        {"a labelled text", [&] { preview.show(labelled); }, QStringLiteral("Cleanup command")},
        {"a long line, cut", [&] { preview.show(longLine); }, QString(60, u'w') + QStringLiteral("\u2026")},
        {"a picture", [&] { preview.show(image); }, QStringLiteral("Image \u2014 30 \u00D7 20")},
        {"a board picture, by its name",
         [&] {
             preview.show(BoardPreviewItem{QUuid::createUuid(), {}, QStringLiteral("0F3A-asset.png"), {},
                                           QStringLiteral("Team photo")},
                          board.path());
         },
         QStringLiteral("Team photo.png")},
        {"a board text, by its own label",
         [&] {
             preview.show(BoardPreviewItem{QUuid::createUuid(), QStringLiteral("text"), {}, QStringLiteral("Greeting"),
                                           QStringLiteral("Text")},
                          board.path());
         },
         QStringLiteral("Greeting")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ASSERT_TRUE(preview.window());
        EXPECT_EQ(preview.window()->windowTitle(), c.title);
    }
    // Depends on the board text being the last row, as the path is that of the preview shown last.
    EXPECT_TRUE(preview.previewPath()->endsWith(QStringLiteral("/Greeting.txt"))) << "the file keeps its own name";
}

// A long text is laid into the window's text view on a worker: the window
// is up before the text is in (it comes back through the event loop), and
// the text fills in.
TEST_F(PreviewTest, ALongTextShowsAtOnceAndFillsIn)
{
    // The loop stops once the text has passed 600,000 characters, long enough for it to be loaded
    // on a worker.
    QString content;
    for (int i = 0; content.size() <= 600 * 1000; ++i)
        content += QStringLiteral("line %1 of a long log\n").arg(i);
    preview.show(text(content));
    ASSERT_TRUE(preview.window());
    EXPECT_TRUE(preview.window()->isVisible());
    // No event has been handled since the call, so the worker's text can't have arrived yet. A
    // wait or a turn of the event loop before these two checks would make them fail by chance.
    EXPECT_TRUE(BackgroundPlainText::isLoading(preview.window()->textView()));
    EXPECT_TRUE(preview.window()->textView()->toPlainText().isEmpty());
    // The wait turns the event loop, which is what brings the text into the view.
    QTRY_COMPARE_WITH_TIMEOUT(preview.window()->textView()->toPlainText(), content, 60000);
    EXPECT_TRUE(preview.window()->textView()->isReadOnly());
    // Its file is written on a worker too, and comes whole.
    ASSERT_TRUE(preview.previewPath());
    const QString path = *preview.previewPath();
    // The path is known at once but the file appears later, so it is waited for on its own; the
    // text being in the view says nothing about it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 60000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), content);
    file.close();
    preview.dismiss();
    EXPECT_FALSE(QFileInfo::exists(path)) << "the file goes with the preview";
}

TEST(PreviewContentTest, ATextsSizeIsThatOfItsUtf8)
{
    // The expected sizes differ from the lengths in code units: the word with the accent has 4
    // units and 5 bytes, the euro sign takes 3 of the 5 bytes in its text, and the emoji line has
    // 7 units and 9 bytes. An empty text has size 0.
    for (const QString& text : {QStringLiteral("plain"), QStringLiteral("caf\u00e9"), QStringLiteral("\u20ac 5"),
                                QStringLiteral("\U0001F600 grin"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(PreviewContent::ofText(QStringLiteral("/tmp/x.txt"), text).size, text.toUtf8().size());
    }
}

TEST_F(PreviewTest, BoardAssetNamesMustBeOnePlainComponent)
{
    // This folder is never created, so the expected path must follow from the names alone, whether
    // or not the file is there.
    const QString folder = temp.filePath(QStringLiteral("assets"));
    BoardPreviewItem asset{QUuid::createUuid(), {}, QStringLiteral("pic.png"), {}};
    preview.show(asset, folder);
    EXPECT_EQ(preview.previewPath(), QDir(folder).filePath(QStringLiteral("pic.png")));

    preview.show(BoardPreviewItem{QUuid::createUuid(), {}, QStringLiteral("../../secret"), {}}, folder);
    // A name that climbs out of the folder is refused, and the preview that was open closes
    // instead of staying up with the former item.
    EXPECT_FALSE(preview.previewPath());
    EXPECT_FALSE(preview.isShowing());

    preview.show(BoardPreviewItem{QUuid::createUuid(), QStringLiteral("board text"), {}, {}}, folder);
    // A board text without a label isn't named after its content; the file gets the fallback name.
    EXPECT_TRUE(preview.previewPath()->endsWith(QStringLiteral("/Clipboard.txt")));
    // A text item without text shows nothing, and still clears the last files.
    preview.show(BoardPreviewItem{QUuid::createUuid(), {}, {}, {}}, folder);
    EXPECT_FALSE(preview.isShowing());
    EXPECT_TRUE(previewFolders().isEmpty());
}

// A board keeps its files under UUID names; the preview is titled with
// the name the user gave the item or knows it by.
TEST_F(PreviewTest, ABoardItemsPreviewIsTitledWithItsName)
{
    const QString stored = QStringLiteral("0F8E2C1A-3B4D-4E5F-8A9B-1C2D3E4F5A6B.mp4");
    // A custom name wins as it stands, unless it is blank. Next comes the label, with the file's
    // extension added only if it isn't there yet: holiday becomes holiday.mp4, but holiday.MP4
    // stays, as case is ignored. Without a label the stored name is used, and without a file there
    // is no name.
    const struct {
        std::optional<QString> custom;
        QString label;
        std::optional<QString> file;
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("Intro clip"), QStringLiteral("holiday"), stored, QStringLiteral("Intro clip")},
        {QStringLiteral("  "), QStringLiteral("holiday"), stored, QStringLiteral("holiday.mp4")},
        {std::nullopt, QStringLiteral("holiday.MP4"), stored, QStringLiteral("holiday.MP4")},
        {std::nullopt, QStringLiteral("## Notes"), std::nullopt, QStringLiteral("## Notes")},
        {std::nullopt, QString(), stored, stored},
        {std::nullopt, QString(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewNames::boardItemName(c.custom, c.label, c.file), c.name) << c.label.toStdString();

    const QString folder = temp.filePath(QStringLiteral("assets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(stored));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a video");
    file.close();
    preview.show(BoardPreviewItem{QUuid::createUuid(), {}, stored, {}, QStringLiteral("holiday")}, folder);
    ASSERT_TRUE(preview.window());
    EXPECT_EQ(preview.window()->windowTitle(), QStringLiteral("holiday.mp4"));
    // Looks at every label in the window, since the stored name could also show up in a line of
    // details and not only in the title.
    for (const QLabel* label : preview.window()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("0F8E2C1A"))) << label->text().toStdString();
    preview.dismiss();
}

// The window can be closed without the controller being asked first, so each way has to reach it:
// otherwise it would still count as showing and the folder would stay behind.
TEST_F(PreviewTest, SpaceEscapeAndTheWindowManagerCloseThePreview)
{
    const QList<std::function<void(PreviewWindow*)>> closers = {
        [](PreviewWindow* w) { QTest::keyClick(w, Qt::Key_Space); },
        [](PreviewWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](PreviewWindow* w) { w->close(); },
    };
    for (int i = 0; i < closers.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round opens a new preview after the last one closed, which also proves that closing
        // leaves the controller ready for use.
        preview.show(text(QStringLiteral("closing")));
        ASSERT_TRUE(preview.isShowing());
        closers[i](preview.window());
        // The keys and the close call are handled before they return, so the state is checked
        // without a wait.
        EXPECT_FALSE(preview.isShowing());
        EXPECT_TRUE(previewFolders().isEmpty());
    }
}

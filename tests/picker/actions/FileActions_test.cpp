/*
 * Checks the file actions of the picker: saving a picture into a user folder, copying a file's
 * path or name, and showing a file in the file manager. Fakes stand for the file manager and the
 * user folders, while the saved files are real and lie in a temporary directory. A successful save
 * reveals the new file and adds no history item. A failed save is reported through actionError,
 * but a folder that is not known ends the action silently.
 */
#include "../PickerFixture.h"
#include "picker/actions/FileActions.h"
#include "picker/actions/ImageFolderSaver.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakeUserFolders.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

ClipboardItem picture(int w = 12, int h = 6)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    return ClipboardItem::makeImage(ImageHandle::fromImage(image));
}

ClipboardItem fileItem(const QString& path)
{
    // No file name is set, so copyFilename has to take the name from the path unless a test stores
    // one.
    ClipboardItem item;
    item.isFile = true;
    item.setFileURL(QUrl::fromLocalFile(path));
    item.content = path;
    return item;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparing with the expected bytes also fails
    // when the file is missing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileActionsTest : public ::testing::Test, public PickerStoreFixture {
protected:
    FileActionsTest()
    {
        // Only the paths are registered here and the directories are not created, so saving has to
        // make them. Downloads is left out on purpose for the test of an unknown folder.
        folders.paths.insert(UserFolders::Folder::pictures, target.filePath(QStringLiteral("Pictures")));
        folders.paths.insert(UserFolders::Folder::desktop, target.filePath(QStringLiteral("Desktop")));
    }

    QTemporaryDir target;
    FakeFileManager fileManager;
    FakeUserFolders folders;
    // The actions hold plain pointers to the store and the fakes, which are set up before them and
    // so outlive them.
    FileActions actions{{store.get(), &fileManager, &folders}};
    QSignalSpy errors{&AppNotifications::shared(), &AppNotifications::actionError};
};

} // namespace

TEST(ImageFolderSaver, TheNameCarriesTheTimeWithoutColons)
{
    const QDateTime at(QDate(2025, 3, 1), QTime(15, 45, 12));
    // The C locale writes 24 hours, so 15:45:12 becomes 15.45.12. US English writes 3:45:12 PM,
    // and there only the start and the end are compared, because the space before PM can differ
    // between versions of the locale data.
    EXPECT_EQ(ImageFolderSaver::baseName(at, QLocale::c()), QStringLiteral("Quorvane 15.45.12"));
    const QString english = ImageFolderSaver::baseName(at, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(english.startsWith(QStringLiteral("Quorvane 3.45.12"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("PM"))) << english.toStdString();
    EXPECT_FALSE(english.contains(u':'));
}

TEST(ImageFolderSaver, AFileOfTheSameNameIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString base = QStringLiteral("Quorvane 3.45.12 PM");
    // The plain name is taken before the first save, so numbering starts at 2 and the next save
    // has to skip that one as well.
    QFile mine(dir.filePath(base + QStringLiteral(".png")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();

    // The saver writes the bytes as they are given, so short texts can stand for pictures and show
    // which call made which file.
    const std::optional<QString> second = ImageFolderSaver::save("png-1", dir.path(), base);
    const std::optional<QString> third = ImageFolderSaver::save("png-2", dir.path(), base);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(QFileInfo(*second).fileName(), base + QStringLiteral(" 2.png"));
    EXPECT_EQ(QFileInfo(*third).fileName(), base + QStringLiteral(" 3.png"));
    EXPECT_EQ(readAll(mine.fileName()), QByteArray("mine"));
    EXPECT_EQ(readAll(*second), QByteArray("png-1"));
    EXPECT_EQ(readAll(*third), QByteArray("png-2"));
}

TEST_F(FileActionsTest, SavingTwiceInOneSecondLeavesTwoPicturesAndShowsEach)
{
    const ClipboardItem item = picture();
    const std::optional<QString> first = actions.saveImageTo(item, UserFolders::Folder::pictures);
    const std::optional<QString> second = actions.saveImageTo(item, UserFolders::Folder::pictures);
    ASSERT_TRUE(first && second);
    // The clock gives the same time as during both saves, so both pictures want this name and the
    // second must take the number 2.
    const QString base = ImageFolderSaver::baseName(clock.now());
    EXPECT_EQ(*first, target.filePath(QStringLiteral("Pictures/") + base + QStringLiteral(".png")))
        << "the missing folder is made";
    EXPECT_EQ(*second, target.filePath(QStringLiteral("Pictures/") + base + QStringLiteral(" 2.png")));
    for (const QString& path : {*first, *second}) {
        // Reading the file back shows that it is a complete picture and not just a name in the
        // folder.
        EXPECT_EQ(QImage(path).size(), QSize(12, 6));
        EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::magenta));
    }
    EXPECT_EQ(fileManager.revealedFiles, (QStringList{*first, *second}));
    EXPECT_EQ(store->items().size(), 0) << "saving makes no history item";
    EXPECT_EQ(errors.size(), 0);
}

TEST_F(FileActionsTest, AFailedSaveIsLoggedAndToldAndShowsNothing)
{
    // The Desktop "folder" is a file: nothing can be written into it.
    QFile blocker(target.filePath(QStringLiteral("Desktop")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(actions.saveImageTo(picture(), UserFolders::Folder::desktop));
    EXPECT_TRUE(fileManager.revealedFiles.isEmpty());
    // One failed save gives exactly one message, and nothing is revealed because no file was made.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), FileActions::saveFailedMessage());
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=image_save_to_folder"))) << log().toStdString();
}

TEST_F(FileActionsTest, WithoutAFolderNothingIsSavedOrTold)
{
    EXPECT_FALSE(actions.saveImageTo(picture(), UserFolders::Folder::downloads)) << "no such folder";
    EXPECT_TRUE(fileManager.revealedFiles.isEmpty());
    // The folder has no entry in the fake, so there is no place to write to. Unlike a failed
    // write, this gives no error.
    EXPECT_EQ(errors.size(), 0);
}

TEST_F(FileActionsTest, APictureThatCannotBeReadIsToldAndNothingIsSaved)
{
    QTemporaryDir dir;
    ClipboardItem gone = picture();
    // The handle names a stored file that was never created. It knows its size, so the failure
    // shows only when the pixels are loaded.
    gone.image = ImageHandle::fromStoredFile(dir.filePath(QStringLiteral("gone.png")), QSize(12, 6));
    for (const ClipboardItem& item : {gone, PickerStoreFixture::image()})
        EXPECT_FALSE(actions.saveImageTo(item, UserFolders::Folder::pictures));
    EXPECT_TRUE(fileManager.revealedFiles.isEmpty());
    // The folder was not made either, so the picture must be read before the target is prepared.
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("Pictures"))));
    // Each of the two items is reported once.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.first().first().toString(), FileActions::unreadableImageMessage());
}

TEST_F(FileActionsTest, PathAndNameGoToTheClipboardAsPlainTextOnly)
{
    // The path has spaces on purpose: they must arrive as they are, neither quoted nor
    // percent-encoded.
    const ClipboardItem item = fileItem(QStringLiteral("/home/ann/My Files/report 2025.pdf"));
    actions.copyFilePath(item);
    ASSERT_TRUE(pasteboard.lastWritten());
    EXPECT_EQ(pasteboard.lastWritten()->value(PasteboardWriter::plainTextUtf8Type()),
              QByteArray("/home/ann/My Files/report 2025.pdf"));
    // With a URI list on the clipboard, a file manager could paste the file itself in place of its
    // path.
    EXPECT_FALSE(pasteboard.lastWritten()->has(PasteboardWriter::uriListType()));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount()) << "the poll must not take the path in";

    actions.copyFilename(item);
    EXPECT_EQ(pasteboard.lastWritten()->value(PasteboardWriter::plainTextUtf8Type()), QByteArray("report 2025.pdf"));

    ClipboardItem named = item;
    named.setFileName(QStringLiteral("short name.pdf")); // the stored display name wins
    actions.copyFilename(named);
    EXPECT_EQ(pasteboard.lastWritten()->value(PasteboardWriter::plainTextUtf8Type()), QByteArray("short name.pdf"));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    // Both actions write to the clipboard only. With the change counts equal, the copied text does
    // not come back as a new item.
    EXPECT_EQ(store->items().size(), 0);
}

TEST_F(FileActionsTest, RevealShowsTheFileSelected)
{
    actions.revealInFinder(fileItem(QStringLiteral("/home/ann/a b.txt")));
    // An item without a file is passed over, so the list below holds only the first path, with its
    // space unchanged.
    actions.revealInFinder(ClipboardItem::makeText(QStringLiteral("no file")));
    EXPECT_EQ(fileManager.revealedFiles, (QStringList{QStringLiteral("/home/ann/a b.txt")}));
}

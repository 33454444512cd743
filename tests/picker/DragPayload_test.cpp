// What a drag out of the picker hands to the program it is dropped on:
// which items become files and which text, in what order, the PNG files
// written for pictures, and what happens when such a file cannot be
// written.
#include "picker/DragPayload.h"
#include "picker/DragPreview.h"
#include "store/TemporaryImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

ClipboardItem text(const QString& content)
{
    return ClipboardItem::makeText(content);
}

ClipboardItem file(const QString& path)
{
    // The path is only recorded, as content and as a URL. Nothing is created on disk, so the tests
    // can name files that do not exist.
    ClipboardItem item;
    item.isFile = true;
    item.content = path;
    item.setFileURL(QUrl::fromLocalFile(path));
    return item;
}

// A picture with no file URL of its own, so the builder has to write a PNG for it. Its size of 6
// by 4 is what the tests look for when they read that PNG back.
ClipboardItem image(QColor colour = Qt::red)
{
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(colour);
    return ClipboardItem::makeImage(ImageHandle::fromImage(picture));
}

class DragPayloadTest : public ::testing::Test {
protected:
    // The fixture never makes this folder; the builder does so when it first writes a picture.
    // That lets a test tell "nothing written" from "something written" by looking at the folder.
    QString tempDir() const { return m_dir.path() + QStringLiteral("/private"); }
    // Each call gives a fresh builder, so whatever two drags have in common must come from the
    // item and the folder, not from the builder.
    DragPayloadBuilder builder() const { return DragPayloadBuilder(tempDir()); }
    // The URL a picture's PNG must get. The name comes from the item's id and the drag purpose
    // alone, so the same item always leads to the same file.
    QUrl dragFileOf(const ClipboardItem& item) const
    {
        return QUrl::fromLocalFile(tempDir() + QLatin1Char('/')
                                   + TemporaryImageFiles::fileName(item.id, TemporaryImageFiles::Purpose::drag));
    }
    // A regular file where the folder should be: every write fails.
    DragPayloadBuilder failingBuilder() const
    {
        const QString blocked = m_dir.path() + QStringLiteral("/blocked");
        QFile blocker(blocked);
        // Opening for writing creates the file, and it stays on disk after blocker closes at the
        // end of the scope, so no folder can be made at that path.
        blocker.open(QIODevice::WriteOnly);
        return DragPayloadBuilder(blocked);
    }

    // Goes away with all its contents after each test, so a count of the files in it starts from
    // zero every time.
    QTemporaryDir m_dir;
};

TEST_F(DragPayloadTest, OneRowDragsItsFileItsPictureAsAPngFileOrItsWholeText)
{
    const QString longText = QString(300, QLatin1Char('x'));
    EXPECT_EQ(builder().forItem(text(longText)).text, longText) << "the whole content, not the shortened preview";
    EXPECT_TRUE(builder().forItem(text(longText)).fileUrls.isEmpty());

    const ClipboardItem document = file(QStringLiteral("/home/u/report.pdf"));
    EXPECT_EQ(builder().forItem(document).fileUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/report.pdf"))});
    EXPECT_FALSE(builder().forItem(document).text);

    ClipboardItem screenshot = image();
    screenshot.setFileURL(QUrl::fromLocalFile(QStringLiteral("/home/u/shot.png")));
    EXPECT_EQ(builder().forItem(screenshot).fileUrls, QList<QUrl>{*screenshot.fileURL()});
    // Holds whether the folder is missing or merely empty. It also covers the text and document
    // drags above, which must not write anything either.
    EXPECT_FALSE(QDir(tempDir()).exists() && !QDir(tempDir()).isEmpty()) << "a picture with a file writes no PNG";

    const ClipboardItem picture = image(Qt::blue);
    const DragPayload payload = builder().forItem(picture);
    ASSERT_EQ(payload.fileUrls, QList<QUrl>{dragFileOf(picture)});
    EXPECT_TRUE(payload.fileUrls.first().fileName().startsWith(QStringLiteral("Quorvane_drag_")));
    const QString path = payload.fileUrls.first().toLocalFile();
    const QImage written(path, "PNG");
    EXPECT_EQ(written.size(), QSize(6, 4));
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::blue));
    // The mask leaves out the 0x0700 bits, Qt's permissions for the current user, and keeps those
    // of owner, group and others. Equality then means read and write for the owner, no execute
    // bit, and nothing for anyone else.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "a dragged picture is the user's alone";
}

TEST_F(DragPayloadTest, DraggingThePictureAgainRewritesTheSameFile)
{
    ClipboardItem picture = image(Qt::red);
    const QUrl first = builder().forItem(picture).fileUrls.value(0);
    QImage green(3, 3, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // Only the image changes; the id stays, and with it the file name. The 3 by 3 size read back
    // below shows that the old 6 by 4 picture was replaced, and the count of 1 that no second file
    // was left.
    picture.image = ImageHandle::fromImage(green);
    const QUrl second = builder().forItem(picture).fileUrls.value(0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(QImage(second.toLocalFile(), "PNG").size(), QSize(3, 3));
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(DragPayloadTest, APictureWhoseFileCannotBeWrittenIsNeverOffered)
{
    ClipboardItem picture = image();
    EXPECT_TRUE(failingBuilder().forItem(picture).isEmpty()) << "no file, no text: nothing to drag";
    picture.content = QStringLiteral("caption");
    const DragPayload fallback = failingBuilder().forItem(picture);
    EXPECT_TRUE(fallback.fileUrls.isEmpty());
    EXPECT_EQ(fallback.text, QStringLiteral("caption")) << "the drag falls back to the picture's text";

    // The picture that failed adds neither a URL nor an empty line to the text: the result is
    // "words", not a line feed followed by "words".
    const DragPayload several = failingBuilder().forItems({image(), text(QStringLiteral("words"))});
    EXPECT_TRUE(several.fileUrls.isEmpty());
    EXPECT_EQ(several.text, QStringLiteral("words"));
}

TEST_F(DragPayloadTest, SeveralItemsOfferFilesInTheirOrderThenTheTextsJoined)
{
    const ClipboardItem picture = image();
    const ClipboardItem document = file(QStringLiteral("/home/u/a.txt"));
    // Files and texts alternate here on purpose: the four items split into the files picture,
    // document and the texts first, second, each group keeping the order of the list.
    const DragPayload payload = builder().forItems(
        {text(QStringLiteral("first")), picture, text(QStringLiteral("second")), document});
    EXPECT_EQ(payload.fileUrls, (QList<QUrl>{dragFileOf(picture), *document.fileURL()}));
    // One preview picture for each file URL, the document included, so the two lists can be walked
    // by the same index.
    EXPECT_EQ(payload.filePictures.size(), 2);
    EXPECT_EQ(payload.text, QStringLiteral("first\nsecond")) << "line feeds between, nothing after the last";

    const DragPayload texts = builder().forItems({text(QStringLiteral("a")), text(QStringLiteral("b"))});
    EXPECT_TRUE(texts.fileUrls.isEmpty());
    EXPECT_EQ(texts.text, QStringLiteral("a\nb"));
}

TEST_F(DragPayloadTest, TheDropDataCarriesTextAndTheFileListsACopyNeverAMove)
{
    const ClipboardItem picture = image();
    const DragPayload payload = builder().forItems({picture, text(QStringLiteral("note"))});
    const std::unique_ptr<QMimeData> data = payload.mimeData();
    EXPECT_EQ(data->text(), QStringLiteral("note"));
    EXPECT_EQ(data->urls(), QList<QUrl>{dragFileOf(picture)});
    // The format is the word copy on the first line, then the encoded URLs, with no line feed
    // after the last one. File managers read the first word as the action, so it must not say cut.
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("x-special/gnome-copied-files"))),
              QStringLiteral("copy\n") + QString::fromUtf8(dragFileOf(picture).toEncoded()));

    const std::unique_ptr<QMimeData> textOnly = DragPayloadBuilder::forText(QStringLiteral("t")).mimeData();
    EXPECT_FALSE(textOnly->hasUrls());
    EXPECT_FALSE(textOnly->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
}

TEST(DragChip, ShowsThirtyTwoCharactersThenAnEllipsis)
{
    // The limit counts characters as a reader sees them, not UTF-16 units. In the flag case 31
    // letters and the flag make 32 characters, though the flag alone takes 4 units; the b is the
    // 33rd and gives way to the ellipsis. Exactly 32 characters get no ellipsis.
    const struct {
        QString text;
        QString chip;
    } cases[] = {
        {QString(32, QLatin1Char('a')), QString(32, QLatin1Char('a'))},
        {QString(33, QLatin1Char('a')), QString(32, QLatin1Char('a')) + QChar(0x2026)},
        // A flag is one character to the reader: never cut in half.
        {QString(31, QLatin1Char('a')) + QStringLiteral("\U0001F1EB\U0001F1F7b"),
         QString(31, QLatin1Char('a')) + QStringLiteral("\U0001F1EB\U0001F1F7") + QChar(0x2026)},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragPayloadBuilder::chipText(c.text), c.chip) << c.text.toStdString();
}

TEST(DragPreviewPicture, OnePictureFollowsThePointerWithEveryFileAndTheTextChipLast)
{
    DragPayload payload;
    payload.fileUrls = {QUrl(QStringLiteral("file:///a")), QUrl(QStringLiteral("file:///b"))};
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    payload.filePictures = {red, QImage()};
    payload.text = QStringLiteral("words");
    // Three entries are drawn: a red picture, a file whose picture is null, and the text chip. The
    // null picture still takes its step in the fan, which is why the chip is offset by two steps
    // and not one.
    const QImage shown = DragPreview::compose(payload).toImage();
    // Entries fan out by 4 pixels: the chip, third, starts 8 in.
    EXPECT_EQ(shown.size(), QSize(2 * DragPreview::fanStep + DragPreview::chipSize.width(),
                                  2 * DragPreview::fanStep + DragPreview::pictureSide));
    EXPECT_EQ(shown.pixelColor(20, 55), QColor(Qt::red)) << "the first picture, under the chip";
    EXPECT_NE(shown.pixelColor(100, 20), QColor(Qt::transparent)) << "the chip";
    EXPECT_TRUE(DragPreview::compose(DragPayload()).isNull());
}

} // namespace

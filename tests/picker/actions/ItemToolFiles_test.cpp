/*
 * Covers two helpers behind the item tools: the temporary copies that ToolTempFiles writes for
 * other programs, and reading QR codes from a picture into the store. The first tests work on real
 * files in a temporary directory and check names, permissions and the sweep. The last runs
 * ItemActions with a fake barcode reader and waits for its notifications, as the outcome is
 * reported through signals.
 */
#include "../PickerFixture.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/BarcodeHelper.h"
#include "picker/actions/ItemActions.h"
#include "picker/preview/ToolTempFiles.h"
#include "platform/fake/FakeBarcodeReader.h"
#include "ui/AppNotifications.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The size is read back from the written file, which shows that the copy is a real picture and not
// just an existing path.
ClipboardItem picture()
{
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(Qt::cyan);
    return ClipboardItem::makeImage(ImageHandle::fromImage(image));
}

} // namespace

TEST(ToolTempFiles, CopiesArePrivateAndSweptWithoutTouchingOtherFiles)
{
    QTemporaryDir root;
    // Not created here: the first write has to make the folder, with its private permissions.
    const QString dir = root.filePath(QStringLiteral("private"));
    const ToolTempFiles temp(dir);
    const ClipboardItem item = picture();

    const std::optional<QString> image = temp.writeImageCopy(item);
    ASSERT_TRUE(image);
    EXPECT_EQ(QFileInfo(*image).fileName(), ToolTempFiles::imageCopyName(item.id));
    EXPECT_EQ(QImage(*image).size(), QSize(16, 8));
    // The mask 0x0FF keeps Qt's permission bits for group and others, which must all be clear. The
    // owner's bits lie above it and are not compared.
    EXPECT_EQ(QFileInfo(*image).permissions() & 0x0FF, QFile::Permissions()) << "readable by the owner only";
    EXPECT_EQ(QFileInfo(dir).permissions() & 0x0FF, QFile::Permissions());
    EXPECT_EQ(temp.writeImageCopy(item), image) << "one file per item, overwritten";

    const std::optional<QString> text = temp.writeTextCopy(ClipboardItem::makeText(QStringLiteral("hi")));
    ASSERT_TRUE(text);
    const std::optional<QString> folder = temp.makePreviewFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(QFileInfo(*folder).fileName().startsWith(QStringLiteral("QuorvanePreview-")));

    // A text item has no picture to write, so the result is empty and no path is returned.
    EXPECT_FALSE(temp.writeImageCopy(ClipboardItem::makeText(QStringLiteral("no picture"))));

    // A file with a foreign name in the same folder. The sweep must remove the image copy, the
    // text copy and the preview folder but leave this one; hidden entries are listed too, so no
    // leftover goes unnoticed.
    QFile other(QDir(dir).filePath(QStringLiteral("someone-elses.png")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ToolTempFiles::sweep(dir);
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("someone-elses.png")});
}

TEST(ToolTempFiles, AFolderThatCannotBeMadeGivesNoFile)
{
    QTemporaryDir root;
    const QString blocker = root.filePath(QStringLiteral("file"));
    // Creates an ordinary file where a folder would be needed. No directory can be made beneath
    // it, so both calls must return nothing.
    QFile(blocker).open(QIODevice::WriteOnly);
    const ToolTempFiles temp(blocker + QStringLiteral("/sub"));
    EXPECT_FALSE(temp.writeImageCopy(picture()));
    EXPECT_FALSE(temp.makePreviewFolder());
}

// Members are built in the order declared: barcodes refers to reader, and actions takes the
// addresses of results and barcodes, so those must come first.
class CopyQrContentTest : public ::testing::Test, public PickerStoreFixture {
protected:
    FakeBarcodeReader reader;
    BarcodeHelper barcodes{reader};
    ActionResults results{*store};
    ItemActions actions{{store.get(), &results, nullptr, nullptr, nullptr, &barcodes, nullptr}};
    QSignalSpy errors{&AppNotifications::shared(), &AppNotifications::actionError};
    QSignalSpy confirmed{&AppNotifications::shared(), &AppNotifications::actionConfirmed};
};

TEST_F(CopyQrContentTest, PayloadsBecomeOneTextItemOrTheUserIsTold)
{
    reader.setPayloads({QStringLiteral("first"), QStringLiteral("second")});
    actions.copyQRContent(picture());
    // Runs the event loop until the signal arrives, for at most 30 seconds; the store is examined
    // only after that.
    QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 30000);
    ASSERT_EQ(store->items().size(), 1);
    // Two payloads give one item, joined by a line feed, not two items.
    EXPECT_EQ(store->items().first().content, QStringLiteral("first\nsecond"));

    reader.setPayloads({});
    actions.copyQRContent(picture());
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
    EXPECT_EQ(errors.last().first().toString(), QStringLiteral("No QR code found in image"));

    actions.copyQRContent(ClipboardItem::makeText(QStringLiteral("not a picture")));
    // The spy keeps its earlier signal, so the second failure brings the count to 2.
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, 30000);
    EXPECT_EQ(store->items().size(), 1) << "failures add nothing";
}

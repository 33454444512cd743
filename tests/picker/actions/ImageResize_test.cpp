#include "../PickerFixture.h"
#include "OneBitPicture.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/ImageResizer.h"
#include "picker/actions/ItemActions.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QImage filled(QSize size, const QColor& colour = Qt::blue)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

ClipboardItem pictureItem(QSize size)
{
    return ClipboardItem::makeImage(ImageHandle::fromImage(filled(size)));
}

} // namespace

TEST(ImageResizer, SidesAreScaledAndTruncated)
{
    struct Case {
        QSizeF size;
        qreal scale;
        QSize expected;
    };
    const QList<Case> cases = {
        {{801, 601}, 0.5, {400, 300}},  {{801, 601}, 0.25, {200, 150}}, {{1000, 600}, 0.5, {500, 300}},
        {{1920, 1080}, 0.25, {480, 270}}, {{3, 3}, 0.25, {1, 1}},        {{400.7, 300.2}, 1.0, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.scale).toStdString());
        EXPECT_EQ(ImageResizer::scaledSize(c.size, c.scale), c.expected);
        const QImage resized = ImageResizer::resized(filled(c.size.toSize()), c.scale);
        if (c.size.toSize() == c.size)
            EXPECT_EQ(resized.size(), c.expected);
    }
}

// A picture stored at one bit a pixel (a scanned page, a two-colour
// diagram) halves into what it shows, not noise.
TEST(ImageResizer, AOneBitPictureResizesIntoWhatItShows)
{
    const QImage picture = oneBitPicture({801, 601});
    const QImage half = ImageResizer::resized(picture, 0.5);
    EXPECT_EQ(half.size(), QSize(400, 300));
    EXPECT_LT(shareUnlike(half, picture), 0.05);
}

TEST(ImageResizer, KeepsTransparencyAndPixelDensity)
{
    QImage dense = filled({400, 200}, QColor(255, 0, 0, 128));
    dense.setDevicePixelRatio(2.0);
    const QImage half = ImageResizer::resized(dense, 0.5);
    EXPECT_EQ(half.size(), QSize(200, 100)) << "100 x 50 points at two pixels a point";
    EXPECT_EQ(half.devicePixelRatio(), 2.0);
    EXPECT_NEAR(half.pixelColor(50, 50).alpha(), 128, 2);
}

namespace {

class ImageActionsTest : public ::testing::Test, public PickerStoreFixture {
protected:
    ImageActionsTest()
    {
        ItemActions::Services services;
        services.store = store.get();
        services.results = &results;
        actions = std::make_unique<ItemActions>(services);
    }

    ActionResults results{*store};
    std::unique_ptr<ItemActions> actions;
    QSignalSpy confirmed{&AppNotifications::shared(), &AppNotifications::actionConfirmed};
};

} // namespace

TEST_F(ImageActionsTest, HalfOfAPictureIsANewPictureItemOnTheClipboard)
{
    const ClipboardItem source = pictureItem({1000, 600});
    store->setItems({source});
    actions->resizeAndCopy(source, 0.5);

    ASSERT_EQ(store->items().size(), 2);
    const ClipboardItem& top = store->items().first();
    EXPECT_TRUE(top.isImage);
    EXPECT_EQ(top.image.size(), QSize(500, 300));
    EXPECT_EQ(top.preview, QStringLiteral("Image \u2014 500 \u00D7 300"));
    EXPECT_EQ(store->items()[1].image.size(), QSize(1000, 600)) << "the source is not changed";
    ASSERT_TRUE(pasteboard.lastWritten());
    const QImage written = QImage::fromData(*pasteboard.lastWritten()->value(PasteboardWriter::pngType()));
    EXPECT_EQ(written.size(), QSize(500, 300));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first().first().toUuid(), top.id);

    actions->resizeAndCopy(top, 0.25);
    EXPECT_EQ(store->items().first().image.size(), QSize(125, 75)) << "a copy of the copy is smaller still";
}

TEST_F(ImageActionsTest, APictureThatCannotBeReadIsToldAndNotResized)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.png"));
    ClipboardItem gone = pictureItem({10, 10});
    gone.image = ImageHandle::fromStoredFile(path, QSize(10, 10));
    ClipboardItem unloaded = pictureItem({10, 10});
    unloaded.image = {};
    QSignalSpy errors(&AppNotifications::shared(), &AppNotifications::actionError);
    for (const ClipboardItem& item : {gone, unloaded}) {
        store->setItems({item});
        actions->resizeAndCopy(item, 0.5);
    }
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_FALSE(pasteboard.lastWritten());
    EXPECT_TRUE(confirmed.isEmpty());
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("Couldn't read this image"));
}

TEST_F(ImageActionsTest, DimensionsAreTheRecordedSizeElseThePicturesElseZero)
{
    ClipboardItem recorded = pictureItem({640, 480});
    recorded.setImageSize(QSizeF(1920.9, 1080.2));
    ClipboardItem unrecorded = pictureItem({640, 480});
    unrecorded.setImageSize(std::nullopt);
    ClipboardItem nothing;
    nothing.isImage = true;
    struct Case {
        const char* name;
        ClipboardItem item;
        QString expected;
    };
    const QList<Case> cases = {
        {"recorded size", recorded, QStringLiteral("1920\u00D71080")},
        {"picture's size", unrecorded, QStringLiteral("640\u00D7480")},
        {"neither", nothing, QStringLiteral("0\u00D70")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions->copyDimensions(c.item);
        EXPECT_EQ(store->items().first().content, c.expected);
        ASSERT_TRUE(pasteboard.lastWritten());
        EXPECT_EQ(pasteboard.lastWritten()->value(PasteboardWriter::plainTextUtf8Type()), c.expected.toUtf8());
    }
}

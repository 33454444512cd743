/*
 * Checks how the result of a picker action enters the history: the new item goes on top of the
 * store, its data is written to the clipboard, and actionConfirmed announces its id. The tests
 * compare the item that is returned with the stored one, the pasteboard data and the signal. The
 * store's change count must match the pasteboard's after a write. An unconfirmed text result is
 * stored in the same way but sends no signal by itself.
 */
#include "../PickerFixture.h"
#include "picker/actions/ActionResults.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class ActionResultsTest : public ::testing::Test, public PickerStoreFixture {
protected:
    // The fixture is a base class, so its store exists before this member binds to it.
    ActionResults results{*store};
    QSignalSpy confirmed{&AppNotifications::shared(), &AppNotifications::actionConfirmed};
};

} // namespace

TEST_F(ActionResultsTest, TextResultIsANewTopItemOnTheClipboardAndConfirmed)
{
    // One older item is already there, so a size of two shows that the result was added and
    // replaced nothing.
    store->setItems({ClipboardItem::makeText(QStringLiteral("SHOUT"))});
    // Three white-space characters come before the letters. The first 200 characters are therefore
    // those 3 and 197 letters, and trimming leaves the 197 expected below.
    const QString text = QStringLiteral("\n  ") + QString(300, QLatin1Char('a'));
    const ClipboardItem made = results.insertTextResult(text);

    ASSERT_EQ(store->items().size(), 2);
    const ClipboardItem& top = store->items().first();
    EXPECT_EQ(top.id, made.id);
    EXPECT_EQ(top.content, text) << "the content keeps every character";
    EXPECT_EQ(top.preview, QString(197, QLatin1Char('a'))) << "the first 200 characters, trimmed";
    EXPECT_FALSE(top.sourceApp);
    EXPECT_FALSE(top.isImage || top.isFile || top.customLabel());
    EXPECT_EQ(top.timestamp, clock.now());

    const auto written = pasteboard.lastWritten();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->value(PasteboardWriter::plainTextUtf8Type()), text.toUtf8());
    for (const QString& type : written->types())
        EXPECT_TRUE(type.startsWith(QStringLiteral("text/plain")) || type == QStringLiteral("UTF8_STRING")
                    || type == QStringLiteral("STRING") || type == QStringLiteral("TEXT"))
            << "only the plain text is written, not " << type.toStdString();
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount()) << "the poll must not take our write in again";

    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first().first().toUuid(), made.id);
}

TEST_F(ActionResultsTest, TheSameTextTwiceGivesTwoItems)
{
    results.insertTextResult(QStringLiteral("SAME"));
    results.insertTextResult(QStringLiteral("SAME"));
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_NE(store->items()[0].id, store->items()[1].id);
    EXPECT_EQ(confirmed.size(), 2);
}

TEST_F(ActionResultsTest, UnconfirmedTextResultWaitsForItsOwnConfirmation)
{
    results.insertTextResultUnconfirmed(QStringLiteral("#1A2B3C"));
    EXPECT_EQ(store->items().first().content, QStringLiteral("#1A2B3C"));
    EXPECT_EQ(confirmed.size(), 0);
}

TEST_F(ActionResultsTest, ImageResultNamesQuorvaneAndItsSize)
{
    struct Case {
        QSize pixels;
        qreal ratio;
        QString preview;
        QSize thumbnail;
    };
    // The preview gives the size in points: 801 x 601 pixels at ratio 2.0 reads 400 x 300, the
    // halves dropped. Thumbnails shrink to a longest side of 120 but are not enlarged, so 100 x 50
    // stays as it is.
    const QList<Case> cases = {
        {{240, 60}, 1.0, QStringLiteral("Image \u2014 240 \u00D7 60"), {120, 30}},
        {{100, 50}, 1.0, QStringLiteral("Image \u2014 100 \u00D7 50"), {100, 50}},
        {{801, 601}, 2.0, QStringLiteral("Image \u2014 400 \u00D7 300"), {120, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview.toStdString());
        QImage image(c.pixels, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.setDevicePixelRatio(c.ratio);
        const ClipboardItem made = results.insertImageResult(image);
        const ClipboardItem& top = store->items().first();
        EXPECT_EQ(top.id, made.id);
        EXPECT_TRUE(top.isImage);
        EXPECT_EQ(top.content, QString());
        EXPECT_EQ(top.sourceApp, QStringLiteral("Quorvane"));
        EXPECT_EQ(top.preview, c.preview);
        EXPECT_EQ(top.image.toImage().size(), c.pixels);
        // At ratio 2.0 only the limit of 120 below is checked, not the exact thumbnail size.
        if (c.ratio == 1.0)
            EXPECT_EQ(top.thumbnail().size(), c.thumbnail);
        EXPECT_LE(std::max(top.thumbnail().width(), top.thumbnail().height()), 120);
        EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
        // The spy keeps the signals of earlier cases too, so the last one belongs to this picture.
        EXPECT_EQ(confirmed.last().first().toUuid(), made.id);
    }
}

/*
 * Checks the removal of a picture's background, from the request to the new history item. The
 * remover marks the source as busy, has a segmenter find the foreground on a worker thread, and
 * then hands the cut-out to ActionResults or reports an error. A recorder of the shared
 * notifications shows the order of these steps. Most tests use a fake segmenter with a set answer,
 * while the last one runs the real GrabCut segmenter. Results arrive through the event loop, so
 * the tests must keep it running while they wait.
 */
#include "../PickerFixture.h"
#include "TestEnvironment.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/BackgroundRemover.h"
#include "platform/fake/FakeForegroundSegmenter.h"
#include "platform/opencv/GrabCutSegmenter.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The disc is centred and its radius is a third of the height. At 200 x 100 that is about 33
// pixels around (100, 50), so the centre is pure red and the corners stay white.
QImage redDiscOnWhite(QSize size = {320, 240})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.height() / 3.0, size.height() / 3.0);
    return image;
}

ClipboardItem pictureItem(const QImage& image)
{
    return ClipboardItem::makeImage(ImageHandle::fromImage(image));
}

// Everything the picker hears from one removal, in order.
class Heard : public QObject {
public:
    // Connects to the shared hub with this object as the context, so the connections end when it
    // is destroyed and a later test's signals can't reach a dead recorder.
    Heard()
    {
        AppNotifications& hub = AppNotifications::shared();
        connect(&hub, &AppNotifications::processing, this,
                [this](const QUuid& id, const QString&) { events << QStringLiteral("processing"); ids << id; });
        connect(&hub, &AppNotifications::processingDone, this,
                [this](const QUuid& id) { events << QStringLiteral("done"); ids << id; });
        connect(&hub, &AppNotifications::actionConfirmed, this,
                [this](const QUuid& id) { events << QStringLiteral("confirm"); ids << id; });
        // An error carries a message and no id, so ids can be shorter than events.
        connect(&hub, &AppNotifications::actionError, this,
                [this](const QString& m) { events << QStringLiteral("error:") + m; });
    }
    QStringList events;
    QList<QUuid> ids;
};

class BackgroundRemoverTest : public ::testing::Test, public PickerStoreFixture {
protected:
    FakeForegroundSegmenter segmenter;
    ActionResults results{*store};
    // Its own workers, so that a test can wait until all the work is done.
    QThreadPool pool;
    // The remover comes after the segmenter, the results and the pool because members are
    // destroyed in reverse order. What its work uses therefore outlives it.
    BackgroundRemover remover{segmenter, results, &pool};
    Heard heard;
};

} // namespace

TEST_F(BackgroundRemoverTest, TheCutOutIsANewTransparentPictureAfterTheBusyMark)
{
    const ClipboardItem source = pictureItem(redDiscOnWhite({200, 100}));
    store->setItems({source});
    remover.removeBackground(source);
    // No event loop has run since the call, so the busy mark must come from removeBackground
    // itself and not from the worker.
    EXPECT_EQ(heard.events, QStringList{"processing"}) << "the row is busy while the work runs";
    // The macro runs the event loop until the condition holds, which lets the finished work be
    // delivered. It gives up after 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
    EXPECT_EQ(heard.events, (QStringList{"processing", "done", "confirm"}));

    ASSERT_EQ(store->items().size(), 2);
    const ClipboardItem& cut = store->items().first();
    // The two busy signals carry the source's id, but the confirmation carries the id of the new
    // item.
    EXPECT_EQ(heard.ids, (QList<QUuid>{source.id, source.id, cut.id}));
    EXPECT_TRUE(cut.isImage);
    EXPECT_EQ(cut.sourceApp, QStringLiteral("Quorvane"));
    EXPECT_EQ(cut.preview, QStringLiteral("Image \u2014 200 \u00D7 100"));
    const QImage pixels = cut.image.toImage();
    ASSERT_EQ(pixels.size(), QSize(200, 100));
    EXPECT_TRUE(pixels.hasAlphaChannel());
    EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0) << "outside the mask";
    EXPECT_EQ(pixels.pixelColor(100, 50), QColor(Qt::red)) << "inside the mask, as it was";
    EXPECT_EQ(segmenter.lastSize(), QSize(200, 100));

    EXPECT_EQ(store->items()[1].id, source.id);
    EXPECT_EQ(store->items()[1].image.toImage().pixelColor(0, 0), QColor(Qt::white)) << "the source is not changed";
    ASSERT_TRUE(pasteboard.lastWritten());
    EXPECT_TRUE(pasteboard.lastWritten()->has(PasteboardWriter::pngType()));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
}

TEST_F(BackgroundRemoverTest, EveryFailureTellsTheUserAndAddsNothing)
{
    const ClipboardItem picture = pictureItem(redDiscOnWhite());
    // The copy is still an image item but has lost its picture, which tests the check made before
    // any work starts.
    ClipboardItem unloaded = picture;
    unloaded.image = {};
    ClipboardItem notAPicture = ClipboardItem::makeFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png"))));
    struct Case {
        const char* name;
        ClipboardItem item;
        ForegroundMask answer;
        QStringList events;
        QString logged;
    };
    // The first two items have no picture to work on, so they fail without ever being marked busy.
    // In the other three the work has begun, and "done" must come before the error so that the row
    // does not stay busy.
    const QList<Case> cases = {
        {"no picture at all", unloaded, FakeForegroundSegmenter::middleHalf({1, 1}),
         {"error:Couldn't process image"}, QStringLiteral("Remove background \u2014 no image available")},
        {"a file that is gone", notAPicture, FakeForegroundSegmenter::middleHalf({1, 1}),
         {"error:Couldn't process image"}, QStringLiteral("Remove background \u2014 no image available")},
        {"nothing stands out", picture, ForegroundMask::none(),
         {"processing", "done", "error:Couldn't detect foreground"}, {}},
        {"the segmenter fails", picture, ForegroundMask::failure(QStringLiteral("out of memory")),
         {"processing", "done", "error:Couldn't remove background"}, QStringLiteral("Remove background failed")},
        {"an empty mask", picture, ForegroundMask::of(QImage()),
         {"processing", "done", "error:Couldn't remove background"}, QStringLiteral("Remove background failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.events.clear();
        // The store starts each case with one item, so a size of one afterwards means that nothing
        // was added.
        store->setItems({c.item});
        // The count is taken after setItems and just before the removal, so the comparison below
        // covers the removal alone.
        const int writes = pasteboard.writeCount();
        segmenter.setAnswer(c.answer);
        remover.removeBackground(c.item);
        QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), c.events.size(), 30000);
        // Nothing more arrives once the work is done and its result in.
        pool.waitForDone();
        // Waiting for the pool does not run the event loop, so whatever a worker has posted may
        // still be queued here. Without this step a surplus event could go unnoticed.
        ASSERT_TRUE(waitPastPostedEvents());
        EXPECT_EQ(heard.events, c.events);
        EXPECT_EQ(store->items().size(), 1);
        EXPECT_EQ(pasteboard.writeCount(), writes);
        // An empty text means that the case makes no demand on the log.
        if (!c.logged.isEmpty())
            EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
    }
}

TEST_F(BackgroundRemoverTest, TheCutOutKeepsTheHistoryToItsMaximum)
{
    StoreSettings settings = store->settings();
    settings.maxRemember = 3;
    store->setSettings(settings);
    const ClipboardItem source = pictureItem(redDiscOnWhite());
    // The store is full with three items. The cut-out makes four, so "c" at the end is dropped and
    // the order becomes cut-out, source, "b".
    store->setItems({source, text(QStringLiteral("b")), text(QStringLiteral("c"))});
    remover.removeBackground(source);
    QTRY_VERIFY_WITH_TIMEOUT(heard.events.contains(QStringLiteral("confirm")), 30000);
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items()[1].id, source.id);
    EXPECT_EQ(store->items()[2].content, QStringLiteral("b")) << "the oldest item made room";
}

TEST_F(BackgroundRemoverTest, ARemovalStillRunningWhenTheRemoverGoesIsWaitedFor)
{
    // The flag is written by one thread and read by others, so it must be atomic.
    std::atomic<bool> release{false};
    // The answer holds the worker inside the segmenter until the flag is set. It captures the flag
    // by reference, so the work must end before this test returns.
    segmenter.setAnswer([&](const QImage& image) {
        while (!release.load())
            QThread::msleep(5);
        return FakeForegroundSegmenter::middleHalf(image.size());
    });
    const ClipboardItem source = pictureItem(redDiscOnWhite());
    auto early = std::make_unique<BackgroundRemover>(segmenter, results);
    early->removeBackground(source);
    // Waits until the segmenter has been entered. Otherwise the remover could be destroyed before
    // the work had started, and the test would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(segmenter.calls(), 1, 30000);
    // The destructor blocks this thread, so another one has to set the flag. If reset came back
    // without waiting, the flag would most likely still be false, because it is set only after 50
    // ms.
    std::thread releaser([&] {
        QThread::msleep(50);
        release.store(true);
    });
    early.reset(); // returns only once the work has ended
    EXPECT_TRUE(release.load());
    // Destroying a std::thread that can still be joined ends the program.
    releaser.join();
}

TEST(BackgroundRemoverCutOut, TheMaskBecomesTheTransparency)
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 200));
    picture.setDevicePixelRatio(2.0);
    QImage mask(2, 1, QImage::Format_Grayscale8); // half the size: scaled up
    // Scaled to 4 x 2, the white mask pixel covers the left columns and the black one the right.
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[1] = 0;
    const QImage out = BackgroundRemover::cutOut(picture, mask);
    ASSERT_EQ(out.size(), QSize(4, 2));
    EXPECT_EQ(out.devicePixelRatio(), 2.0);
    // The mask is combined with the picture's own alpha: full white leaves 200 at 200, and black
    // gives 0. A plain copy of the mask would give 255 here.
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 200) << "kept: its own transparency stays";
    EXPECT_EQ(out.pixelColor(3, 1).alpha(), 0);
    EXPECT_EQ(out.pixelColor(0, 0).blue(), 255);
    EXPECT_TRUE(BackgroundRemover::cutOut(picture, QImage()).isNull());
}

// The whole road with the real subject finder: a red disc on white.
TEST(BackgroundRemoverWithGrabCut, CutsARedDiscOutOfItsWhiteGround)
{
    // This is a plain TEST, so the fixture is a local variable. It comes first so that the store
    // outlives everything that refers to it.
    PickerStoreFixture fixture;
    GrabCutSegmenter segmenter;
    ActionResults results(*fixture.store);
    BackgroundRemover remover(segmenter, results);
    Heard heard;
    const ClipboardItem source = pictureItem(redDiscOnWhite({640, 480}));
    fixture.store->setItems({source});
    remover.removeBackground(source);
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
    // A removal that fails after it has begun also gives three events, so only the last one tells
    // success from failure.
    EXPECT_EQ(heard.events.last(), QStringLiteral("confirm"));
    const QImage cut = fixture.store->items().first().image.toImage();
    ASSERT_EQ(cut.size(), QSize(640, 480));
    // The disc has a radius of 160 around (320, 240), so it covers x from 160 to 480 and y from 80
    // to 400. The corners lie well outside it.
    for (const QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 479), QPoint(639, 479)})
        EXPECT_EQ(cut.pixelColor(corner).alpha(), 0);
    EXPECT_EQ(cut.pixelColor(320, 240), QColor(Qt::red));
}

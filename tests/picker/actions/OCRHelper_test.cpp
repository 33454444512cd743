/*
 * Runs the text-reading action from a picture item to its outcome, first with a fake engine whose
 * answers and timing the tests control, then with the real Tesseract engine on text drawn here. A
 * run works on a thread pool and tells its progress through the shared notification hub, so the
 * tests wait on the recorded signals while the event loop turns, and look at the store, log and
 * pasteboard afterwards. A finished run makes three signals: the busy mark, its end, and then a
 * confirmation or an error.
 */
#include "../PickerFixture.h"
#include "TestEnvironment.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/OCRHelper.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "ui/AppNotifications.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

ClipboardItem pictureItem(const QImage& image)
{
    return ClipboardItem::makeImage(ImageHandle::fromImage(image));
}

// The fake engine answers with what the test set, so its pictures need no content. For the real
// engine a blank one is the case of a picture without text.
QImage blank(QSize size = {200, 80})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Ink and ground can be swapped to get a dark picture. The size of 900 by 160 keeps both sides
// under 1000, which the test of the enlarging depends on.
QImage renderedText(const QString& text, const QColor& ink = Qt::black, const QColor& ground = Qt::white)
{
    QImage image(900, 160, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels rather than points, so the letters are equally tall whatever the screen's resolution.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Everything the picker hears from one run, in order.
class Heard : public QObject {
public:
    // The hub is shared by all tests in the process. Naming this object as the context ends the
    // connections with it, so a later test's signals never reach a dead recorder.
    Heard()
    {
        AppNotifications& hub = AppNotifications::shared();
        // The item's id is dropped here, so events of two items can't be told apart in the list; a
        // test that needs the ids uses a signal spy.
        connect(&hub, &AppNotifications::processing, this,
                [this](const QUuid&, const QString& label) { events << QStringLiteral("processing:") + label; });
        connect(&hub, &AppNotifications::processingDone, this,
                [this](const QUuid&) { events << QStringLiteral("done"); });
        connect(&hub, &AppNotifications::actionConfirmed, this,
                [this](const QUuid&) { events << QStringLiteral("confirm"); });
        connect(&hub, &AppNotifications::actionError, this,
                [this](const QString& m) { events << QStringLiteral("error:") + m; });
    }
    QStringList events;
};

// Members are destroyed from last to first: the helper goes before the pool, and the pool, whose
// destructor waits for its workers, before the results and the engine they may still be using.
class OCRHelperTest : public ::testing::Test, public PickerStoreFixture {
protected:
    FakeTextRecognizer engine;
    ActionResults results{*store};
    // Its own workers, so that a test can wait until all the work is done.
    QThreadPool pool;
    OCRHelper ocr{engine, results, &pool};
    Heard heard;
};

const QString kReading = QStringLiteral("processing:Reading text\u2026");

} // namespace

TEST_F(OCRHelperTest, RecognisedTextBecomesANewItemAfterTheBusyMark)
{
    engine.setAnswer(RecognizedText::ofLines({QStringLiteral("The quick"), QStringLiteral("brown fox")}));
    const ClipboardItem source = pictureItem(blank());
    store->setItems({source});
    ocr.runExtractTextAction(source);
    // The engine isn't held, so the work may already be finished. The check relies on the end of a
    // run being handled only when the event loop turns, in the wait below.
    EXPECT_TRUE(ocr.isInFlight(source.id));
    // The confirmation comes last, so with three events heard the new item must already be in the
    // store.
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
    EXPECT_EQ(heard.events, (QStringList{kReading, QStringLiteral("done"), QStringLiteral("confirm")}));
    EXPECT_FALSE(ocr.isInFlight(source.id));
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().first().content, QStringLiteral("The quick\nbrown fox"));
    EXPECT_EQ(store->items().last().id, source.id) << "the source item is left as it was";
    EXPECT_TRUE(log().contains(QStringLiteral("OCR_START | engine=fake")));
    // Nine characters, a line break and nine more make 19: the joined text is counted, not the two
    // lines apart.
    EXPECT_TRUE(log().contains(QStringLiteral("OCR_DONE | chars=19 engine=fake ms=")));
}

TEST_F(OCRHelperTest, EachOutcomeIsToldWithItsMessageAndLogEvent)
{
    struct Case {
        const char* name;
        RecognizedText answer;
        QString error;
        QString logged;
    };
    const QList<Case> cases = {
        {"no text", RecognizedText::ofLines({}), QStringLiteral("No text found in image"), QStringLiteral("OCR_EMPTY | engine=fake")},
        {"engine failed", RecognizedText::failure(QStringLiteral("no trained data")),
         QStringLiteral("Couldn't read text \u2014 try again"),
         QStringLiteral("OCR_FAIL | engine=fake error=no trained data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives through both cases; without this the second would start from three
        // events and its wait would end at once.
        heard.events.clear();
        engine.setAnswer(c.answer);
        ocr.runExtractTextAction(pictureItem(blank()));
        QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
        EXPECT_EQ(heard.events, (QStringList{kReading, QStringLiteral("done"), QStringLiteral("error:") + c.error}));
        EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
    }
    // Checked once after both cases, which works because nothing in the loop puts an item into the
    // store, not even the source.
    EXPECT_TRUE(store->items().isEmpty()) << "a failure adds no item";
    EXPECT_EQ(pasteboard.writeCount(), 0) << "and leaves the clipboard alone";
}

TEST_F(OCRHelperTest, ItemWithoutPictureIsRefusedBeforeTheActionReturns)
{
    ocr.runExtractTextAction(ClipboardItem::makeText(QStringLiteral("just text")));
    // There is no wait before this: a refusal has to deliver all three signals within the call
    // itself, and the engine is never asked.
    EXPECT_EQ(heard.events, (QStringList{kReading, QStringLiteral("done"),
                                         QStringLiteral("error:Couldn't read this image")}));
    EXPECT_EQ(engine.calls(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("OCR_FAIL | reason=unreadable-image")));
}

TEST_F(OCRHelperTest, ASecondRequestWhileReadingIsIgnored)
{
    // Keeps the reading inside the engine until the release, so the second request is sure to
    // arrive while the first is still running.
    engine.hold();
    engine.setAnswer(RecognizedText::ofLines({QStringLiteral("once")}));
    const ClipboardItem source = pictureItem(blank());
    ocr.runExtractTextAction(source);
    // Waits for the worker to enter the engine; only from here on is the picture really being
    // read.
    QTRY_COMPARE_WITH_TIMEOUT(engine.waitingCalls(), 1, 30000);
    ocr.runExtractTextAction(source);
    // A busy mark is sent within the call, as the refusal of an item without picture shows, so a
    // second one would already be in the list.
    EXPECT_EQ(heard.events, QStringList{kReading}) << "no second busy mark";
    engine.release();
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
    EXPECT_EQ(engine.calls(), 1);
    // The source was never stored, so the one item is the text of the single reading.
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(OCRHelperTest, WatchdogTellsTheUserAndStopsTheEngine)
{
    ocr.setTimings({200});
    // With the engine held, nothing but the watchdog can end this run.
    engine.hold();
    engine.setAnswer(RecognizedText::ofLines({QStringLiteral("too late")}));
    ocr.runExtractTextAction(pictureItem(blank()));
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, 30000);
    EXPECT_EQ(heard.events, (QStringList{kReading, QStringLiteral("done"),
                                         QStringLiteral("error:Couldn't read text \u2014 try again")}));
    // The user is told without waiting for the engine, which notices the cancellation on its own
    // thread; that is why this needs a second wait.
    QTRY_COMPARE_WITH_TIMEOUT(engine.cancelledCalls(), 1, 30000);
    EXPECT_TRUE(log().contains(QStringLiteral("OCR_TIMEOUT | ms=")));
    // The engine's late answer, if any, is dropped.
    engine.release();
    // The order matters: first the workers end, so any late answer has been posted, then the event
    // loop passes what was posted. Only after both does an unchanged count prove that the answer
    // was dropped.
    pool.waitForDone();
    ASSERT_TRUE(waitPastPostedEvents());
    EXPECT_EQ(heard.events.size(), 3);
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(OCRHelperTest, TwoItemsAreReadAtOnceEachWithItsOwnMark)
{
    engine.setAnswer(RecognizedText::ofLines({QStringLiteral("x")}));
    QSignalSpy done(&AppNotifications::shared(), &AppNotifications::processingDone);
    const ClipboardItem a = pictureItem(blank());
    const ClipboardItem b = pictureItem(blank());
    ocr.runExtractTextAction(a);
    ocr.runExtractTextAction(b);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
    // The two readings may end in either order, so the ids are compared as a set. The same id sent
    // twice would leave one entry and fail.
    QSet<QUuid> ended{done[0][0].toUuid(), done[1][0].toUuid()};
    EXPECT_EQ(ended, (QSet<QUuid>{a.id, b.id}));
}

TEST(OCRHelperPreparation, PictureIsGreyDarkOnLightAndSmallOnesEnlarged)
{
    const QImage light = OCRHelper::prepareForReading(renderedText(QStringLiteral("A")));
    EXPECT_EQ(light.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(light.size(), QSize(1800, 320)) << "both sides under 1000: enlarged twice";
    // The text is centred, so a pixel this near the corner shows the ground and not a letter.
    EXPECT_GT(qGray(light.pixel(2, 2)), 200);

    const QImage dark = OCRHelper::prepareForReading(renderedText(QStringLiteral("A"), Qt::white, Qt::black));
    EXPECT_GT(qGray(dark.pixel(2, 2)), 200) << "a dark picture is turned to a light ground";

    const QImage big = OCRHelper::prepareForReading(blank({1920, 1080}));
    // Neither side is under 1000, so the picture keeps its size.
    EXPECT_EQ(big.size(), QSize(1920, 1080));
    EXPECT_TRUE(OCRHelper::prepareForReading(QImage()).isNull());
}

TEST(TesseractTextRecognizer, ReadsARenderedLine)
{
    TesseractTextRecognizer engine;
    std::atomic<bool> cancel{false};
    const QImage image = OCRHelper::prepareForReading(renderedText(QStringLiteral("The quick brown fox 12345")));
    const RecognizedText read = engine.recognize(image, cancel);
    ASSERT_EQ(read.status, RecognizedText::Status::lines) << read.error.toStdString();
    const QString text = read.lines.join(QLatin1Char('\n'));
    // Word by word, so that a slip in the spacing or in another word doesn't fail the test.
    for (const char* word : {"quick", "brown", "fox", "12345"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();

    const RecognizedText none = engine.recognize(OCRHelper::prepareForReading(blank()), cancel);
    // For the engine a picture without text is a successful reading with no lines. Turning that
    // into a message for the user is the helper's work.
    EXPECT_EQ(none.status, RecognizedText::Status::lines);
    EXPECT_TRUE(none.lines.isEmpty());

    // The flag is set before the call, so the engine has to look at it and not only at the end of
    // a reading.
    cancel = true;
    EXPECT_EQ(engine.recognize(image, cancel).status, RecognizedText::Status::cancelled);
}

// Threads of the engine's own spin while they wait for one another and
// make a busy machine slower still: a reading stays on its caller's thread.
TEST(TesseractTextRecognizer, ReadsOnTheCallingThreadAlone)
{
    const auto threadsOfThisProcess = [] {
        // Linux keeps one directory here for each thread of the process, so counting them counts
        // the threads.
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    TesseractTextRecognizer engine;
    std::atomic<bool> cancel{false};
    const QImage image = OCRHelper::prepareForReading(
        renderedText(QStringLiteral("Several words on a line, so that the engine has work to share out")));
    // Taken after the engine is made, so that only threads started by the reading itself can raise
    // the count.
    const qsizetype before = threadsOfThisProcess();
    const RecognizedText read = engine.recognize(image, cancel);
    ASSERT_EQ(read.status, RecognizedText::Status::lines) << read.error.toStdString();
    // The threads an engine starts stay, waiting for its next reading.
    EXPECT_LE(threadsOfThisProcess(), before);
}

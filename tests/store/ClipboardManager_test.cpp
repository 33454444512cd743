// The capture pipeline and the history insert, driven through the fake
// clipboard: what each kind of copy becomes, what is skipped, and how the
// history keeps one entry per text.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QByteArray pngBytes(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

PasteboardContents textCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

PasteboardContents imageCopy(const QByteArray& png)
{
    PasteboardContents c;
    c.types = {QStringLiteral("image/png")};
    c.image = png;
    c.imageType = QStringLiteral("image/png");
    return c;
}

class ClipboardManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        front.setFrontmost(FrontApp{42, QStringLiteral("Text Editor"), QStringLiteral("TextEditor"),
                                    QStringLiteral("texteditor"), 4242});
    }

    std::unique_ptr<ClipboardManager> makeStore()
    {
        ClipboardManager::Timings timings = test::quietStoreTimings();
        timings.saveDelayMs = 20;
        return std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), timings});
    }

    // One poll tick, then the main-queue turn in which its inserts land.
    void tick(ClipboardManager& store)
    {
        store.checkClipboard();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString log()
    {
        return quorvane::test::loggedText();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
};

TEST_F(ClipboardManagerTest, WhatIsOnTheClipboardAtStartIsNotCaptured)
{
    pasteboard.simulateCopy(textCopy(QStringLiteral("before start")));
    auto store = makeStore();
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ClipboardManagerTest, TextCopyBecomesOneItemWithItsFlavoursAndSource)
{
    auto store = makeStore();
    PasteboardContents c = textCopy(QStringLiteral("  hello world \n"));
    c.types << QStringLiteral("text/html") << QStringLiteral("text/rtf");
    c.html = QByteArray("<b>hello</b>");
    c.rtf = QByteArray("{\\rtf1 hello}");
    pasteboard.simulateCopy(c);
    tick(*store);

    ASSERT_EQ(store->items().size(), 1);
    const ClipboardItem& item = store->items().first();
    EXPECT_EQ(item.content, QStringLiteral("  hello world \n"));
    EXPECT_EQ(item.preview, QStringLiteral("hello world"));
    EXPECT_EQ(item.sourceApp, QStringLiteral("Text Editor"));
    EXPECT_EQ(item.htmlData, QByteArray("<b>hello</b>"));
    EXPECT_EQ(item.rtfData, QByteArray("{\\rtf1 hello}"));
    EXPECT_EQ(item.suggestUseCount, 0);
    EXPECT_FALSE(item.category);
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_CAPTURE | source=Text Editor type=text")));
}

TEST_F(ClipboardManagerTest, BlankTextRecordsNothing)
{
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("  \n\t ")));
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ClipboardManagerTest, SameTextTwiceCountsAReuseInsteadOfANewItem)
{
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("again")));
    tick(*store);
    const QDateTime firstStamp = store->items().first().timestamp;
    clock.advance(5000);
    pasteboard.simulateCopy(textCopy(QStringLiteral("again")));
    tick(*store);

    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().suggestUseCount, 1);
    EXPECT_EQ(store->items().first().timestamp, firstStamp);
    EXPECT_EQ(store->items().first().suggestFirstUseAt, firstStamp);
}

TEST_F(ClipboardManagerTest, RepeatedTextMovesToTopCarryingItsCounters)
{
    for (bool removeDuplicates : {true, false}) {
        StoreSettings s;
        s.removeDuplicates = removeDuplicates;
        s.save(defaults);
        QDir(m_dir.path() + QStringLiteral("/ClipboardHistory")).removeRecursively();
        auto store = makeStore();
        const QDateTime start = clock.now();
        for (const char* t : {"A", "B", "A"}) {
            pasteboard.simulateCopy(textCopy(QString::fromLatin1(t)));
            tick(*store);
            clock.advance(1000);
        }
        QStringList contents;
        for (const ClipboardItem& i : store->items())
            contents << i.content;
        EXPECT_EQ(contents, removeDuplicates ? QStringList({"A", "B"}) : QStringList({"A", "B", "A"}));
        const ClipboardItem& top = store->items().first();
        EXPECT_EQ(top.suggestUseCount, 1);
        EXPECT_EQ(top.suggestFirstUseAt, start);
        EXPECT_TRUE(top.suggestLastUseAt.has_value());
    }
}

TEST_F(ClipboardManagerTest, TextDifferingByAFinalStopSharesCountersButStaysApart)
{
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("see you soon")));
    tick(*store);
    pasteboard.simulateCopy(textCopy(QStringLiteral("see you soon.")));
    tick(*store);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().first().suggestUseCount, 1);
}

TEST_F(ClipboardManagerTest, HistoryIsCutToTheMaximum)
{
    StoreSettings s;
    s.maxRemember = 3;
    s.save(defaults);
    auto store = makeStore();
    for (int i = 0; i < 5; ++i) {
        pasteboard.simulateCopy(textCopy(QStringLiteral("item %1").arg(i)));
        tick(*store);
    }
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items().first().content, QStringLiteral("item 4"));
    EXPECT_EQ(store->items().last().content, QStringLiteral("item 2"));
}

TEST_F(ClipboardManagerTest, PrivacyMarkerSkipsUnlessTheUserTurnedMarkersOff)
{
    PasteboardContents secret = textCopy(QStringLiteral("hunter2"));
    secret.types << QStringLiteral("x-kde-passwordManagerHint");
    {
        auto store = makeStore();
        pasteboard.simulateCopy(secret);
        tick(*store);
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | reason=privacy_marker source=Text Editor")));
        EXPECT_FALSE(log().contains(QStringLiteral("hunter2")));
    }
    StoreSettings s;
    s.respectPrivacyMarkers = false;
    s.save(defaults);
    auto store = makeStore();
    pasteboard.simulateCopy(secret);
    tick(*store);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardManagerTest, CopiesFromExcludedApplicationsAreSkipped)
{
    StoreSettings s;
    s.customExcludedBundleIDs = {QStringLiteral("TextEditor")};
    s.save(defaults);
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("private note")));
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=TextEditor reason=custom_excluded")));

    front.setFrontmost(FrontApp{7, QStringLiteral("KeePassXC"), QStringLiteral("KeePassXC"), QStringLiteral("keepassxc"), 77});
    PasteboardContents marked = textCopy(QStringLiteral("pw"));
    marked.types << QStringLiteral("org.nspasteboard.ConcealedType");
    pasteboard.simulateCopy(marked);
    tick(*store);
    // The marker is checked before the application.
    EXPECT_TRUE(log().contains(QStringLiteral("reason=privacy_marker source=KeePassXC")));
    pasteboard.simulateCopy(textCopy(QStringLiteral("pw2")));
    tick(*store);
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=KeePassXC reason=preset_password_manager")));
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ClipboardManagerTest, CopyDuringAPauseIsNeverCaptured)
{
    auto store = makeStore();
    store->setCaptureSnoozedUntil(clock.now().addSecs(60));
    pasteboard.simulateCopy(textCopy(QStringLiteral("during pause")));
    tick(*store);
    store->setCaptureSnoozedUntil(std::nullopt);
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ClipboardManagerTest, FilesBecomeOneItemEachAndImageFilesBecomeImages)
{
    QTemporaryDir files;
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return QUrl::fromLocalFile(f.fileName());
    };
    const QUrl a = write(QStringLiteral("a.txt"), "aaa");
    const QUrl b = write(QStringLiteral("b.pdf"), "bbbb");
    const QUrl shot = write(QStringLiteral("Shot.PNG"), pngBytes(80, 60, Qt::red));
    const QUrl broken = write(QStringLiteral("broken.png"), "not a png");

    auto store = makeStore();
    PasteboardContents c;
    c.types = {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
    c.text = QStringLiteral("ignored when files are there");
    c.fileUrls = {a, shot, broken, b};
    pasteboard.simulateCopy(c);
    tick(*store);

    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items().at(0).fileURL, b);        // last of the list ends on top
    EXPECT_EQ(store->items().at(0).fileSize, 4);
    EXPECT_TRUE(store->items().at(1).isImage);
    EXPECT_FALSE(store->items().at(1).fileURL);
    EXPECT_EQ(store->items().at(1).preview, QStringLiteral("Image — 80 × 60"));
    EXPECT_EQ(store->items().at(2).fileURL, a);

    // The same file again right away is not recorded twice.
    c.fileUrls = {b};
    pasteboard.simulateCopy(c);
    tick(*store);
    EXPECT_EQ(store->items().size(), 3);
}

TEST_F(ClipboardManagerTest, DifferentImageOfTheSameSizeIsANewItem)
{
    auto store = makeStore();
    pasteboard.simulateCopy(imageCopy(pngBytes(64, 48, Qt::red)));
    tick(*store);
    pasteboard.simulateCopy(imageCopy(pngBytes(64, 48, Qt::red)));
    tick(*store);
    EXPECT_EQ(store->items().size(), 1);
    pasteboard.simulateCopy(imageCopy(pngBytes(64, 48, Qt::blue)));
    tick(*store);
    EXPECT_EQ(store->items().size(), 2);
}

TEST_F(ClipboardManagerTest, UndecodableImageFallsThroughToText)
{
    auto store = makeStore();
    PasteboardContents c = imageCopy(QByteArray("garbage"));
    c.types << QStringLiteral("text/plain");
    c.text = QStringLiteral("alt text");
    pasteboard.simulateCopy(c);
    tick(*store);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content, QStringLiteral("alt text"));
}

TEST_F(ClipboardManagerTest, WindowTitleIsAttachedToTheNewItem)
{
    front.setWindowTitle(42, QStringLiteral("notes.txt - Text Editor"));
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("with title")));
    tick(*store);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().sourceWindowTitle, QStringLiteral("notes.txt - Text Editor"));

    StoreSettings s;
    s.captureWindowTitle = false;
    store->setSettings(s);
    pasteboard.simulateCopy(textCopy(QStringLiteral("no title")));
    tick(*store);
    EXPECT_FALSE(store->items().first().sourceWindowTitle);
}

TEST_F(ClipboardManagerTest, HistorySurvivesARestart)
{
    {
        auto store = makeStore();
        pasteboard.simulateCopy(textCopy(QStringLiteral("first")));
        tick(*store);
        pasteboard.simulateCopy(imageCopy(pngBytes(32, 32, Qt::green)));
        tick(*store);
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(m_dir.path() + "/ClipboardHistory/history.json"); }));
        QTest::qWait(50);
    }
    auto store = makeStore();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_TRUE(store->items().at(0).isImage);
    EXPECT_EQ(store->items().at(0).imageSize, QSizeF(32, 32));
    EXPECT_EQ(store->items().at(1).content, QStringLiteral("first"));
    // The picture and its list thumbnail.
    EXPECT_EQ(QDir(m_dir.path() + "/ClipboardHistory/images").entryList(QDir::Files).size(), 2);
}

TEST_F(ClipboardManagerTest, HistoryStaysInMemoryWhenSavingIsOff)
{
    StoreSettings s;
    s.saveHistoryToDisk = false;
    s.save(defaults);
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("memory only")));
    tick(*store);
    QTest::qWait(80);
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/ClipboardHistory/history.json"));
}

} // namespace

// The capture pipeline and the history insert, driven through the fake
// clipboard: what each kind of copy becomes, what is skipped, and how the
// history keeps one entry per text.
#include "PictureBomb.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A picture of one colour, encoded as a program would put it on the clipboard. Equal arguments
// give the same pixels, which the tests on repeated pictures rely on.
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

// Only plain text is offered; a test adds further types and flavours to the result.
PasteboardContents textCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

// Newest first, as in the history. A picture has empty content, so it shows here as an empty
// string.
QStringList contentsOf(const ClipboardManager& store)
{
    QStringList out;
    for (const ClipboardItem& item : store.items())
        out.append(item.content.toString());
    return out;
}

// types and imageType name the format next to the bytes. The bytes need not be a real picture: one
// test passes garbage to see the decoding fail.
PasteboardContents imageCopy(const QByteArray& png)
{
    PasteboardContents c;
    c.types = {QStringLiteral("image/png")};
    c.image = png;
    c.imageType = QStringLiteral("image/png");
    return c;
}

// Gives each test its own folder, clipboard, front application, defaults and clock. A store holds
// pointers to these members, so it has to be gone before the fixture is; the tests keep their
// stores as locals. Settings a test saves to defaults count for stores made afterwards, while a
// running store takes them through setSettings().
class ClipboardManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logger is shared by the whole process; pointing it at this test's folder keeps the
        // lines of earlier tests out of log().
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        front.setFrontmost(FrontApp{42, QStringLiteral("Text Editor"), QStringLiteral("TextEditor"),
                                    QStringLiteral("texteditor"), 4242});
    }

    std::unique_ptr<ClipboardManager> makeStore()
    {
        // Stores made in one test share folder and defaults, so a second one starts from what the
        // first one saved. The save delay is cut to 20 ms so that tests on the saved file need not
        // wait long; the other timings stay as quietStoreTimings() gives them.
        ClipboardManager::Timings timings = test::quietStoreTimings();
        timings.saveDelayMs = 20;
        return std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), timings});
    }

    // One poll tick, then the main-queue turn in which its inserts land
    // (after a picture's decoding on a worker).
    void tick(ClipboardManager& store)
    {
        store.checkClipboard();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // An ASSERT in a helper returns from the helper only: if the wait runs out, the failure is
        // noted and the test goes on after tick().
        ASSERT_TRUE(test::waitUntil([&] { return !store.hasCapturesInProgress(); }));
    }

    QString log()
    {
        return quorvane::test::loggedText();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    // Stands still until a test moves it with advance(), so time stamps can be compared exactly.
    ManualClock clock;
};

TEST_F(ClipboardManagerTest, WhatIsOnTheClipboardAtStartIsNotCaptured)
{
    // Copied before the store exists, so the store has to take the change count it finds at its
    // start as already seen.
    pasteboard.simulateCopy(textCopy(QStringLiteral("before start")));
    auto store = makeStore();
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
}

// Every write of our own records its change count: the poll never takes
// it in as a copy, and the next copy of another program is still taken.
TEST_F(ClipboardManagerTest, OwnWritesAreNeverCapturedAndTheNextCopyStillIs)
{
    // Pasted items whose text the history does not hold on top: were the
    // write taken in, a new item would show.
    const ClipboardItem earlier = ClipboardItem::makeText(QStringLiteral("earlier"));
    const ClipboardItem one = ClipboardItem::makeText(QStringLiteral("one"));
    const ClipboardItem two = ClipboardItem::makeText(QStringLiteral("two"));
    const struct {
        const char* writer;
        std::function<void(ClipboardManager&)> write;
        QStringList historyAfter; // newest first
    } cases[] = {
        {"writeOwn",
         [](ClipboardManager& s) {
             PasteboardPayload payload;
             payload.set(QStringLiteral("text/plain;charset=utf-8"), "our rewrite");
             s.writeOwn(payload);
         },
         {QStringLiteral("earlier")}},
        {"paste", [&](ClipboardManager& s) { s.paste(one); }, {QStringLiteral("earlier")}},
        {"several items, as the picker pastes them",
         [&](ClipboardManager& s) {
             // payloadToPasteMultiple() only builds the payload; the write comes from writeOwn()
             // below, and that is where the change count is recorded.
             const std::optional<PasteboardPayload> payload = s.payloadToPasteMultiple({one, two});
             ASSERT_TRUE(payload);
             s.writeOwn(*payload);
         },
         {QStringLiteral("earlier")}},
        {"insertToolResult",
         [](ClipboardManager& s) { s.insertToolResult(ClipboardItem::makeText(QStringLiteral("tool result"))); },
         {QStringLiteral("tool result"), QStringLiteral("earlier")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        auto store = makeStore();
        // Sets a known history in place of whatever a store of an earlier round left in the shared
        // folder.
        store->setItems({earlier});
        c.write(*store);
        // The two counts agree right after the write, so the tick below sees no change to take in.
        EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
        tick(*store);
        EXPECT_EQ(contentsOf(*store), c.historyAfter);

        // The other half of the rule: a store that skipped one change too many would lose this
        // copy.
        pasteboard.simulateCopy(textCopy(QStringLiteral("copied elsewhere")));
        tick(*store);
        ASSERT_FALSE(store->items().isEmpty());
        EXPECT_EQ(store->items().first().content, QStringLiteral("copied elsewhere"));
    }
}

// An item whose file went would paste nothing, and its empty text would
// take the clipboard from what it held: it is not written, and the user
// is told, as for a board item. What still has something to give pastes.
TEST_F(ClipboardManagerTest, AnItemWhoseFileIsGoneIsNotPastedAndTheUserIsTold)
{
    QTemporaryDir files;
    const QString picturePath = files.filePath(QStringLiteral("kept.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(picturePath));
    const QString documentPath = files.filePath(QStringLiteral("notes.txt"));
    QFile document(documentPath);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();

    // The handle refers to the file, so removing the file takes the picture from storedPicture and
    // labelledPicture alike.
    ClipboardItem storedPicture = ClipboardItem::makeImage(ImageHandle::fromFile(picturePath));
    ClipboardItem labelledPicture = storedPicture;
    labelledPicture.setCustomLabel(QStringLiteral("Whiteboard"));
    ClipboardItem noPicture = storedPicture;
    // Only the handle is emptied; the preview with its 40 by 30 stays and gives the notice its
    // text.
    noPicture.image = ImageHandle();
    ClipboardItem pictureWithText = noPicture;
    // Text is enough to paste: this item has no picture either, yet it goes through.
    pictureWithText.content = QStringLiteral("alt text");
    ClipboardItem file;
    file.isFile = true;
    file.setFileURL(QUrl::fromLocalFile(documentPath));
    file.content = documentPath;
    file.preview = QStringLiteral("notes.txt");

    const struct {
        const char* name;
        const ClipboardItem& item;
        bool goneFirst; // its file is removed before the paste
        const char* notice; // none: pasted
    } cases[] = {
        {"a picture in place", storedPicture, false, nullptr},
        {"a picture whose file went", storedPicture, true, "Couldn't paste \u201CImage \u2014 40 \u00D7 30\u201D \u2014 its file is missing"},
        {"a labelled picture whose file went", labelledPicture, true, "Couldn't paste \u201CWhiteboard\u201D \u2014 its file is missing"},
        {"a picture without its picture", noPicture, false, "Couldn't paste \u201CImage \u2014 40 \u00D7 30\u201D \u2014 its file is missing"},
        {"a picture that has its text to give", pictureWithText, true, nullptr},
        {"a file in place", file, false, nullptr},
        {"a file that went", file, true, "Couldn't paste \u201Cnotes.txt\u201D \u2014 its file is missing"},
    };
    auto store = makeStore();
    QSignalSpy told(store.get(), &ClipboardManager::pasteRefused);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A round may have removed both files, so they are put back before each one.
        ASSERT_TRUE(picture.save(picturePath));
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.close();
        if (c.goneFirst) {
            QFile::remove(picturePath);
            QFile::remove(documentPath);
        }
        told.clear();
        // Gives the clipboard a known text, so that a refused paste can be seen to leave it alone.
        // The write count is taken after this, so it covers the paste only.
        pasteboard.simulateCopy(textCopy(QStringLiteral("what the user copied")));
        const int writes = pasteboard.writeCount();
        const bool pasted = store->paste(c.item);
        EXPECT_EQ(pasted, c.notice == nullptr);
        if (c.notice) {
            EXPECT_EQ(pasteboard.writeCount(), writes) << "the clipboard is left as it was";
            EXPECT_EQ(pasteboard.contents().text, QStringLiteral("what the user copied"));
            ASSERT_EQ(told.size(), 1);
            // The quoted name is the custom label if there is one, else the preview.
            EXPECT_EQ(told.first().first().toString(), QString::fromUtf8(c.notice));
        } else {
            EXPECT_EQ(pasteboard.writeCount(), writes + 1);
            EXPECT_TRUE(told.isEmpty());
        }
    }
    const QString logged = log();
    EXPECT_TRUE(logged.contains(QStringLiteral("PASTE_SKIPPED")) && logged.contains(QStringLiteral("reason=file-missing")))
        << logged.toStdString();

    // Of several, those that went are left out and told of; none left, no
    // paste at all.
    QFile::remove(picturePath);
    const ClipboardItem words = ClipboardItem::makeText(QStringLiteral("words"));
    told.clear();
    const int writes = pasteboard.writeCount();
    // storedPicture lost its file just above, so words alone is left and one notice is sent.
    const std::optional<PasteboardPayload> left = store->payloadToPasteMultiple({storedPicture, words});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->plainText, QStringLiteral("words"));
    ASSERT_EQ(told.size(), 1);
    told.clear();
    // With nothing left there is no payload, and the two items share one notice that counts them.
    EXPECT_FALSE(store->payloadToPasteMultiple({storedPicture, noPicture}));
    EXPECT_EQ(pasteboard.writeCount(), writes) << "a payload is handed back, never written";
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().first().toString(), QStringLiteral("Couldn't paste 2 items \u2014 their files are missing"));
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
    // content keeps the white space as copied, so that a paste can give it back; only the preview
    // is trimmed.
    EXPECT_EQ(item.content, QStringLiteral("  hello world \n"));
    EXPECT_EQ(item.preview, QStringLiteral("hello world"));
    EXPECT_EQ(item.sourceApp, QStringLiteral("Text Editor"));
    EXPECT_EQ(item.htmlData(), QByteArray("<b>hello</b>"));
    EXPECT_EQ(item.rtfData(), QByteArray("{\\rtf1 hello}"));
    EXPECT_EQ(item.suggestUseCount, 0);
    EXPECT_FALSE(item.category);
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_CAPTURE | source=Text Editor type=text")));
}

TEST_F(ClipboardManagerTest, ACopyOfferedOnlyAsRtfKeepsItsTextInTheDocumentsCodePage)
{
    auto store = makeStore();
    PasteboardContents c;
    c.types = {QStringLiteral("text/rtf")};
    // The bytes cf f0 e8 e2 e5 f2 spell a Russian word in code page 1251, which the document
    // names; read as Latin-1 they would give quite other letters. No plain text is offered, so the
    // item's text has to come out of the RTF.
    c.rtf = QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}");
    pasteboard.simulateCopy(c);
    tick(*store);

    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content, QStringLiteral("Привет"));
    EXPECT_EQ(store->items().first().rtfData(), c.rtf);
}

TEST_F(ClipboardManagerTest, BlankTextRecordsNothing)
{
    auto store = makeStore();
    // Type and text are offered, but nothing is left after trimming, so no item is made.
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
    // Time moves on between the copies, so a new time stamp would show: the repeat leaves the
    // item's time alone and raises its use count, with the first copy as the first use.
    clock.advance(5000);
    pasteboard.simulateCopy(textCopy(QStringLiteral("again")));
    tick(*store);

    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().suggestUseCount, 1);
    EXPECT_EQ(store->items().first().timestamp, firstStamp);
    EXPECT_EQ(store->items().first().suggestFirstUseAt(), firstStamp);
}

TEST_F(ClipboardManagerTest, RepeatedTextMovesToTopCarryingItsCounters)
{
    for (bool removeDuplicates : {true, false}) {
        StoreSettings s;
        s.removeDuplicates = removeDuplicates;
        s.save(defaults);
        // Both rounds use one folder; without this the second store could start with the texts the
        // first one saved. It has to happen before makeStore(), as a store loads its history at
        // the start.
        QDir(m_dir.path() + QStringLiteral("/ClipboardHistory")).removeRecursively();
        auto store = makeStore();
        const QDateTime start = clock.now();
        for (const char* t : {"A", "B", "A"}) {
            pasteboard.simulateCopy(textCopy(QString::fromLatin1(t)));
            tick(*store);
            // A second between copies tells the first use from the later ones.
            clock.advance(1000);
        }
        QStringList contents;
        for (const ClipboardItem& i : store->items())
            contents << i.content.toString();
        // The second A lands on top either way and carries the counters on. With removeDuplicates
        // the older A goes, without it the older A stays below B.
        EXPECT_EQ(contents, removeDuplicates ? QStringList({"A", "B"}) : QStringList({"A", "B", "A"}));
        const ClipboardItem& top = store->items().first();
        EXPECT_EQ(top.suggestUseCount, 1);
        EXPECT_EQ(top.suggestFirstUseAt(), start);
        EXPECT_TRUE(top.suggestLastUseAt().has_value());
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
    // The final stop is left out of account for the counters only: the new item counts as a reuse,
    // and the text without the stop stays in the history.
    EXPECT_EQ(store->items().first().suggestUseCount, 1);
}

TEST_F(ClipboardManagerTest, HistoryIsCutToTheMaximum)
{
    StoreSettings s;
    s.maxRemember = 3;
    s.save(defaults);
    auto store = makeStore();
    // item 0 to item 4 are copied in turn and the oldest drop out, so 4, 3 and 2 are left.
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
    // Password managers add this type to mark a copy as secret; the text next to it is ordinary.
    secret.types << QStringLiteral("x-kde-passwordManagerHint");
    {
        auto store = makeStore();
        pasteboard.simulateCopy(secret);
        tick(*store);
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | reason=privacy_marker source=Text Editor")));
        // The log names the reason and the application, while the text must not reach it.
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
    // The entry matches the application's id TextEditor, not its shown name Text Editor, and the
    // log line gives the id as well.
    s.customExcludedBundleIDs = {QStringLiteral("TextEditor")};
    s.save(defaults);
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("private note")));
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=TextEditor reason=custom_excluded")));

    // The marked copy could be skipped for two reasons, so the logged one shows the order of the
    // rules. The unmarked copy after it can only fall to the application rule.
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
    // The tick during the pause uses the change up without keeping it; were it left pending, the
    // tick after the pause would bring the copy in.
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
        // f closes and writes out its data when it goes out of scope here, so the file is complete
        // before the store looks at it.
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
    // Four files give three items. They go in one after the other, so the list ends up reversed: b
    // on top, then the picture, then a. broken has a picture's name but cannot be decoded and
    // yields nothing, and the text is passed over.
    c.fileUrls = {a, shot, broken, b};
    pasteboard.simulateCopy(c);
    tick(*store);

    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items().at(0).fileURL(), b);        // last of the list ends on top
    EXPECT_EQ(store->items().at(0).fileSize(), 4);
    EXPECT_TRUE(store->items().at(1).isImage);
    // A picture file is kept as the picture itself, without a link to the file.
    EXPECT_FALSE(store->items().at(1).fileURL());
    EXPECT_EQ(store->items().at(1).preview, QStringLiteral("Image — 80 × 60"));
    EXPECT_EQ(store->items().at(2).fileURL(), a);

    // The same file again right away is not recorded twice.
    c.fileUrls = {b};
    // b is the item on top at this point, so its copy is a repeat.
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
    // Size and format are the same as before, only the pixels differ, so a repeat cannot be judged
    // by size.
    pasteboard.simulateCopy(imageCopy(pngBytes(64, 48, Qt::blue)));
    tick(*store);
    EXPECT_EQ(store->items().size(), 2);
}

TEST_F(ClipboardManagerTest, UndecodableImageFallsThroughToText)
{
    auto store = makeStore();
    // The picture is tried first; when its bytes do not decode, the copy is not given up but taken
    // as text.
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
    // Looked up by window id: 42 is the window SetUp() puts in front, so its title goes with the
    // copy.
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
        // Saved in one go or in two, depending on how the copies and the
        // save's delay fell: the file holds both in the end.
        ASSERT_TRUE(test::waitUntil([&] {
            // Looked at again until both items are there; a file that is missing or does not parse
            // counts as not yet saved.
            QFile saved(m_dir.path() + "/ClipboardHistory/history.json");
            return saved.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(saved.readAll()).array().size() == 2;
        }));
    }
    // The first store ended with its scope, so these items can only come from the disk.
    auto store = makeStore();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_TRUE(store->items().at(0).isImage);
    EXPECT_EQ(store->items().at(0).imageSize(), QSizeF(32, 32));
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
    // The save delay of these stores is 20 ms, so four times that is waited.
    ASSERT_TRUE(test::waitPastTimers(80)); // past any save it might have scheduled
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/ClipboardHistory/history.json"));
}

// --- Never stall, never lose: large and hostile copies -----------------

TEST_F(ClipboardManagerTest, AChangeIsCapturedAsSoonAsTheClipboardReportsIt)
{
    // The poll is an hour away here: only the clipboard's own report can
    // bring the copy in.
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("right away")));
    ASSERT_TRUE(test::waitUntil([&] { return !store->items().isEmpty(); }));
    EXPECT_EQ(store->items().first().content, QStringLiteral("right away"));
}

// The poll only wakes an idle program where the clipboard may miss a
// change; where it reports every one, there is none.
TEST_F(ClipboardManagerTest, ThePollRunsOnlyWhereTheClipboardMayMissAChange)
{
    pasteboard.setReportsEveryChange(true);
    EXPECT_FALSE(makeStore()->isPolling());

    pasteboard.setReportsEveryChange(false);
    ClipboardManager::Timings timings = test::quietStoreTimings();
    timings.pollMs = 10;
    // Built by hand, because makeStore() keeps the quiet poll interval, and this store has to poll
    // every 10 ms.
    ClipboardManager store(ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), timings});
    EXPECT_TRUE(store.isPolling());
    // The clipboard changes without telling, so only the poll can notice.
    pasteboard.simulateUnreportedCopy(textCopy(QStringLiteral("found by the poll")));
    ASSERT_TRUE(test::waitUntil([&] { return !store.items().isEmpty(); }));
    EXPECT_EQ(store.items().first().content, QStringLiteral("found by the poll"));
}

TEST_F(ClipboardManagerTest, ACopyOfManyFilesTakesTheFilesThereUpToTheLimitInOneGo)
{
    QTemporaryDir files;
    QList<QUrl> urls;
    for (int i = 0; i < 40; ++i) {
        QFile f(files.filePath(QStringLiteral("file%1.txt").arg(i)));
        // Opening for writing creates an empty file, which is enough for the store to count it as
        // there.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        urls.append(QUrl::fromLocalFile(f.fileName()));
    }
    // Names that no file has are no files to keep.
    urls.insert(3, QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.txt"))));

    auto store = makeStore(); // keeps 50 items: one copy adds at most 25
    ASSERT_EQ(store->filesPerCopyLimit(), 25);
    pasteboard.simulateCopy(textCopy(QStringLiteral("earlier")));
    tick(*store);
    QSignalSpy changes(store.get(), &ClipboardManager::itemsChanged);
    PasteboardContents c;
    c.types = {QStringLiteral("text/uri-list")};
    c.fileUrls = urls;
    pasteboard.simulateCopy(c);
    tick(*store);

    // The missing file at index 3 takes up no place: indexes 0 to 2 and 4 to 25 make 25 files, so
    // the last one kept is at index 25, and 40 minus 25 leaves 15 out. With earlier below them the
    // history holds 26.
    ASSERT_EQ(store->items().size(), 26);
    EXPECT_EQ(store->items().first().fileURL(), urls.at(25)); // the 25th file there, last of the list kept
    EXPECT_EQ(store->items().at(24).fileURL(), urls.at(0));
    EXPECT_EQ(store->items().last().content, QStringLiteral("earlier"));
    // All 25 files go in with one change, not one each, so a listener is called once.
    EXPECT_EQ(changes.count(), 1);
    const QString logged = log();
    // One line for earlier and one for the whole batch.
    EXPECT_EQ(logged.count(QStringLiteral("CLIPBOARD_CAPTURE")), 2) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("CLIPBOARD_CAPTURE | count=25 source=Text Editor type=file")));
    EXPECT_TRUE(logged.contains(QStringLiteral("CAPTURE_FILES_LIMITED | kept=25 leftOut=15")));

    // Only missing files: nothing at all.
    c.fileUrls = {QUrl::fromLocalFile(files.filePath(QStringLiteral("never.txt")))};
    pasteboard.simulateCopy(c);
    tick(*store);
    EXPECT_EQ(store->items().size(), 26);
}

TEST_F(ClipboardManagerTest, TheFileLimitStaysWellUnderTheHistorysMaximum)
{
    const struct {
        int maxRemember;
        // Half the maximum, but at least 1 and at most 100: 1 halves to 0 and is raised to 1, 5000
        // halves to 2500 and is cut to 100. With a maximum of 50, one copy of many files leaves
        // room for 25 older items.
        int limit;
    } cases[] = {{1, 1}, {2, 1}, {10, 5}, {50, 25}, {5000, 100}};
    for (const auto& c : cases) {
        StoreSettings s;
        s.maxRemember = c.maxRemember;
        s.save(defaults);
        EXPECT_EQ(makeStore()->filesPerCopyLimit(), c.limit) << c.maxRemember;
    }
}

TEST_F(ClipboardManagerTest, APictureClaimingTooManyPixelsIsRefusedAndTheTextIsKept)
{
    auto store = makeStore();
    // The picture claims 10001 times 10000, or 100,010,000 pixels, so it is turned down like one
    // that does not decode and the text takes its place.
    PasteboardContents c = imageCopy(test::pngBomb(10001, 10000));
    c.types << QStringLiteral("text/plain");
    c.text = QStringLiteral("alt text of a huge picture");
    pasteboard.simulateCopy(c);
    tick(*store);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content, QStringLiteral("alt text of a huge picture"));

    // Copied as a file, it yields nothing.
    QTemporaryDir files;
    QFile f(files.filePath(QStringLiteral("bomb.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::pngBomb(10001, 10000));
    f.close();
    // As a file the same bytes have no text beside them to fall back on, so the history stays at
    // one item.
    PasteboardContents file;
    file.types = {QStringLiteral("text/uri-list")};
    file.fileUrls = {QUrl::fromLocalFile(f.fileName())};
    pasteboard.simulateCopy(file);
    tick(*store);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardManagerTest, CopiesReachTheHistoryInTheOrderTheyWereMade)
{
    // A large picture is still being decoded when a text is copied: the
    // text must not overtake it.
    auto store = makeStore();
    // Large enough that the decoding is likely still under way when the text arrives.
    // checkClipboard() is called directly, since tick() would wait for the picture first.
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    pasteboard.simulateCopy(imageCopy(png));
    store->checkClipboard();
    pasteboard.simulateCopy(textCopy(QStringLiteral("copied after the picture")));
    store->checkClipboard();
    ASSERT_TRUE(test::waitUntil([&] { return !store->hasCapturesInProgress(); }));
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().at(0).content, QStringLiteral("copied after the picture"));
    EXPECT_TRUE(store->items().at(1).isImage);
}

// A long text is judged on a worker thread; what happens meanwhile keeps
// to the order and the rules it would have had: a later copy lands above
// it, our own write and copies made during a pause or in an excluded
// program stay out, and the same text again is a reuse of it.
TEST_F(ClipboardManagerTest, WhileALongCopyIsJudgedLaterChangesKeepTheirOrderAndRules)
{
    // 40000 lines of 76 characters, about three million in all, so that the judging takes long
    // enough for something to happen meanwhile.
    const QString longText =
        QStringLiteral("Report line with https://example.com/page and 2025-03-14, call +1 555 0100.\n").repeated(40000);
    const QString kLong = QStringLiteral("LONG");
    // Unlike tick(), this starts a capture and does not wait for it, which is what leaves the long
    // text in progress.
    const auto copy = [&](ClipboardManager& s, const PasteboardContents& c) {
        pasteboard.simulateCopy(c);
        s.checkClipboard();
    };
    PasteboardContents rtfOnly;
    rtfOnly.types = {QStringLiteral("text/rtf")};
    rtfOnly.rtf = QByteArray("{\\rtf1\\ansi copied as RTF}");
    // Kept by value, so that the case of the excluded program can put the editor back in front.
    const FrontApp editor = *front.frontmost();
    const FrontApp vault{7, QStringLiteral("KeePassXC"), QStringLiteral("KeePassXC"), QStringLiteral("keepassxc"), 77};
    const struct {
        const char* what;
        std::function<void(ClipboardManager&)> meanwhile;
        QStringList historyAfter; // newest first
    } cases[] = {
        {"a short copy", [&](ClipboardManager& s) { copy(s, textCopy(QStringLiteral("short"))); },
         {QStringLiteral("short"), kLong}},
        {"a copy offered only as RTF", [&](ClipboardManager& s) { copy(s, rtfOnly); },
         {QStringLiteral("copied as RTF"), kLong}},
        {"a picture", [&](ClipboardManager& s) { copy(s, imageCopy(pngBytes(40, 30, Qt::red))); }, {QString(), kLong}},
        {"our own write",
         [](ClipboardManager& s) {
             PasteboardPayload payload;
             payload.set(QStringLiteral("text/plain;charset=utf-8"), "pasted by us");
             s.writeOwn(payload);
             s.checkClipboard();
         },
         {kLong}},
        {"a copy during a pause",
         [&](ClipboardManager& s) {
             // The pause is lifted before the waiting captures land, so the copy has to be ruled
             // out when it is seen, not when its turn comes.
             s.setCaptureSnoozedUntil(clock.now().addSecs(60));
             copy(s, textCopy(QStringLiteral("during the pause")));
             s.setCaptureSnoozedUntil(std::nullopt);
         },
         {kLong}},
        {"a copy in an excluded program",
         [&](ClipboardManager& s) {
             // The same holds for the application: the editor is in front again by the time the
             // long text lands, so the program has to be judged at the check.
             front.setFrontmost(vault);
             copy(s, textCopy(QStringLiteral("a password")));
             front.setFrontmost(editor);
         },
         {kLong}},
        {"the same text again", [&](ClipboardManager& s) { copy(s, textCopy(longText)); }, {kLong}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = makeStore();
        copy(*store, textCopy(longText));
        // Makes sure the long text is still at work; otherwise the case would prove nothing about
        // the order.
        ASSERT_TRUE(store->hasCapturesInProgress());
        c.meanwhile(*store);
        ASSERT_TRUE(test::waitUntil([&] { return !store->hasCapturesInProgress(); }));
        QStringList history = contentsOf(*store);
        // Shortens the long text to LONG to keep the comparison and its failure output readable.
        // The text has many lines, so the dot has to match line ends too, or only the first line
        // would be replaced.
        history.replaceInStrings(QRegularExpression(QStringLiteral("^Report line.*"),
                                                    QRegularExpression::DotMatchesEverythingOption),
                                 kLong);
        EXPECT_EQ(history, c.historyAfter);
    }
}

TEST_F(ClipboardManagerTest, AStoreEndedWhileAPictureDecodesIsLeftAlone)
{
    auto store = makeStore();
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    pasteboard.simulateCopy(imageCopy(png));
    store->checkClipboard();
    ASSERT_TRUE(store->hasCapturesInProgress());
    // The store goes while its picture is still in progress. Waiting for the pool and then running
    // the event loop gives a late result its chance to arrive, and it must not reach the destroyed
    // store.
    store.reset();
    // The decode finishes on its own; its result goes nowhere.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST_F(ClipboardManagerTest, TheSamePictureAgainIsARepeatWhateverItsEncoding)
{
    auto store = makeStore();
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    PasteboardContents asBmp = imageCopy(bmp);
    // Other bytes than the PNG, same pixels, so the comparison has to be made on the decoded
    // picture.
    asBmp.imageType = QStringLiteral("image/bmp");
    pasteboard.simulateCopy(imageCopy(pngBytes(64, 48, Qt::red)));
    tick(*store);
    pasteboard.simulateCopy(asBmp);
    tick(*store);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardManagerTest, CanonicallyEquivalentTextsAreOneText)
{
    const QString composed = QStringLiteral("caf\u00e9 cr\u00e8me");
    const QString decomposed = QStringLiteral("cafe\u0301 cre\u0300me");
    // QString compares code units, and an accented letter is one unit in the first text but a
    // letter plus a combining mark in the second. Without this difference the rest would show
    // nothing.
    ASSERT_NE(composed, decomposed);
    {
        // Copied again right away: a reuse of the item on top.
        auto store = makeStore();
        pasteboard.simulateCopy(textCopy(composed));
        tick(*store);
        pasteboard.simulateCopy(textCopy(decomposed));
        tick(*store);
        ASSERT_EQ(store->items().size(), 1);
        EXPECT_EQ(store->items().first().suggestUseCount, 1);
        EXPECT_EQ(store->items().first().content, composed);
    }
    // The next store must not find the items of the first block.
    QDir(m_dir.path() + QStringLiteral("/ClipboardHistory")).removeRecursively();
    {
        // Copied again later: the earlier copy goes, the new one keeps the
        // text as it was copied.
        auto store = makeStore();
        // composed goes when decomposed arrives, although between lies on top of it, and the new
        // item counts as its reuse.
        for (const QString& text : {composed, QStringLiteral("between"), decomposed}) {
            pasteboard.simulateCopy(textCopy(text));
            tick(*store);
        }
        ASSERT_EQ(store->items().size(), 2);
        EXPECT_EQ(store->items().first().content, decomposed);
        EXPECT_EQ(store->items().first().suggestUseCount, 1);
        EXPECT_EQ(store->items().last().content, QStringLiteral("between"));
    }
}

TEST_F(ClipboardManagerTest, RepeatsAreFoundAfterEveryKindOfChangeToTheList)
{
    auto store = makeStore();
    for (const char* text : {"alpha", "beta", "gamma"}) {
        pasteboard.simulateCopy(textCopy(QString::fromLatin1(text)));
        tick(*store);
    }
    // An edited text is found by its new text, not by its old one.
    const QUuid beta = store->items().at(1).id;
    // From gamma, beta, alpha the list becomes gamma, delta, alpha. The copy of beta is then a new
    // text with no uses, while the copy of delta finds the edited item, moves it to the top and
    // counts a use.
    store->updateItemContent(beta, QStringLiteral("delta"));
    pasteboard.simulateCopy(textCopy(QStringLiteral("beta")));
    tick(*store);
    EXPECT_EQ(contentsOf(*store), QStringList({"beta", "gamma", "delta", "alpha"}));
    EXPECT_EQ(store->items().first().suggestUseCount, 0);
    pasteboard.simulateCopy(textCopy(QStringLiteral("delta")));
    tick(*store);
    EXPECT_EQ(contentsOf(*store), QStringList({"delta", "beta", "gamma", "alpha"}));
    EXPECT_EQ(store->items().first().suggestUseCount, 1);

    // A removed item is gone from the search too; an item put back by an
    // undo is found again.
    const ClipboardItem gamma = store->items().at(2);
    store->remove(gamma);
    QCoreApplication::processEvents();
    pasteboard.simulateCopy(textCopy(QStringLiteral("gamma")));
    tick(*store);
    EXPECT_EQ(store->items().first().suggestUseCount, 0);
    // All four items go and come back. After the undo alpha, last of the four, has to be found
    // again and moves up with its use counted.
    EXPECT_EQ(store->clearAllFromPicker(), 4);
    store->undoLastClear();
    pasteboard.simulateCopy(textCopy(QStringLiteral("alpha")));
    tick(*store);
    EXPECT_EQ(contentsOf(*store), QStringList({"alpha", "gamma", "delta", "beta"}));
    EXPECT_EQ(store->items().first().suggestUseCount, 1);

    // Items cut off by the maximum are no longer found.
    StoreSettings s = store->settings();
    s.maxRemember = 2;
    store->setSettings(s);
    // With room for two, epsilon pushes out all but alpha. beta then counts as new, although it
    // was copied before.
    pasteboard.simulateCopy(textCopy(QStringLiteral("epsilon")));
    tick(*store);
    EXPECT_EQ(contentsOf(*store), QStringList({"epsilon", "alpha"}));
    pasteboard.simulateCopy(textCopy(QStringLiteral("beta")));
    tick(*store);
    EXPECT_EQ(store->items().first().suggestUseCount, 0);
}

TEST_F(ClipboardManagerTest, TheSourceIsTheOwnersApplicationElseTheOneActiveWhenTheCopyWasMade)
{
    const FrontApp vault{900, QStringLiteral("Vault"), QStringLiteral("Vault"), QStringLiteral("vault"), 9};
    const FrontApp terminal{500, QStringLiteral("Terminal"), QStringLiteral("Terminal"), QStringLiteral("term"), 5};
    const FrontApp browser{600, QStringLiteral("Browser"), QStringLiteral("Browser"), QStringLiteral("browser"), 6};
    // Only the vault's window is registered to an application. The other owner id has none, so
    // time decides: 250 lies after the terminal came to the front at 100 and before the browser at
    // 300, so the terminal made the copy; at 350 it is the browser.
    front.setOwnerApplication(0x4400001, vault);
    front.recordForeignActivation(100, terminal);
    front.recordForeignActivation(300, browser);
    front.setFrontmost(browser); // by the time the change is looked at
    auto store = makeStore();

    const auto copyFrom = [&](quint64 owner, quint64 time, const QString& text) {
        PasteboardContents c = textCopy(text);
        // The origin is the owner window, its process, left out here, and the time of the copy.
        c.origin = PasteboardOrigin{owner, std::nullopt, time};
        pasteboard.simulateCopy(c);
        tick(*store);
    };
    copyFrom(0x4400001, 250, QStringLiteral("from the vault's own window"));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Vault"));
    // A tool without a window, run from the terminal before the browser
    // came to the front.
    copyFrom(0x5500001, 250, QStringLiteral("from a tool in the terminal"));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Terminal"));
    copyFrom(0x5500001, 350, QStringLiteral("from a tool after the switch"));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Browser"));

    // The owner's application is the one the exclusions judge.
    StoreSettings s = store->settings();
    s.customExcludedBundleIDs = {QStringLiteral("Vault")};
    store->setSettings(s);
    // The browser is in front, so judging by it would have let this copy in.
    copyFrom(0x4400001, 400, QStringLiteral("a secret"));
    EXPECT_NE(store->items().first().content, QStringLiteral("a secret"));
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=Vault reason=custom_excluded")));
}

TEST_F(ClipboardManagerTest, AnExcludedProgramsCopyIsTurnedAwayBeforeAnythingOfItIsRead)
{
    const FrontApp notes{700, QStringLiteral("Notes"), QStringLiteral("Notes"), QStringLiteral("notes"), 7};
    const FrontApp editor{800, QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral("editor"), 8};
    // No shown name, only an id and a process number; the log line then gives the id.
    FrontApp vault;
    vault.bundleId = QStringLiteral("keepassxc");
    vault.pid = 31;
    front.setOwnerApplication(0x7700001, notes);
    front.setOwnerApplication(0x8800001, editor);
    // Registered by process and not by window, like a program in the tray that shows none.
    front.setOwnerProcess(31, vault);
    StoreSettings s;
    s.customExcludedBundleIDs = {QStringLiteral("notes")};
    s.save(defaults);
    auto store = makeStore();

    struct Case {
        const char* what;
        PasteboardOrigin origin;
        bool read;
    };
    const QList<Case> cases{
        {"a window of an excluded application", {0x7700001, 7, 10}, false},
        {"a password manager in the tray", {0x6600001, 31, 20}, false},
        {"an application not excluded", {0x8800001, 8, 30}, true},
    };
    for (const Case& c : cases) {
        PasteboardContents copy = textCopy(QStringLiteral("copied in ") + QLatin1String(c.what));
        copy.origin = c.origin;
        // The store is asked during this call, on the strength of the origin, and can refuse
        // before text and types are fetched.
        pasteboard.simulateCopy(copy);
        // The clipboard asked before it read: what it holds is all that was read.
        EXPECT_EQ(pasteboard.contents().text.has_value(), c.read) << c.what;
        EXPECT_EQ(pasteboard.contents().types.isEmpty(), !c.read) << c.what;
        // The origin stays known even for a refused copy, though its text and types are empty.
        EXPECT_EQ(pasteboard.contents().origin, c.origin) << c.what;
        tick(*store);
        EXPECT_EQ(!store->items().isEmpty() && store->items().first().content == copy.text, c.read) << c.what;
    }
    // The entry notes matches the application Notes in spite of the case.
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=Notes reason=custom_excluded")))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=keepassxc reason=preset_password_manager")));
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Editor"));
}

TEST_F(ClipboardManagerTest, AProgramWithoutAWindowIsJudgedByItsProcessBeforeTheWindowInFront)
{
    const FrontApp browser{600, QStringLiteral("Browser"), QStringLiteral("Browser"), QStringLiteral("browser"), 6};
    FrontApp vault;
    vault.name = QStringLiteral("KeePassXC");
    vault.bundleId = QStringLiteral("keepassxc");
    vault.pid = 31;
    FrontApp tool;
    tool.bundleId = QStringLiteral("xclip");
    tool.pid = 32;
    FrontApp tray;
    tray.bundleId = QStringLiteral("tray-notes");
    // The excluded entry is org.example.traynotes: it matches only the second of these names, and
    // only without regard to case. The id alone would not have matched.
    tray.names = {QStringLiteral("tray-notes"), QStringLiteral("org.example.TrayNotes")};
    tray.pid = 33;
    front.setOwnerProcess(31, vault);
    front.setOwnerProcess(32, tool);
    front.setOwnerProcess(33, tray);
    front.setFrontmost(browser);
    StoreSettings s;
    s.customExcludedBundleIDs = {QStringLiteral("org.example.traynotes")};
    s.save(defaults);
    auto store = makeStore();

    const auto copyFrom = [&](qint64 pid, const QString& text) {
        PasteboardContents c = textCopy(text);
        // This window id is registered to no application, so the process number is what leads to
        // the program.
        c.origin = PasteboardOrigin{0x6600001, pid, 10};
        pasteboard.simulateCopy(c);
        tick(*store);
    };
    // The password manager in the tray copies while the browser is in front.
    copyFrom(31, QStringLiteral("correct horse battery staple"));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=keepassxc reason=preset_password_manager")))
        << log().toStdString();
    copyFrom(33, QStringLiteral("a note from the tray"));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=tray-notes reason=custom_excluded")));

    // Any other such program's copy is still put down to the window in front.
    copyFrom(32, QStringLiteral("output of a command"));
    // xclip is known by its process but not excluded, so the copy is kept, yet the source shown is
    // the window in front.
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Browser"));

    // With the presets off, the password manager's copies are kept.
    s = store->settings();
    // Only the presets are switched off; the custom entry stays in the settings.
    s.excludePasswordManagers = false;
    store->setSettings(s);
    copyFrom(31, QStringLiteral("a copy the user wants kept"));
    EXPECT_EQ(store->items().first().content, QStringLiteral("a copy the user wants kept"));
}

} // namespace

// Removing, clearing and undoing, labels and text edits on the history.
#include "StoreFixture.h"

#include "platform/ImageHandle.h"
#include "store/HistoryFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>

#include <limits>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Encodes a 64 by 48 picture of one flat colour as PNG, in memory. PNG loses nothing, so a test
// can decode the picture later and compare a pixel with the exact colour it asked for.
QByteArray pngBytes(QColor color)
{
    QImage img(64, 48, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    // The buffer writes into `bytes` through a pointer, so `bytes` is declared first and outlives
    // it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Tests of changes to a history already in the store. Item ages are counted back from the
// fixture's clock, which moves only when a test advances it, so a test can step past the undo
// window without waiting. Real timers run apart from that clock; tests that need one shorten it
// through `timings` before making the store.
class HistoryOperationsTest : public StoreFixture {
protected:
    // Newest first: "c" 60 s old, "b" 600 s, "a" 3600 s.
    std::unique_ptr<ClipboardManager> storeWithThree()
    {
        auto store = makeStore();
        // The ages leave room for cut-offs between them: 120 s back takes "c" alone, 700 s back
        // takes "c" and "b", and 600 s back falls exactly on "b".
        store->setItems({textAt(QStringLiteral("c"), 60), textAt(QStringLiteral("b"), 600),
                         textAt(QStringLiteral("a"), 3600)});
        return store;
    }
};

// The cut-off is inclusive: with the date 600 s back, "c" (60 s) and "b" (exactly 600 s) go and
// "a" (3600 s) stays, which gives the count of 2. The file is read without flushing a pending save
// first, since the clear has to write by itself.
TEST_F(HistoryOperationsTest, ClearSinceTakesItemsAtOrAfterTheDateAndSavesAtOnce)
{
    auto store = storeWithThree();
    // "b" stands exactly at the date.
    EXPECT_EQ(store->clear(clock.now().addSecs(-600)), 2);
    EXPECT_EQ(contents(store->items()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(savedHistory().size(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("CLEAR_RECENT | count=2")));
}

// A clear that finds no items must leave the stash and its deadline alone. If the empty clear at 6
// s restarted the window, only 5 s of it would have passed at the undo and "c" would come back.
TEST_F(HistoryOperationsTest, ClearSinceWithNothingNewerChangesNothingAndKeepsTheEarlierUndo)
{
    auto store = storeWithThree();
    ASSERT_EQ(store->clear(clock.now().addSecs(-120)), 1); // "c"
    // Milliseconds, unlike the seconds of addSecs(): the empty clear comes 6 s after the first.
    clock.advance(6000);
    EXPECT_EQ(store->clear(clock.now()), 0);
    // The one line is from the first clear; a clear that takes nothing logs nothing.
    EXPECT_EQ(log().count(QStringLiteral("CLEAR_RECENT")), 1);
    EXPECT_EQ(store->items().size(), 2);

    // The window still runs from the first clear: 11 s after it, it is gone.
    EXPECT_EQ(store->clearUndoStash().size(), 1);
    clock.advance(5000);
    // The stash still held "c" a moment ago, so the undo has to compare the clock with the
    // deadline itself and not rely on the expiry timer having emptied the stash.
    store->undoLastClear();
    EXPECT_EQ(contents(store->items()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

// Clears that follow each other within the window share one stash and one deadline, which the
// later clear moves on. The picker clear removes only "b" and "a" here but returns 3, because its
// count takes in "c", already held from the first clear.
TEST_F(HistoryOperationsTest, UndoWithinTheWindowRestoresEveryRecentClear)
{
    struct Case {
        const char* name;
        // Counted from the second clear, which comes 5 s after the first. At 9000 the first clear
        // is 14 s old, yet "c" still returns; at 11000 the shared window is over and nothing does.
        qint64 undoAfterSecondClearMs;
        QStringList expected;
    };
    const Case cases[] = {
        {"9 s later", 9000, {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {"11 s later", 11000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = storeWithThree();
        ASSERT_EQ(store->clear(clock.now().addSecs(-120)), 1);
        clock.advance(5000);
        // The second clear adds to what the first one holds.
        EXPECT_EQ(store->clearAllFromPicker(), 3);
        clock.advance(c.undoAfterSecondClearMs);
        store->undoLastClear();
        EXPECT_EQ(contents(store->items()), c.expected);
        // Empty in both cases: a successful undo hands the items back, and one that comes too late
        // drops them.
        EXPECT_TRUE(store->clearUndoStash().isEmpty());
    }
}

// An undo merges by timestamp and does not simply put the old items on top. The list holds "c" (0
// s), "b twin" (600 s) and "a" (3600 s) when "c" (60 s) and "b" (600 s) return, so the old "c"
// goes below the new one and "b" just above its twin.
TEST_F(HistoryOperationsTest, UndoPlacesRestoredItemsAmongNewOnesByTime)
{
    auto store = storeWithThree();
    StoreSettings s = store->settings();
    // Equal to the number of items at the start, so the five that stand after the undo exceed the
    // limit and a trim would show.
    s.maxRemember = 3;
    store->setSettings(s);
    ASSERT_EQ(store->clear(clock.now().addSecs(-700)), 2); // "c", "b"

    // Copied meanwhile: the same text as a cleared one, and one exactly as
    // old as "b".
    QList<ClipboardItem> now = store->items();
    // Prepended oldest first, so that the list stays newest first, the order the merge by time
    // builds on.
    now.prepend(textAt(QStringLiteral("b twin"), 600));
    now.prepend(textAt(QStringLiteral("c"), 0));
    store->setItems(now);

    store->undoLastClear();
    // Restored first on equal times; no trim to three and no duplicate removal.
    EXPECT_EQ(contents(store->items()),
              (QStringList{QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("b twin"),
                           QStringLiteral("a")}));
    // The file holds the same five, so the save does not trim to the limit either.
    EXPECT_EQ(savedHistory().size(), 5);
    EXPECT_TRUE(log().contains(QStringLiteral("CLEAR_UNDONE")));
}

TEST_F(HistoryOperationsTest, TheExpiryTimerFreesTheHeldItems)
{
    // Real milliseconds, set before the store is made so that its expiry timer runs with the short
    // window.
    timings.clearUndoMs = 30;
    auto store = storeWithThree();
    ASSERT_EQ(store->clearAllFromPicker(), 3);
    ASSERT_EQ(store->clearUndoStash().size(), 3);
    // The clock has not moved: the timer alone empties the stash.
    EXPECT_TRUE(waitUntil([&] { return store->clearUndoStash().isEmpty(); }));
    // Once the timer has freed the items an undo has nothing to restore, even though by the clock
    // no time has passed since the clear.
    store->undoLastClear();
    EXPECT_TRUE(store->items().isEmpty());
}

// Quick pins and snippets are kept in lists of their own, apart from the history. "x" is both a
// history item and a pin: the item counts among the 2 cleared, and the pin stays.
TEST_F(HistoryOperationsTest, ClearAllFromPickerKeepsPinsAndSnippets)
{
    auto store = makeStore();
    // On an empty history the clear returns 0 and writes no log line, so the line checked at the
    // end can only come from the second clear.
    EXPECT_EQ(store->clearAllFromPicker(), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("CLEAR_ALL_PICKER")));

    store->setItems({textAt(QStringLiteral("x"), 5), textAt(QStringLiteral("y"), 9)});
    store->pinItem(QStringLiteral("x"));
    store->addSnippet(QStringLiteral("T"), QStringLiteral("snippet"), std::nullopt);
    EXPECT_EQ(store->clearAllFromPicker(), 2);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->quickPins().size(), 1);
    EXPECT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(savedHistory().size(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("CLEAR_ALL_PICKER | count=2")));
}

// Unlike the picker's clear, this one takes the quick pins too, works on a later turn of the event
// loop and ends any undo still open. Snippets survive it.
TEST_F(HistoryOperationsTest, ClearAllWipesHistoryAndPinsLaterAndLeavesNothingToUndo)
{
    auto store = storeWithThree();
    store->pinItem(QStringLiteral("pinned"));
    store->addSnippet(QStringLiteral("T"), QStringLiteral("snippet"), std::nullopt);
    // Puts "c" in the stash, well inside its undo window, so that the last undo would bring it
    // back if the wipe left the stash alone.
    ASSERT_EQ(store->clear(clock.now().addSecs(-120)), 1);

    store->clearAll();
    EXPECT_EQ(store->items().size(), 2) << "the wipe lands on a later turn";
    nextTurn();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(store->quickPins().isEmpty());
    EXPECT_TRUE(storedArray(QStringLiteral("quickPins")).isEmpty());
    // The key stays in the settings with an empty list as its value; the wipe does not remove it.
    // The array check alone might not tell the two apart.
    EXPECT_TRUE(defaults.contains(QStringLiteral("quickPins")));
    EXPECT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(savedHistory().size(), 0);

    // A wipe that cannot be undone brings nothing back, not even an
    // earlier clear's items.
    store->undoLastClear();
    EXPECT_TRUE(store->items().isEmpty());
}

// A removal is put off to a later turn, so the caller still sees three items right after asking.
// It finds nothing to do for an item already gone, and it does not feed the stash that
// undoLastClear() restores from.
TEST_F(HistoryOperationsTest, RemoveTakesTheItemOnALaterTurn)
{
    auto store = storeWithThree();
    // A copy, because it is used for a second removal after the store has dropped its own item.
    const ClipboardItem b = store->items().at(1);
    store->remove(b);
    EXPECT_EQ(store->items().size(), 3);
    nextTurn();
    EXPECT_EQ(contents(store->items()), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    // Again, once it is gone: nothing changes.
    QSignalSpy changed(store.get(), &ClipboardManager::itemsChanged);
    store->remove(b);
    nextTurn();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store->clearUndoStash().isEmpty());
}

// A picker clear keeps the cleared pictures in their files, out of the
// way of the clear's save, rather than holding their bytes in memory; an
// undo puts the files back, the end of the undo window deletes them.
TEST_F(HistoryOperationsTest, ClearedPicturesWaitOnDiskForTheUndo)
{
    auto store = makeStore();
    QList<ClipboardItem> pictures;
    for (QColor color : {QColor(Qt::red), QColor(Qt::green)}) {
        ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes(color)));
        // Both pictures get the same time from the test clock, so after the undo their order rests
        // on the order they were cleared in, and red is expected first.
        picture.timestamp = clock.now();
        pictures.append(picture);
    }
    store->setItems(pictures);
    // The pictures need files in the images folder before the clear, and the wait makes sure they
    // are written before the test looks for them.
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    const QString images = store->clipboardImageCacheDir();
    const QString cleared = QDir(store->clipboardHistoryDir()).filePath(QStringLiteral("cleared"));
    // The file name depends on the item and not on the folder, so one picture can be followed from
    // images to cleared and back.
    const auto file = [&](const QString& folder, const ClipboardItem& item) {
        return QDir(folder).filePath(HistoryFile::imageFileNameFor(item));
    };
    ASSERT_TRUE(QFile::exists(file(images, pictures[0])));

    ASSERT_EQ(store->clearAllFromPicker(), 2);
    store->waitForHistoryWrites();
    EXPECT_FALSE(QFile::exists(file(images, pictures[0]))) << "the clear's save leaves no orphan in images";
    EXPECT_TRUE(QFile::exists(file(cleared, pictures[0])));
    for (const ClipboardItem& held : store->clearUndoStash())
        EXPECT_FALSE(held.image.filePath().isEmpty()) << "held on disk, not in memory";

    store->undoLastClear();
    store->waitForHistoryWrites();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_TRUE(QFile::exists(file(images, pictures[0])));
    EXPECT_EQ(store->items().first().image.toImage().pixelColor(3, 3), QColor(Qt::red));
    // The record written after the undo names the same file as before the clear, so the picture
    // can be found again when the history is next read.
    EXPECT_EQ(savedHistory().at(0).toObject().value(QStringLiteral("imageFileName")).toString(),
              HistoryFile::imageFileNameFor(pictures[0]));

    // Cleared again, and the window passes: the files go for good.
    ASSERT_EQ(store->clearAllFromPicker(), 2);
    clock.advance(11000);
    // Ends the undo directly, without waiting for the real timer. The files are deleted through
    // the history's queued writes, hence the wait before looking.
    store->discardClearUndo();
    store->waitForHistoryWrites();
    EXPECT_FALSE(QFile::exists(file(cleared, pictures[0])));
    EXPECT_FALSE(QFile::exists(file(cleared, pictures[1])));
    EXPECT_FALSE(QFile::exists(file(images, pictures[1])));
}

// Line breaks become spaces, the ends are trimmed, and the rest is cut to 80 characters as a
// reader counts them. A label with nothing left is stored as none, and its colour goes with it: a
// colour is kept only beside a label.
TEST_F(HistoryOperationsTest, LabelsAreOneTrimmedLineOfAtMost80Characters)
{
    // Tells counting characters from counting code units: 80 of these take 160 units, so a cut at
    // 80 units would keep only 40.
    const QString accented = QStringLiteral("e\u0301"); // one character, two code points
    struct Case {
        const char* name;
        std::optional<QString> label;
        std::optional<BoardAccentColor> color;
        std::optional<QString> stored;
        std::optional<BoardAccentColor> storedColor;
        const char* logged;
    };
    // "a\r\nb" becomes "a", two spaces, "b", as the carriage return and the line feed are each
    // replaced by a space. "   \n " is all spaces after that and trims to nothing, so its red is
    // dropped.
    const Case cases[] = {
        {"two lines", QStringLiteral("  first\nsecond  "), BoardAccentColor::teal, QStringLiteral("first second"),
         BoardAccentColor::teal, "color=teal set=yes"},
        {"carriage returns", QStringLiteral("a\r\nb"), std::nullopt, QStringLiteral("a  b"), std::nullopt,
         "color=none set=yes"},
        {"100 characters", QString(100, QLatin1Char('x')), std::nullopt, QString(80, QLatin1Char('x')),
         std::nullopt, "color=none set=yes"},
        {"80 accented characters", accented.repeated(100), std::nullopt, accented.repeated(80), std::nullopt,
         "color=none set=yes"},
        {"spaces only", QStringLiteral("   \n "), BoardAccentColor::red, std::nullopt, std::nullopt,
         "color=none set=no"},
        {"no label, a colour", std::nullopt, BoardAccentColor::red, std::nullopt, std::nullopt,
         "color=none set=no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flushed before the file is removed, so that no line from the round before turns up
        // afterwards. Several cases expect the same log text, and an old line would let a later
        // case pass.
        DiagnosticLogger::shared().flush();
        QFile::remove(DiagnosticLogger::shared().logPath());
        auto store = storeWithThree();
        const QUuid id = store->items().at(1).id;
        // Gives the item a label and colour first, so that the cases ending with no label show the
        // old ones being taken away. Its own log line says blue, which no case expects.
        store->setCustomLabel(id, QStringLiteral("old"), BoardAccentColor::blue);
        store->setCustomLabel(id, c.label, c.color);
        const ClipboardItem item = *store->item(id);
        EXPECT_EQ(item.customLabel(), c.stored);
        EXPECT_EQ(item.customLabelColor, c.storedColor);
        // A record without a label reads as an empty string, which equals the fallback used when
        // none is stored.
        EXPECT_EQ(savedHistory().at(1).toObject().value(QStringLiteral("customLabel")).toString(),
                  c.stored.value_or(QString()));
        EXPECT_TRUE(log().contains(QStringLiteral("ITEM_LABEL_SET | ") + QLatin1String(c.logged)));
    }
}

// A change to one item that leaves its text alone (a label, a category
// the model found) is made in place: no copy of the whole history, the
// index of texts still right, so a copy of the same text finds it.
TEST_F(HistoryOperationsTest, AChangeToOneItemsDetailsKeepsTheHistoryInPlace)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardManager&, const QUuid&)> change;
        std::function<bool(const ClipboardItem&)> changed;
    };
    const Case cases[] = {
        {"a label",
         [](ClipboardManager& store, const QUuid& id) {
             store.setCustomLabel(id, QStringLiteral("label"), BoardAccentColor::teal);
         },
         [](const ClipboardItem& item) { return item.customLabel() == QStringLiteral("label"); }},
        {"the model's category",
         [](ClipboardManager& store, const QUuid& id) {
             const ClipboardItem item = *store.item(id);
             EXPECT_TRUE(store.applyModelCategory(id, item.content.toString(), ItemCategory::address));
         },
         [](const ClipboardItem& item) { return item.category == ItemCategory::address; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore();
        QList<ClipboardItem> items;
        for (int i = 0; i < 40; ++i)
            items.append(textAt(QStringLiteral("text %1").arg(i), 60 + i));
        store->setItems(items);
        // Lets go of this list's share of the items. QList copies on write, so while a second
        // owner remained the store's first change would move its items to new memory and the
        // address check below would fail.
        items.clear();
        const QUuid id = store->items().at(20).id;
        // Only compared as an address after the change, never read through.
        const ClipboardItem* before = store->items().constData();
        c.change(*store, id);
        EXPECT_EQ(store->items().constData(), before) << "the history was copied for one item";
        EXPECT_TRUE(c.changed(*store->item(id)));

        PasteboardContents copy;
        copy.types = {QStringLiteral("text/plain")};
        // The text of the item just changed, number 20. If the index still leads to it, the copy
        // replaces it at the top and the count stays 40; if not, there would be 41.
        copy.text = QStringLiteral("text 20");
        pasteboard.simulateCopy(copy);
        store->checkClipboard();
        awaitCapture(*store);
        EXPECT_EQ(store->items().size(), 40) << "the same text copied again was not found";
        EXPECT_EQ(store->items().first().content, QStringLiteral("text 20"));
    }
}

// An id that matches no item must neither signal a change nor log one, as can happen when the item
// goes while its label is being typed.
TEST_F(HistoryOperationsTest, LabelForAnUnknownItemDoesNothing)
{
    auto store = storeWithThree();
    QSignalSpy changed(store.get(), &ClipboardManager::itemsChanged);
    store->setCustomLabel(QUuid::createUuid(), QStringLiteral("label"), std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("ITEM_LABEL_SET")));
}

// What belongs to the entry stays: id, time, window title, label and label colour. What was
// derived from the old text goes: merge marks, HTML, translation, code flag, language, category
// and the record of suggested use.
TEST_F(HistoryOperationsTest, EditedTextKeepsItsPlaceAndDropsWhatDescribedTheOldText)
{
    auto store = storeWithThree();
    QList<ClipboardItem> list = store->items();
    // Refers into the local list, which parts from the store's on this write; the changes reach
    // the store only through setItems() below.
    ClipboardItem& b = list[1];
    b.sourceWindowTitle = QStringLiteral("Window");
    b.setCustomLabel(QStringLiteral("label"));
    b.customLabelColor = BoardAccentColor::green;
    b.isMerged = true;
    b.mergedCount = 3;
    b.setHtmlData(QByteArray("<b>b</b>"));
    b.setTranslation(QStringLiteral("bee"));
    b.isCode = true;
    b.setDetectedLanguage(QStringLiteral("swift"));
    b.category = ItemCategory::code;
    b.suggestUseCount = 4;
    b.setSuggestLastUseAt(clock.now());
    const ClipboardItem before = b;
    store->setItems(list);

    store->updateItemContent(before.id, QStringLiteral("  z  "));
    const ClipboardItem after = store->items().at(1);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.content, QStringLiteral("  z  "));
    // The content keeps the typed spaces and only the preview is trimmed. The logged length is of
    // the trimmed text as well: "  z  " has five characters and logs 1.
    EXPECT_EQ(after.preview, QStringLiteral("z"));
    EXPECT_EQ(after.timestamp, before.timestamp);
    EXPECT_EQ(after.sourceWindowTitle, before.sourceWindowTitle);
    EXPECT_EQ(after.customLabel(), before.customLabel());
    EXPECT_EQ(after.customLabelColor, before.customLabelColor);
    EXPECT_FALSE(after.isMerged);
    EXPECT_EQ(after.mergedCount, 0);
    EXPECT_FALSE(after.htmlData());
    EXPECT_FALSE(after.translation());
    EXPECT_FALSE(after.isCode);
    EXPECT_FALSE(after.detectedLanguage());
    EXPECT_FALSE(after.category);
    EXPECT_EQ(after.suggestUseCount, 0);
    EXPECT_FALSE(after.suggestLastUseAt());
    EXPECT_EQ(savedHistory().at(1).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("  z  "));
    EXPECT_TRUE(log().contains(QStringLiteral("ITEM_EDITED | len=1")));
}

// Four edits are turned away: blank text, the text already there, an unknown id, and text for a
// picture. None may signal, save or log; the file is still empty at the end because setItems()
// alone has not written it.
TEST_F(HistoryOperationsTest, EditsThatChangeNothingAreIgnored)
{
    auto store = makeStore();
    ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes(Qt::blue)));
    ClipboardItem text = textAt(QStringLiteral("same"), 10);
    store->setItems({text, picture});

    QSignalSpy changed(store.get(), &ClipboardManager::itemsChanged);
    store->updateItemContent(text.id, QStringLiteral(" \n\t"));
    store->updateItemContent(text.id, QStringLiteral("same"));
    store->updateItemContent(QUuid::createUuid(), QStringLiteral("new"));
    store->updateItemContent(picture.id, QStringLiteral("new"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(savedHistory().isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("ITEM_EDITED")));
}

// The edited item wins over the other texts equal to it, both above and below. With removal on,
// the two "target" texts go and the edited item moves from index 1 to 0, followed by the picture;
// with it off, all four stay where they were.
TEST_F(HistoryOperationsTest, EditedTextReplacesOtherCopiesOfItOnlyWhenDuplicatesAreRemoved)
{
    for (const bool removeDuplicates : {true, false}) {
        SCOPED_TRACE(removeDuplicates ? "duplicates removed" : "duplicates kept");
        auto store = makeStore();
        StoreSettings s = store->settings();
        s.removeDuplicates = removeDuplicates;
        store->setSettings(s);
        ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes(Qt::green)));
        picture.content = QStringLiteral("target"); // never taken for a text
        store->setItems({textAt(QStringLiteral("target"), 1), textAt(QStringLiteral("edit me"), 2), picture,
                         textAt(QStringLiteral("target"), 3)});
        store->updateItemContent(store->items().at(1).id, QStringLiteral("target"));
        EXPECT_EQ(store->items().size(), removeDuplicates ? 2 : 4);
        EXPECT_EQ(store->items().at(removeDuplicates ? 0 : 1).content, QStringLiteral("target"));
        EXPECT_TRUE(store->items().contains(picture));
    }
}

// The session timer repeats: after a wipe it runs again for the same length, and only a length of
// 0 stops it. It takes the quick pins along with the history.
TEST_F(HistoryOperationsTest, SessionLengthWipesHistoryAndPinsUntilTurnedOff)
{
    timings.sessionSecondMs = 1; // the five minutes pass in 300 ms
    defaults.set(QStringLiteral("sessionDuration"), StoreSettings::minimumSessionSeconds);
    auto store = storeWithThree();
    store->pinItem(QStringLiteral("pin"));
    EXPECT_TRUE(waitUntil([&] { return store->items().isEmpty() && store->quickPins().isEmpty(); }));
    EXPECT_TRUE(log().contains(QStringLiteral("SESSION_WIPE | items=3 pins=1 seconds=300")));

    // It comes round again, until the session length is set to 0.
    store->setItems({textAt(QStringLiteral("again"), 0)});
    EXPECT_TRUE(waitUntil([&] { return store->items().isEmpty(); }));
    StoreSettings s = store->settings();
    s.sessionDuration = 0;
    store->setSettings(s);
    // Restarted once the new settings are in, so that it reads the 0 and leaves no timer running.
    store->startSessionTimer();
    store->setItems({textAt(QStringLiteral("stays"), 0)});
    // Twice the 300 ms a session lasts here, so a timer left over from the old length would have
    // fired by the end.
    ASSERT_TRUE(waitPastTimers(600)); // past the old session's end
    EXPECT_FALSE(store->items().isEmpty());
}

// Lengths that are too short or too large are treated as no session at all. They are neither
// clamped to a valid length nor allowed to overflow into a short or negative interval, which would
// wipe the history almost at once.
TEST_F(HistoryOperationsTest, ASessionLengthShorterThanAnyOfferedOrNoTimerCanCountWipesNothing)
{
    // A session second lasts a millisecond here, so a length that still
    // armed the timer would wipe well within the wait below.
    timings.sessionSecondMs = 1;
    // The timer counts milliseconds, so seconds are multiplied by 1000: 9.3e15 becomes 9.3e18,
    // above the 64-bit limit of about 9.22e18, though the seconds alone would fit. The last three
    // are valid numbers but far below the shortest session of 300 s.
    const QList<std::pair<const char*, QVariant>> odd{
        {"2^62 seconds as an integer", QVariant(qint64(4611686018427387904LL))},
        {"the largest integer", QVariant(std::numeric_limits<qint64>::max())},
        {"1e300 seconds", QVariant(1e300)},
        {"the largest double", QVariant(std::numeric_limits<double>::max())},
        {"just beyond 64 bits of milliseconds", QVariant(9.3e15)},
        {"under a millisecond", QVariant(1e-300)},
        {"a millisecond", QVariant(0.001)},
        {"one second", QVariant(1.0)},
    };
    for (const auto& [name, stored] : odd) {
        SCOPED_TRACE(name);
        // As read from the settings file, and as set while running.
        defaults.set(QStringLiteral("sessionDuration"), stored);
        auto store = storeWithThree();
        store->pinItem(QStringLiteral("pin"));
        ASSERT_TRUE(waitPastTimers(100));
        EXPECT_EQ(store->items().size(), 3);
        EXPECT_EQ(store->quickPins().size(), 1);

        defaults.remove(QStringLiteral("sessionDuration"));
        StoreSettings s = store->settings();
        // The setting is a double, so the largest integer arrives rounded up to 2^63, one more
        // than a 64-bit integer can hold.
        s.sessionDuration = stored.toDouble();
        store->setSettings(s);
        store->startSessionTimer();
        ASSERT_TRUE(waitPastTimers(100));
        EXPECT_EQ(store->items().size(), 3);
        EXPECT_EQ(store->quickPins().size(), 1);
    }
    // Checked once after the loop, so it covers each length both as read at the start and as set
    // while running.
    EXPECT_FALSE(log().contains(QStringLiteral("SESSION_WIPE")));
}

} // namespace

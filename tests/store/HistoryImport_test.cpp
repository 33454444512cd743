// Merging a backup into the running store: items by identity, pins and
// snippets by content, newest first and cut to the maximum.
#include "StoreFixture.h"
#include "platform/ImageHandle.h"
#include "store/HistoryFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives mergeImportedHistory on a live store and checks both the counts it returns and what the
// store then holds. Each test gets a store of its own and mostly works in the same order: fill or
// configure the store, build a backup from the helpers, merge, then compare. The helpers give
// texts fixed ages and give pins and snippets random identifiers, so an identifier shared by two
// of those is one a test has copied on purpose. The picture tests go a step further: the merge
// returns before thumbnails and picture files are dealt with, so they wait for that later work
// before they look.
class HistoryImportTest : public StoreFixture {
protected:
    // Item 0 is the newest and each next one is 60 seconds older: three items from age 10 have
    // ages 10, 70 and 130. Two series with different first ages therefore interleave once merged.
    QList<ClipboardItem> aged(const QString& stem, int n, qint64 firstAge)
    {
        QList<ClipboardItem> out;
        for (int i = 0; i < n; ++i)
            out << textAt(QStringLiteral("%1 %2").arg(stem).arg(i), firstAge + i * 60);
        return out;
    }
    // Changes only the maximum and keeps the other settings. Items already over the new maximum
    // stay until a merge cuts them, which the cap test relies on.
    void setMax(ClipboardManager& store, int max)
    {
        StoreSettings s = store.settings();
        s.maxRemember = max;
        store.setSettings(s);
    }
    static PinnedSnippet snippet(const QString& title, const QString& content)
    {
        PinnedSnippet s;
        s.id = QUuid::createUuid();
        s.title = title;
        s.content = content;
        return s;
    }
    static QuickPin pin(const QString& content)
    {
        return QuickPin{QUuid::createUuid(), content, QDateTime::currentDateTimeUtc()};
    }

    // Built after the StoreFixture part of the object and destroyed before it, so the inherited
    // pasteboard is there for the store's whole life.
    std::unique_ptr<ClipboardManager> store = makeStore();
};

using Summary = ClipboardManager::ImportSummary;

// The backup's items come indexed from where they were read; the history
// finds them by their text as it finds its own: a copy of an imported text
// takes its place rather than standing beside it, and one that leaves is
// found no more.
TEST_F(HistoryImportTest, ItemsIndexedWhereTheyWereReadAreFoundByTheirText)
{
    store->setItems(aged(QStringLiteral("current"), 2, 10));
    const QList<ClipboardItem> backup{textAt(QStringLiteral("imported one"), 5), textAt(QStringLiteral("imported two"), 6)};
    HistoryIndex prepared;
    prepared.rebuild(backup);
    // The fifth member carries the index made from the backup's own list. The other tests leave it
    // out and so merge with an empty one.
    EXPECT_EQ(store->mergeImportedHistory({backup, {}, {}, {}, prepared}).imported, 2);

    PasteboardContents copy;
    copy.types = {QStringLiteral("text/plain")};
    // After the merge the order by age is imported one (5), imported two (6), current 0 (10),
    // current 1 (70). Copying one imported and one older text moves each to the top in turn, so
    // four items remain and current 1 leads.
    for (const QString& text : {QStringLiteral("imported two"), QStringLiteral("current 1")}) {
        copy.text = text;
        pasteboard.simulateCopy(copy);
        store->checkClipboard();
        awaitCapture(*store);
    }
    EXPECT_EQ(contents(store->items()), (QStringList{QStringLiteral("current 1"), QStringLiteral("imported two"),
                                                     QStringLiteral("imported one"), QStringLiteral("current 0")}));

    // With the imported item gone, the same text copied again must come in as a new item on top.
    // An index entry left behind would point at an item that is no longer in the list.
    store->remove(backup.at(0));
    copy.text = QStringLiteral("imported one");
    pasteboard.simulateCopy(copy);
    store->checkClipboard();
    awaitCapture(*store);
    EXPECT_EQ(contents(store->items()), (QStringList{QStringLiteral("imported one"), QStringLiteral("current 1"),
                                                     QStringLiteral("imported two"), QStringLiteral("current 0")}));
}

TEST_F(HistoryImportTest, TheSameBackupTwiceAddsNothingTheSecondTime)
{
    store->setItems(aged(QStringLiteral("current"), 3, 10));
    const QList<ClipboardItem> backup = aged(QStringLiteral("backup"), 2, 5);
    // Equal content under two different identifiers. Pins are compared with what the store held
    // before the merge, not with each other, so both go in.
    const QList<QuickPin> pins{pin(QStringLiteral("a")), pin(QStringLiteral("a"))};
    const QList<PinnedSnippet> snippets{snippet(QStringLiteral("One"), QStringLiteral("one text"))};

    // The summary's fields run: imported, duplicates, trimmed by the cap, pins added, snippets
    // added, at risk from retention.
    EXPECT_EQ(store->mergeImportedHistory({backup, pins, snippets}), (Summary{2, 0, 0, 2, 1, 0}))
        << "two pins with one new content are both added";
    EXPECT_EQ(store->items().size(), 5);
    // The ages mix: backup 0 is 5 seconds old, current 0 is 10, backup 1 is 65 and current 1 is
    // 70. The merged list is ordered by time, not imported items first.
    EXPECT_EQ(store->items().first().content, QStringLiteral("backup 0")) << "newest first";
    EXPECT_EQ(store->mergeImportedHistory({backup, pins, snippets}), (Summary{0, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(log().contains(QStringLiteral("HISTORY_IMPORT_MERGED | duplicates=2 imported=0 pins=0 snippets=0 trimmed=0")))
        << log().toStdString();
}

TEST_F(HistoryImportTest, IdentityDecidesForItemsAndContentForPinsAndSnippets)
{
    const ClipboardItem current = textAt(QStringLiteral("same text"), 100);
    store->setItems({current});
    store->setQuickPins({pin(QStringLiteral("pinned"))});
    store->setPinnedItems({snippet(QStringLiteral("Title"), QStringLiteral("snippet text"))});

    // Same text and age as the present item but another identifier, so it counts as a different
    // item.
    ClipboardItem sameTextOtherId = textAt(QStringLiteral("same text"), 100);
    ClipboardItem sameIdOtherText = current;
    sameIdOtherText.content = QStringLiteral("changed");
    // Of the three items the first is imported, the second has the present item's identifier and
    // the third repeats the first, giving one imported and two duplicates.
    const Summary summary = store->mergeImportedHistory({
        {sameTextOtherId, sameIdOtherText, sameTextOtherId},
        {pin(QStringLiteral("pinned"))}, {snippet(QStringLiteral("Other title"), QStringLiteral("snippet text"))}});
    EXPECT_EQ(summary, (Summary{1, 2, 0, 0, 0, 0})) << "a repeated identifier in the backup counts once";
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().at(0).id, sameTextOtherId.id) << "on equal times the imported item comes first";
    EXPECT_EQ(store->items().at(1).content, QStringLiteral("same text")) << "the present item is left as it is";
}

TEST_F(HistoryImportTest, AnItemHeldForUndoIsPresentAndComesBackWithUndo)
{
    const ClipboardItem held = textAt(QStringLiteral("held"), 30);
    store->setItems({held});
    store->clearAllFromPicker();
    ASSERT_TRUE(store->items().isEmpty());
    // The list is empty here, yet the item counts as a duplicate because undo can still bring it
    // back. Importing it as well would leave two items with one identifier after the undo.
    EXPECT_EQ(store->mergeImportedHistory({{held}, {}, {}}).duplicates, 1);
    store->undoLastClear();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().id, held.id);
}

TEST_F(HistoryImportTest, TheCapKeepsTheNewestWhetherOldOrImported)
{
    setMax(*store, 50);
    store->setItems(aged(QStringLiteral("current"), 50, 10));
    // The present items reach an age of 10 + 49 * 60 = 2950 seconds, so those from 100000 on all
    // fall past the cap. They count as trimmed and not as imported.
    EXPECT_EQ(store->mergeImportedHistory({aged(QStringLiteral("older"), 10, 100000), {}, {}}),
              (Summary{0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(store->items().last().content, QStringLiteral("current 49"));

    // Ages 1 to 541 all fit, so the ten oldest present items, current 40 to current 49, make room.
    // Trimmed counts old and imported items alike.
    EXPECT_EQ(store->mergeImportedHistory({aged(QStringLiteral("newer"), 10, 1), {}, {}}), (Summary{10, 0, 10, 0, 0, 0}));
    EXPECT_EQ(store->items().first().content, QStringLiteral("newer 0"));
    EXPECT_EQ(store->items().last().content, QStringLiteral("current 39"));

    setMax(*store, 20);
    // Fifty items against a maximum of 20 leaves 30 to cut.
    EXPECT_EQ(store->mergeImportedHistory({{}, {}, {}}).trimmedByCap, 30) << "an empty import still cuts";
}

TEST_F(HistoryImportTest, OldImportsAreCountedForTheNextSweepButKept)
{
    StoreSettings s = store->settings();
    s.retentionPeriod = RetentionPeriod::oneDay;
    store->setSettings(s);
    // Retention is one day: the item of three days is past it, the one of 60 seconds is not. The
    // merge only counts the first and leaves its removal to the sweep.
    const Summary summary =
        store->mergeImportedHistory({{textAt(QStringLiteral("three days"), 3 * 86400), textAt(QStringLiteral("today"), 60)},
                                    {}, {}});
    EXPECT_EQ(summary.imported, 2);
    EXPECT_EQ(summary.retentionAtRisk, 1);
    EXPECT_EQ(store->items().size(), 2);
}

TEST_F(HistoryImportTest, AnImportedPinOrSnippetWhoseIdentifierIsTakenGetsANewOne)
{
    const QuickPin mine = pin(QStringLiteral("my pin"));
    const PinnedSnippet mySnippet = snippet(QStringLiteral("Mine"), QStringLiteral("my snippet"));
    store->setQuickPins({mine});
    store->setPinnedItems({mySnippet});

    // One clashes with ours; two more share one identifier between them.
    QuickPin clashingPin = pin(QStringLiteral("imported pin"));
    clashingPin.id = mine.id;
    QuickPin firstTwin = pin(QStringLiteral("first twin"));
    QuickPin secondTwin = pin(QStringLiteral("second twin"));
    secondTwin.id = firstTwin.id;
    PinnedSnippet clashingSnippet = snippet(QStringLiteral("Imported"), QStringLiteral("imported snippet"));
    clashingSnippet.id = mySnippet.id;
    PinnedSnippet firstSnippetTwin = snippet(QStringLiteral("A"), QStringLiteral("first snippet twin"));
    PinnedSnippet secondSnippetTwin = snippet(QStringLiteral("B"), QStringLiteral("second snippet twin"));
    secondSnippetTwin.id = firstSnippetTwin.id;

    const Summary summary = store->mergeImportedHistory({{}, {clashingPin, firstTwin, secondTwin},
                                                        {clashingSnippet, firstSnippetTwin, secondSnippetTwin}});
    EXPECT_EQ(summary.pinsAdded, 3);
    EXPECT_EQ(summary.snippetsAdded, 3);

    QSet<QUuid> pinIds;
    for (const QuickPin& p : store->quickPins())
        pinIds.insert(p.id);
    // One present and three imported pins give four identifiers only if the clashing pin and the
    // second twin were both given new ones.
    EXPECT_EQ(pinIds.size(), 4);
    EXPECT_EQ(store->quickPins().at(0), mine) << "ours keeps its identifier";
    EXPECT_EQ(store->quickPins().at(2).id, firstTwin.id) << "the first of two keeps it";
    EXPECT_EQ(store->quickPins().at(1).content, QStringLiteral("imported pin"));
    EXPECT_EQ(store->quickPins().at(3).content, QStringLiteral("second twin"));
    QSet<QUuid> snippetIds;
    for (const PinnedSnippet& s : store->pinnedItems())
        snippetIds.insert(s.id);
    EXPECT_EQ(snippetIds.size(), 4);
    EXPECT_EQ(store->pinnedItems().at(0).id, mySnippet.id);
    EXPECT_EQ(store->pinnedItems().at(2).id, firstSnippetTwin.id);

    // Operations by identifier reach one pin or snippet only, also in what
    // was stored.
    store->removeQuickPin(mine.id);
    // Had the imported snippet kept the clashing identifier, this removal could take both and
    // leave two instead of three.
    store->removeSnippet(mySnippet.id);
    EXPECT_EQ(store->quickPins().size(), 3);
    EXPECT_EQ(store->pinnedItems().size(), 3);
    EXPECT_EQ(storedArray(QStringLiteral("quickPins")).size(), 3);
    EXPECT_EQ(storedArray(QStringLiteral("pinnedItems")).size(), 3);
}

TEST_F(HistoryImportTest, PinsAndSnippetsOfCanonicallyEquivalentTextsArePresent)
{
    // The store holds the accented letter as one character, the backup as a letter plus a
    // combining accent. A plain QString comparison finds these different, so the merge has to
    // compare canonical forms.
    store->setQuickPins({pin(QStringLiteral("caf\u00e9"))});
    store->setPinnedItems({snippet(QStringLiteral("Title"), QStringLiteral("cr\u00e8me"))});
    const Summary summary = store->mergeImportedHistory({
        {}, {pin(QStringLiteral("cafe\u0301"))}, {snippet(QStringLiteral("Other"), QStringLiteral("cre\u0300me"))}});
    EXPECT_EQ(summary.pinsAdded, 0);
    EXPECT_EQ(summary.snippetsAdded, 0);
    EXPECT_EQ(store->quickPins().size(), 1);
    EXPECT_EQ(store->pinnedItems().size(), 1);
}

} // namespace

// A backup's pictures come proved whole but undecoded; their list thumbnails
// are made after the merge, off the main thread, and the rows then show them.
TEST_F(HistoryImportTest, ImportedPicturesGetTheirThumbnailsAfterTheMerge)
{
    // Hides the inherited dir, which the next test uses to find the saved history.
    QTemporaryDir dir;
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    ClipboardItem item;
    item.isImage = true;
    item.image = ImageHandle::fromFile(path);
    item.setImageSize(QSizeF(400, 200));
    // Without a thumbnail at the start, the wait below can end only once the store has made one.
    ASSERT_TRUE(item.thumbnail().isNull() && !item.image.isNull());

    QSignalSpy changed(store.get(), &ClipboardManager::itemsChanged);
    EXPECT_EQ(store->mergeImportedHistory({{item}, {}, {}}).imported, 1);
    // Asks the store afresh on each call, because the thumbnail appears on the store's item and
    // not on the local one.
    const auto shownThumbnail = [&] {
        const QList<ClipboardItem> items = store->items();
        return items.isEmpty() ? QImage() : items.first().thumbnail();
    };
    ASSERT_TRUE(waitUntil([&] { return !shownThumbnail().isNull(); }));
    // 400 by 200 scaled by 0.3, so the two to one shape is kept.
    EXPECT_EQ(shownThumbnail().size(), QSize(120, 60));
    EXPECT_GE(changed.count(), 2) << "the merge, then the thumbnails";
}

// A merge's pictures become the history's own off the main thread; once it
// says so, the backup's unpacked folder may go, and the history saved names
// pictures that are in its own folder.
TEST_F(HistoryImportTest, ImportedPicturesNoLongerNeedTheirFolderOnceAdopted)
{
    // Held by pointer so that the callback can delete the folder, picture included, in the middle
    // of the test.
    auto unpacked = std::make_unique<QTemporaryDir>();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QString path = unpacked->filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    ClipboardItem item;
    item.isImage = true;
    item.image = ImageHandle::fromFile(path);

    bool adopted = false;
    EXPECT_EQ(store->mergeImportedHistory({{item}, {}, {}}, [&] {
                  adopted = true;
                  unpacked.reset();
              }).imported,
              1);
    EXPECT_FALSE(adopted) << "told on a later turn";
    ASSERT_TRUE(waitUntil([&] { return adopted; }));
    // Writes out the waiting save, so that the file read below already names the adopted picture.
    store->flushPendingSave();
    const ClipboardItem shown = store->items().first();
    EXPECT_TRUE(shown.image.filePath().startsWith(store->clipboardImageCacheDir()));
    // The source folder is gone by now, so the pixels must come from the store's own copy. PNG is
    // lossless, which allows an exact comparison of colours.
    EXPECT_EQ(shown.image.toImage().pixelColor(10, 10), QColor(Qt::darkMagenta));
    // A separate HistoryFile reads what is on disk, independent of what the running store has in
    // memory.
    const QList<ClipboardItem> reloaded = HistoryFile(dir.path() + QStringLiteral("/ClipboardHistory")).load().items;
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_EQ(reloaded.first().image.toImage().pixelColor(10, 10), QColor(Qt::darkMagenta));
}

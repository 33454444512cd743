// The history read on the history's own thread while the program starts:
// copies made meanwhile stay on top of it, nothing is written until the
// whole history is in, operations on the whole list wait for it, and a
// quit while it is read leaves the file whole.
#include "HeldFile.h"
#include "StoreFixture.h"

#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <atomic>

using namespace quorvane;
using namespace quorvane::test;

namespace {

PasteboardContents textCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

QStringList contentsOf(const QJsonArray& records)
{
    QStringList out;
    for (const QJsonValue& record : records)
        out << record.toObject().value(QStringLiteral("content")).toString();
    return out;
}

class HistoryLoadingTest : public StoreFixture {
protected:
    HistoryLoadingTest() { defaults.set(QStringLiteral("maxRemember"), qint64(100000)); }

    QString historyDir() const { return dir.filePath(QStringLiteral("ClipboardHistory")); }
    QString historyPath() const { return historyDir() + QStringLiteral("/history.json"); }

    // Older texts first in `texts`' order, newest at the top of the file.
    QList<ClipboardItem> history(const QStringList& texts) const
    {
        QList<ClipboardItem> items;
        for (qsizetype i = 0; i < texts.size(); ++i)
            items.append(textAt(texts[i], 3600 + i));
        return items;
    }
    QList<ClipboardItem> longHistory(int count) const
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QStringLiteral("saved text %1").arg(i);
        return history(texts);
    }

    // The bytes of the file a history would be saved as.
    QByteArray fileBytes(const QList<ClipboardItem>& items) const
    {
        QTemporaryDir elsewhere;
        HistoryFile file(elsewhere.filePath(QStringLiteral("h")));
        file.save(items);
        QFile saved(file.historyPath());
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }

    void writeHistory(const QList<ClipboardItem>& items) { HistoryFile(historyDir()).save(items); }

    // `whenAsked`: the read waits for startHistoryRead().
    std::unique_ptr<ClipboardManager> makeLoadingStore(bool whenAsked = false)
    {
        ClipboardManager::Services services{&pasteboard, &front, &defaults, &clock, dir.path(), timings};
        services.loadHistoryInBackground = true;
        services.historyReadWhenAsked = whenAsked;
        auto store = std::make_unique<ClipboardManager>(services);
        lastStore = store.get();
        return store;
    }

    void copy(ClipboardManager& store, const QString& text)
    {
        clock.advance(1000);
        pasteboard.simulateCopy(textCopy(text));
        store.checkClipboard();
        awaitCapture(store);
    }

    QStringList fileContents() const { return contentsOf(savedHistory()); }
};

// The reading thread is held in its read while the user copies: the copies
// are in the list at once, and once the file is in they stay above all of
// it, in the order they were made; a text the file holds as well is kept
// once, as the copy.
TEST_F(HistoryLoadingTest, CopiesMadeWhileTheHistoryIsReadStayOnTopOfIt)
{
    QDir().mkpath(historyDir());
    // Released before the store goes, whatever fails: its thread waits on it.
    std::unique_ptr<ClipboardManager> store;
    HeldFile held(historyPath());
    ASSERT_TRUE(held.made());
    store = makeLoadingStore();

    copy(*store, QStringLiteral("first copy"));
    copy(*store, QStringLiteral("saved b"));
    copy(*store, QStringLiteral("second copy"));
    EXPECT_TRUE(store->isHistoryLoading());
    EXPECT_EQ(contents(store->items()),
              (QStringList{QStringLiteral("second copy"), QStringLiteral("saved b"), QStringLiteral("first copy")}));

    QSignalSpy loaded(store.get(), &ClipboardManager::historyLoaded);
    ASSERT_TRUE(held.release(
        fileBytes(history({QStringLiteral("saved a"), QStringLiteral("saved b"), QStringLiteral("saved c")}))));
    ASSERT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    EXPECT_EQ(loaded.size(), 1);
    const QStringList expected{QStringLiteral("second copy"), QStringLiteral("saved b"), QStringLiteral("first copy"),
                               QStringLiteral("saved a"), QStringLiteral("saved c")};
    EXPECT_EQ(contents(store->items()), expected);

    // The index follows the whole list: a copy of a loaded text replaces it.
    copy(*store, QStringLiteral("saved c"));
    EXPECT_EQ(contents(store->items()).count(QStringLiteral("saved c")), 1);
    EXPECT_EQ(contents(store->items()).first(), QStringLiteral("saved c"));

    store->flushPendingSave();
    EXPECT_EQ(fileContents(), contents(store->items()));
}

// The history is indexed on the reading thread: a copy of a loaded text,
// in whatever canonically equal form, replaces it, as it would had the
// text been copied in this run.
TEST_F(HistoryLoadingTest, ACopyOfALoadedTextInAnotherFormReplacesIt)
{
    writeHistory(history({QStringLiteral("caf\u00e9 au lait"), QStringLiteral("plain")}));
    std::unique_ptr<ClipboardManager> store = makeLoadingStore();
    ASSERT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    ASSERT_EQ(store->items().size(), 2);

    copy(*store, QStringLiteral("cafe\u0301 au lait"));
    const QStringList shown = contents(store->items());
    EXPECT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(HistoryIndex::canonical(shown.first()), QStringLiteral("caf\u00e9 au lait"));
    EXPECT_EQ(shown.last(), QStringLiteral("plain"));
}

// The file has been read on its thread but not yet handed to the list: a
// save then would write the copies alone over the whole history. It waits
// until the history is in, and then writes all of it.
TEST_F(HistoryLoadingTest, NothingIsSavedBeforeTheWholeHistoryIsIn)
{
    const QList<ClipboardItem> saved = longHistory(2000);
    writeHistory(saved);
    const QStringList before = fileContents();
    auto store = makeLoadingStore();

    store->insertToolResult(textAt(QStringLiteral("made while loading"), 0));
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    EXPECT_TRUE(store->isHistoryLoading());
    EXPECT_EQ(fileContents(), before);

    ASSERT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    store->flushPendingSave();
    EXPECT_EQ(fileContents(), QStringList{QStringLiteral("made while loading")} + before);
}

// Quitting while a long history is read ends the reading; whatever point
// it had reached, the file keeps every record, and a copy made meanwhile
// joins them rather than replacing them.
TEST_F(HistoryLoadingTest, QuitWhileTheHistoryIsReadKeepsTheFileWhole)
{
    const struct {
        const char* label;
        bool copyFirst;
        bool flush; // a quit through the menu writes what is due; a store torn down does not
        bool beforeTheRead = false; // the read was held back and not yet asked for
    } cases[] = {
        {"nothing copied, quit", false, true},
        {"copied, quit", true, true},
        {"torn down", false, false},
        {"nothing copied, quit before the read", false, true, true},
        {"copied, quit before the read", true, true, true},
        {"torn down before the read", false, false, true},
    };
    const QList<ClipboardItem> saved = longHistory(10000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeHistory(saved);
        const QStringList before = fileContents();
        auto store = makeLoadingStore(c.beforeTheRead);
        if (c.copyFirst)
            store->insertToolResult(textAt(QStringLiteral("copied at start"), 0));
        if (c.flush)
            store->flushPendingSave();
        store.reset();
        EXPECT_EQ(fileContents(), c.copyFirst ? QStringList{QStringLiteral("copied at start")} + before : before);
    }
}

// A read held back for the start-up: the file is not opened while the
// event loop runs, copies are taken meanwhile, and once asked for the
// history comes in below them. A second request changes nothing.
TEST_F(HistoryLoadingTest, AHeldBackReadStartsWhenAskedFor)
{
    QDir().mkpath(historyDir());
    std::unique_ptr<ClipboardManager> store;
    HeldFile held(historyPath());
    ASSERT_TRUE(held.made());
    store = makeLoadingStore(/*whenAsked=*/true);

    copy(*store, QStringLiteral("early copy"));
    nextTurn();
    EXPECT_TRUE(store->isHistoryLoading());
    // No reader has the file open: a writer could not open it without one.
    const int writer = ::open(QFile::encodeName(historyPath()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0)
        ::close(writer);

    store->startHistoryRead();
    store->startHistoryRead();
    ASSERT_TRUE(held.release(fileBytes(history({QStringLiteral("saved a"), QStringLiteral("saved b")}))));
    ASSERT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    const QStringList items = contents(store->items());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.first(), QStringLiteral("early copy"));
    EXPECT_TRUE(items.contains(QStringLiteral("saved a")) && items.contains(QStringLiteral("saved b")));
}

// A reading told to stop gives nothing back, not part of the history.
TEST_F(HistoryLoadingTest, AStoppedReadingGivesNoItems)
{
    writeHistory(longHistory(50));
    std::atomic<bool> stop{true};
    const HistoryFile::LoadResult result = HistoryFile(historyDir()).load(&stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_FALSE(result.fileMovedAside);
    EXPECT_EQ(HistoryFile(historyDir()).load().items.size(), 50);
}

// Clearing from the picker while the history is read clears all of it:
// the rest of the file is not added back afterwards, and an undo brings
// every item back.
TEST_F(HistoryLoadingTest, AClearWhileTheHistoryIsReadTakesInAllOfIt)
{
    writeHistory(longHistory(3000));
    auto store = makeLoadingStore();
    store->insertToolResult(textAt(QStringLiteral("made while loading"), 0));

    EXPECT_EQ(store->clearAllFromPicker(), 3001);
    EXPECT_FALSE(store->isHistoryLoading());
    nextTurn();
    EXPECT_TRUE(store->items().isEmpty());

    store->undoLastClear();
    EXPECT_EQ(store->items().size(), 3001);
    EXPECT_EQ(store->items().first().content, QStringLiteral("made while loading"));
}

// Items older than the retention period go once the history is in, like
// those of a history read at once.
TEST_F(HistoryLoadingTest, AgedItemsOfTheLoadedHistoryAreSwept)
{
    QList<ClipboardItem> saved = longHistory(3);
    saved.append(textAt(QStringLiteral("two days old"), 2 * 86400));
    writeHistory(saved);
    defaults.set(QStringLiteral("retentionPeriod"), QStringLiteral("1d"));
    auto store = makeLoadingStore();
    ASSERT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return store->items().size() == 3; }));
    EXPECT_FALSE(contents(store->items()).contains(QStringLiteral("two days old")));
}

// A long file is parsed in parts: the records still come out whole and
// in order, a record that is no object is dropped alone, and a file that
// is no JSON array, wherever it goes wrong, is set aside as before.
TEST_F(HistoryLoadingTest, ALongFileReadInPartsKeepsItsOrderAndItsFaults)
{
    writeHistory(longHistory(2500));
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const QJsonArray records = QJsonDocument::fromJson(whole).array();
    ASSERT_EQ(records.size(), 2500);
    const auto compact = [](const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); };
    QJsonArray withNumber = records;
    withNumber[1500] = 5;
    QJsonArray first1000;
    for (int i = 0; i < 1000; ++i)
        first1000.append(records[i]);
    QByteArray trailingComma = compact(first1000);
    trailingComma.insert(trailingComma.size() - 1, ',');

    const struct {
        const char* label;
        QByteArray bytes;
        qsizetype items;
        int undecodable;
        bool setAside;
    } cases[] = {
        {"as saved", whole, 2500, 0, false},
        {"spaced out", "  \n" + QJsonDocument(records).toJson(QJsonDocument::Indented) + "\n", 2500, 0, false},
        {"a number among the records", compact(withNumber), 2499, 1, false},
        {"a comma after the last record", trailingComma, 0, 0, true},
        {"cut short in a later part", whole.left(whole.size() * 3 / 4), 0, 0, true},
        {"a second array after it", whole + "[]", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(historyDir()).removeRecursively();
        QDir().mkpath(historyDir());
        QFile out(historyPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const HistoryFile::LoadResult result = HistoryFile(historyDir()).load();
        EXPECT_EQ(result.items.size(), c.items);
        EXPECT_EQ(result.undecodableRecords, c.undecodable);
        EXPECT_EQ(result.fileMovedAside, c.setAside);
        if (c.items == 2500)
            for (int i : {0, 999, 1000, 2499})
                EXPECT_EQ(result.items[i].content, QStringLiteral("saved text %1").arg(i));
        if (c.items == 2499)
            EXPECT_EQ(result.items[1500].content, QStringLiteral("saved text 1501"));
    }
}

} // namespace

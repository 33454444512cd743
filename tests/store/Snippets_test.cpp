// Snippets: their stored form, the tolerant load, the operations on the
// library and the order lists show them in.
#include "StoreFixture.h"

#include "store/SnippetLibrary.h"

#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using SnippetsTest = StoreFixture;

// The tests store raw JSON under this key before makeStore() to steer a load, and read it back
// with storedArray() to see what a save left. A value that could not be read in full is found
// under the same name with ".unreadable" added.
const QString key = QStringLiteral("pinnedItems");

// Builds an element that loads without complaint, so a test can spoil one field at a time. Each
// call draws a new UUID, so two elements share an identifier only where a test copies it. The
// colour and the last use are left out, as they may be absent.
QJsonObject snippetJson(const QString& title, qint64 sortOrder = 0)
{
    return QJsonObject{{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), title + QStringLiteral(" text")},
                       {QStringLiteral("createdAt"), 700000000.25},
                       {QStringLiteral("sortOrder"), sortOrder},
                       {QStringLiteral("useCount"), 0}};
}

// Reduces a list to its titles, so that one comparison checks order and membership together.
QStringList titles(const QList<PinnedSnippet>& snippets)
{
    QStringList out;
    for (const PinnedSnippet& s : snippets)
        out << s.title;
    return out;
}

TEST_F(SnippetsTest, EverythingSurvivesARoundTripAndAbsentFieldsStayOut)
{
    auto store = makeStore();
    store->addSnippet(QStringLiteral("Plain"), QStringLiteral("plain text"), std::nullopt);
    store->addSnippet(QStringLiteral("Used"), QStringLiteral("  used\ntext "), BoardAccentColor::orange);
    // Time moves on between adding and using, so the time of use checked below differs from the
    // time the snippets were added.
    clock.advance(2500);
    store->recordSnippetUse(store->pinnedItems().at(1).id);

    // No save was asked for: adding and counting a use must have stored the list themselves.
    const QJsonArray stored = storedArray(key);
    ASSERT_EQ(stored.size(), 2);
    // QJsonObject gives its keys sorted, hence the alphabetical list. The comparison is exact, so
    // a colour or last use written as null for the unused snippet would fail here.
    EXPECT_EQ(stored.at(0).toObject().keys(),
              (QStringList{QStringLiteral("content"), QStringLiteral("createdAt"), QStringLiteral("id"),
                           QStringLiteral("sortOrder"), QStringLiteral("title"), QStringLiteral("useCount")}));
    EXPECT_EQ(stored.at(1).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("orange"));

    // A copy of the list, which outlives the store that reset() destroys. The store made
    // afterwards has only the settings to load from.
    const QList<PinnedSnippet> before = store->pinnedItems();
    EXPECT_EQ(before.at(1).useCount, 1);
    EXPECT_EQ(before.at(1).lastUsedAt, clock.now());
    store.reset();
    EXPECT_EQ(makeStore()->pinnedItems(), before);
}

TEST_F(SnippetsTest, LoadSortsByStoredOrderAndTheNextSaveRenumbers)
{
    // The orders are 5, 2 and 2. The two equal ones must keep the sequence they were stored in,
    // which gives second, third, first.
    defaults.set(key, json({snippetJson(QStringLiteral("first"), 5), snippetJson(QStringLiteral("second"), 2),
                            snippetJson(QStringLiteral("third"), 2)}));
    auto store = makeStore();
    EXPECT_EQ(titles(store->pinnedItems()),
              (QStringList{QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("first")}));
    // The snippet now stands at index 2 but still carries the 5 it was stored with, so a position
    // and its sortOrder may differ between a load and the next save.
    EXPECT_EQ(store->pinnedItems().at(2).sortOrder, 5) << "loading writes nothing back";

    // Saving numbers by position, in the settings and in memory alike: 2, 2, 5 become 0, 1, 2.
    store->savePinnedItems();
    const QJsonArray stored = storedArray(key);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored.at(i).toObject().value(QStringLiteral("sortOrder")).toInteger(), i);
    EXPECT_EQ(store->pinnedItems().at(2).sortOrder, 2);
}

// Two stored snippets under one identifier both load, the later under a
// new one, so that each can be edited and deleted on its own; the next save
// keeps the new identifier.
TEST_F(SnippetsTest, SnippetsStoredUnderOneIdentifierAllLoadWithIdentifiersOfTheirOwn)
{
    QJsonObject first = snippetJson(QStringLiteral("first"), 0);
    QJsonObject again = snippetJson(QStringLiteral("again"), 1);
    QJsonObject third = snippetJson(QStringLiteral("third"), 2);
    // Two later elements repeat the identifier, not just one, so the replacements must also differ
    // from each other. The fourth element has its own and must come through unchanged.
    again.insert(QStringLiteral("id"), first.value(QStringLiteral("id")));
    third.insert(QStringLiteral("id"), first.value(QStringLiteral("id")));
    const QJsonObject other = snippetJson(QStringLiteral("other"), 3);
    defaults.set(key, json({first, again, third, other}));
    auto store = makeStore();
    ASSERT_EQ(titles(store->pinnedItems()), (QStringList{"first", "again", "third", "other"}));
    const QList<PinnedSnippet> loaded = store->pinnedItems();
    EXPECT_EQ(uuidText(loaded.at(0).id), first.value(QStringLiteral("id")).toString()) << "the first keeps it";
    EXPECT_EQ(uuidText(loaded.at(3).id), other.value(QStringLiteral("id")).toString());
    // A set drops equal values, so a size of 4 proves that the four identifiers differ. The null
    // UUID is ruled out separately, since a single one would still count as distinct.
    const QSet<QUuid> ids{loaded.at(0).id, loaded.at(1).id, loaded.at(2).id, loaded.at(3).id};
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(QUuid()));

    // Addressed by its new identifier, only the second snippet changes; the one that kept the
    // shared identifier stays "first".
    store->updateSnippet(loaded.at(1).id, QStringLiteral("edited"), QStringLiteral("edited text"));
    EXPECT_EQ(titles(store->pinnedItems()), (QStringList{"first", "edited", "third", "other"}));
    // Three elements were stored under this identifier, yet only one may go.
    store->removeSnippet(loaded.at(0).id);
    EXPECT_EQ(titles(store->pinnedItems()), (QStringList{"edited", "third", "other"}));
    const QJsonArray stored = storedArray(key);
    ASSERT_EQ(stored.size(), 3);
    // The identifier given out during the load is the one now stored, so it stays the same from
    // this save on.
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("id")).toString(), uuidText(loaded.at(1).id));
}

// An element is judged without regard to its neighbours: it either loads, with defaults for what
// may be missing, or is dropped alone while the good one stays.
TEST_F(SnippetsTest, EachElementIsReadOnItsOwn)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change; // applied to a good element
        // False means the element is dropped, logged and kept aside; true means it loads and
        // leaves no trace of trouble.
        bool kept;
    };
    // The fields differ in strictness. A missing or null optional field takes its default, and a
    // colour that is unknown or not a string counts as none. A sortOrder, useCount or lastUsedAt
    // of the wrong type costs the whole element, as does a spoilt id, title, content or createdAt.
    const Case cases[] = {
        {"optional keys absent", [](QJsonObject& o) {
             o.remove(QStringLiteral("sortOrder"));
             o.remove(QStringLiteral("useCount"));
         }, true},
        {"optional keys null", [](QJsonObject& o) {
             o.insert(QStringLiteral("sortOrder"), QJsonValue::Null);
             o.insert(QStringLiteral("lastUsedAt"), QJsonValue::Null);
             o.insert(QStringLiteral("color"), QJsonValue::Null);
         }, true},
        {"unknown colour", [](QJsonObject& o) { o.insert(QStringLiteral("color"), QStringLiteral("magenta")); }, true},
        {"colour not a string", [](QJsonObject& o) { o.insert(QStringLiteral("color"), 3); }, true},
        {"extra key", [](QJsonObject& o) { o.insert(QStringLiteral("extra"), true); }, true},
        {"sortOrder a string", [](QJsonObject& o) { o.insert(QStringLiteral("sortOrder"), QStringLiteral("3")); }, false},
        {"useCount a fraction", [](QJsonObject& o) { o.insert(QStringLiteral("useCount"), 1.5); }, false},
        {"lastUsedAt a string", [](QJsonObject& o) { o.insert(QStringLiteral("lastUsedAt"), QStringLiteral("today")); }, false},
        {"id not a UUID", [](QJsonObject& o) { o.insert(QStringLiteral("id"), QStringLiteral("1234")); }, false},
        {"title missing", [](QJsonObject& o) { o.remove(QStringLiteral("title")); }, false},
        {"content null", [](QJsonObject& o) { o.insert(QStringLiteral("content"), QJsonValue::Null); }, false},
        {"createdAt a string", [](QJsonObject& o) { o.insert(QStringLiteral("createdAt"), QStringLiteral("2025")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger is shared by all cases. Flushing before the file is removed keeps lines of
        // the previous case from turning up in this one's log.
        DiagnosticLogger::shared().flush();
        QFile::remove(DiagnosticLogger::shared().logPath());
        // What an earlier case set aside would otherwise make the checks on this key meaningless.
        defaults.remove(QStringLiteral("pinnedItems.unreadable"));
        QJsonObject element = snippetJson(QStringLiteral("tested"), 1);
        c.change(element);
        defaults.set(key, json({snippetJson(QStringLiteral("good"), 0), element}));

        auto store = makeStore();
        // Fatal on purpose: with a wrong size the test ends here, before at(1) reaches past the
        // end of the list.
        ASSERT_EQ(store->pinnedItems().size(), c.kept ? 2 : 1);
        if (c.kept) {
            const PinnedSnippet& s = store->pinnedItems().at(1);
            EXPECT_FALSE(s.color);
            EXPECT_FALSE(s.lastUsedAt);
            EXPECT_EQ(s.useCount, 0);
            EXPECT_FALSE(log().contains(QStringLiteral("SNIPPETS_PARTIAL_DECODE")));
            EXPECT_FALSE(defaults.contains(QStringLiteral("pinnedItems.unreadable")));
        } else {
            // The counts are exact: the spoilt element is dropped and the good one beside it is
            // loaded.
            EXPECT_TRUE(log().contains(QStringLiteral("SNIPPETS_PARTIAL_DECODE | dropped=1 loaded=1")));
            // The dropped element is not lost with the next save.
            EXPECT_TRUE(defaults.contains(QStringLiteral("pinnedItems.unreadable")));
        }
    }
}

TEST_F(SnippetsTest, AValueThatIsNotAListLoadsNothingAndIsKeptAside)
{
    // Valid JSON, but an object where an array is expected. The bytes are held on to for the
    // comparison at the end.
    const QByteArray object = QJsonDocument(snippetJson(QStringLiteral("alone"))).toJson(QJsonDocument::Compact);
    defaults.set(key, object);
    auto store = makeStore();
    EXPECT_TRUE(store->pinnedItems().isEmpty());
    // That message is about single elements being dropped; here no element was reached at all.
    EXPECT_FALSE(log().contains(QStringLiteral("SNIPPETS_PARTIAL_DECODE")));

    // Adding saves the list and so replaces the value under the main key. By then the old bytes
    // must be under the other key, or they would be gone.
    store->addSnippet(QStringLiteral("new"), QStringLiteral("new"), std::nullopt);
    EXPECT_EQ(storedArray(key).size(), 1);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("pinnedItems.unreadable")), object);
}

TEST_F(SnippetsTest, AddUpdateColourAndUseKeepTheRestOfTheSnippet)
{
    auto store = makeStore();
    store->addSnippet(QStringLiteral("A"), QStringLiteral("a"), std::nullopt);
    // New snippets go to the end and are numbered by position: the first gets 0, the fourth 3.
    EXPECT_EQ(store->pinnedItems().first().sortOrder, 0);
    store->addSnippet(QStringLiteral("B"), QStringLiteral("b"), std::nullopt);
    store->addSnippet(QStringLiteral(" C "), QStringLiteral(" c "), BoardAccentColor::pink);
    store->addSnippet(QStringLiteral("D"), QStringLiteral("d"), std::nullopt);
    EXPECT_EQ(store->pinnedItems().last().sortOrder, 3);
    // Title and text are taken as given, with the spaces around them.
    EXPECT_EQ(store->pinnedItems().at(2).title, QStringLiteral(" C "));

    const PinnedSnippet c = store->pinnedItems().at(2);
    // The use is counted before the edit and the colour change, so the count of 1 checked below
    // shows that neither of them resets it.
    store->recordSnippetUse(c.id);
    store->updateSnippet(c.id, QStringLiteral("C2"), QStringLiteral("c2"));
    store->setSnippetColor(c.id, std::nullopt);
    const PinnedSnippet after = store->pinnedItems().at(2);
    EXPECT_EQ(after.id, c.id);
    EXPECT_EQ(after.createdAt, c.createdAt);
    EXPECT_EQ(after.title, QStringLiteral("C2"));
    EXPECT_EQ(after.content, QStringLiteral("c2"));
    EXPECT_FALSE(after.color);
    EXPECT_EQ(after.useCount, 1);
    EXPECT_EQ(titles(store->pinnedItems()),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C2"), QStringLiteral("D")}));

    // Unknown ids change and store nothing.
    const QByteArray stored = *defaults.dataValue(key);
    const QUuid unknown = QUuid::createUuid();
    store->updateSnippet(unknown, QStringLiteral("x"), QStringLiteral("x"));
    store->setSnippetColor(unknown, BoardAccentColor::red);
    store->recordSnippetUse(unknown);
    store->removeSnippet(unknown);
    // Comparing the stored bytes covers every field and the order at once.
    EXPECT_EQ(defaults.dataValue(key), stored);
}

// The use count decides first and the last use breaks ties. B leads with 5 although it has no last
// use; C and A both have 2, and C was used a day later; D and E, never used, keep their library
// order.
TEST_F(SnippetsTest, UsageOrderPutsMostUsedAndLatestFirst)
{
    auto store = makeStore();
    for (const char* t : {"A", "B", "C", "D", "E"})
        store->addSnippet(QLatin1String(t), QLatin1String(t), std::nullopt);
    // Counts and times are set on a copy and handed back whole, which gives exact values without
    // recording uses one by one.
    QList<PinnedSnippet> list = store->pinnedItems();
    list[0].useCount = 2;
    list[0].lastUsedAt = clock.now().addDays(-1);
    list[1].useCount = 5;
    list[2].useCount = 2;
    list[2].lastUsedAt = clock.now();
    store->setPinnedItems(list);

    EXPECT_EQ(titles(store->displaySnippets()), (QStringList{"A", "B", "C", "D", "E"}));
    StoreSettings s = store->settings();
    s.sortSnippetsByUsage = true;
    store->setSettings(s);
    EXPECT_EQ(titles(store->displaySnippets()), (QStringList{"B", "C", "A", "D", "E"}));
    // Sorting by usage affects only what is displayed; the library keeps its own order.
    EXPECT_EQ(titles(store->pinnedItems()), (QStringList{"A", "B", "C", "D", "E"}));
}

TEST_F(SnippetsTest, RemovingAndMovingRenumberTheStoredOrder)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardManager&)> act;
        QStringList expected;
    };
    // The target of a move is an index into the list as it stood before the move. Moving {0} to 3
    // therefore means the end, B C A, and moving {0, 2} to 1 puts both before B in their old
    // sequence, A C B.
    const Case cases[] = {
        {"remove the first", [](ClipboardManager& m) { m.removeSnippet(m.pinnedItems().first().id); }, {"B", "C"}},
        {"first to the end", [](ClipboardManager& m) { m.moveSnippets({0}, 3); }, {"B", "C", "A"}},
        {"last to the top", [](ClipboardManager& m) { m.moveSnippets({2}, 0); }, {"C", "A", "B"}},
        {"two before the middle", [](ClipboardManager& m) { m.moveSnippets({0, 2}, 1); }, {"A", "C", "B"}},
        {"onto its own place", [](ClipboardManager& m) { m.moveSnippets({1}, 1); }, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive the store of each case. Without this the next store would load the
        // previous case's snippets before adding its own.
        defaults.remove(key);
        auto store = makeStore();
        for (const char* t : {"A", "B", "C"})
            store->addSnippet(QLatin1String(t), QLatin1String(t), std::nullopt);
        c.act(*store);
        EXPECT_EQ(titles(store->pinnedItems()), c.expected);
        const QJsonArray stored = storedArray(key);
        // Fatal, because the loop below indexes the expected titles by stored position.
        ASSERT_EQ(stored.size(), c.expected.size());
        for (int i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored.at(i).toObject().value(QStringLiteral("title")).toString(), c.expected.at(i));
            // The position in the array and the stored number must agree, since a load sorts by
            // the number.
            EXPECT_EQ(stored.at(i).toObject().value(QStringLiteral("sortOrder")).toInteger(), i);
        }
    }
}

// A change to the library shows once, renumbered, and leaves the encoding
// and the writing of the library to the settings' writer: one snippet of
// megabytes costs a change nothing it would wait for.
TEST_F(SnippetsTest, AChangeShowsOnceAndTheLibraryIsEncodedAndWrittenOffTheCallersThread)
{
    // Atomic because the watch may be called from the settings' writer thread as well as from this
    // one.
    std::atomic<int> madeHere{0};
    std::atomic<int> madeElsewhere{0};
    UserDefaults settings(dir.filePath(QStringLiteral("config/settings.json")));
    // The caller is captured once, here on the test's thread. currentThread() inside the body is
    // evaluated wherever the work is done, so the two can be compared.
    settings.setWorkWatch([&, caller = QThread::currentThread()](SettingsWork work, const QString&) {
        if (work == SettingsWork::valueMade)
            ++(QThread::currentThread() == caller ? madeHere : madeElsewhere);
    });
    SnippetLibrary library(settings, clock);
    // More than five million characters, enough to make encoding on the calling thread a real
    // delay.
    library.add(QStringLiteral("Log"), QString(5 * 1024 * 1024, QLatin1Char('l')), std::nullopt);
    for (const char* t : {"A", "B", "C"})
        library.add(QLatin1String(t), QLatin1String(t), std::nullopt);
    // Attached after the four additions, so their signals are not counted.
    QSignalSpy shown(&library, &UserListBase::changed);

    // The changes build on one another. From Log, A, B, C the removal leaves Log, B, C; the move
    // gives C, Log, B; the edit turns the last into Z.
    const struct {
        const char* change;
        std::function<void()> act;
    } changes[] = {
        {"a use counted", [&] { library.recordUse(library.snippets().first().id); }},
        {"one in the middle removed", [&] { library.remove(library.snippets().at(1).id); }},
        {"one moved to the top", [&] { library.move({2}, 0); }},
        {"one edited", [&] { library.update(library.snippets().last().id, QStringLiteral("Z"), QStringLiteral("z")); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        shown.clear();
        c.act();
        EXPECT_EQ(shown.count(), 1);
        for (qsizetype i = 0; i < library.snippets().size(); ++i)
            EXPECT_EQ(library.snippets().at(i).sortOrder, i);
    }
    // The pending work must be finished before the counters are read and before the file is opened
    // a second time.
    settings.flush();
    EXPECT_EQ(madeHere, 0);
    // Only a minimum, as the test does not fix how many changes a single encoding covers.
    EXPECT_GE(madeElsewhere, 1);

    UserDefaults reloaded(settings.filePath());
    SnippetLibrary again(reloaded, clock);
    // A library built on its own starts without the stored snippets until load() is called.
    again.load();
    EXPECT_EQ(again.snippets(), library.snippets());
}

} // namespace

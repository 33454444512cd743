#include "../PickerFixture.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/ItemActions.h"
#include "picker/actions/ItemMenuModel.h"
#include "picker/actions/NotesAndRemindersActions.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakeNotesAndReminders.h"
#include "platform/fake/FakeUrlOpener.h"
#include "platform/fake/FakeUserFolders.h"
#include "ui/AppNotifications.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The menu's entries run through the actions, as a user choosing them.
class ItemMenuActionsTest : public ::testing::Test, public PickerStoreFixture {
protected:
    ItemMenuActionsTest() { workers.setMaxThreadCount(1); }

    ItemActions::Services services()
    {
        ItemActions::Services s;
        s.store = store.get();
        s.results = &results;
        s.urls = &urls;
        s.fileManager = &fileManager;
        s.folders = &folders;
        s.notesAndReminders = &notes;
        s.workers = &workers;
        return s;
    }

    // Chooses the entry titled `title` (searched through submenus) of the
    // item's menu; false when the menu has no such entry.
    bool choose(const ClipboardItem& item, const QString& title)
    {
        ItemMenuContext context;
        context.unavailable = actions.unavailableActions();
        const QList<ItemMenuEntry> menu = ItemMenuModel::build(item, context);
        const ItemMenuEntry* entry = findIn(menu, title);
        if (!entry)
            return false;
        actions.perform(item, *entry, QPoint());
        return true;
    }

    static const ItemMenuEntry* findIn(const QList<ItemMenuEntry>& entries, const QString& title)
    {
        for (const ItemMenuEntry& e : entries) {
            if (e.title == title)
                return &e;
            if (const ItemMenuEntry* inner = findIn(e.children, title))
                return inner;
        }
        return nullptr;
    }

    QString top() const { return store->items().isEmpty() ? QString() : store->items().first().content.toString(); }

    static ItemMenuEntry extractEntry(const QString& kind)
    {
        ItemMenuEntry e;
        e.action = ItemAction::extract;
        e.value = kind;
        return e;
    }

    // One worker, so that a task the test holds keeps the extractions waiting.
    QThreadPool workers;
    ActionResults results{*store};
    FakeUrlOpener urls;
    FakeFileManager fileManager;
    FakeUserFolders folders;
    FakeNotesAndReminders notes;
    ItemActions actions{services()};
    QSignalSpy confirmed{&AppNotifications::shared(), &AppNotifications::actionConfirmed};
    QSignalSpy errors{&AppNotifications::shared(), &AppNotifications::actionError};
};

} // namespace

TEST_F(ItemMenuActionsTest, TextToolsAddTheirResultOnTopAndLeaveTheItem)
{
    const ClipboardItem source = text(QStringLiteral("gro\u00DF\r\nwords   here\nthree"));
    store->setItems({source});

    ASSERT_TRUE(choose(source, QStringLiteral("UPPERCASE")));
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("GROSS\r\nWORDS   HERE\nTHREE"), 30000);
    ASSERT_TRUE(choose(source, QStringLiteral("Remove Line Breaks")));
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("gro\u00DF words here three"), 30000);
    ASSERT_TRUE(choose(source, QStringLiteral("Title Case")));
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("Gro\u00DF\r\nWords   Here\nThree"), 30000);

    ASSERT_EQ(store->items().size(), 4);
    EXPECT_EQ(store->items().last().content, source.content) << "the item itself stays";
    EXPECT_EQ(confirmed.size(), 3);
    EXPECT_EQ(confirmed.last().first().toUuid(), store->items().first().id);
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(pasteboard.contents().text, top()) << "the result is what the next paste gives";
}

TEST_F(ItemMenuActionsTest, CleaningUpTidyTextAddsNoCopyAndPointsAtTheItem)
{
    const ClipboardItem tidy = text(QStringLiteral("Good morning\n\n  indented line"));
    store->setItems({tidy});
    ASSERT_TRUE(choose(tidy, QStringLiteral("Clean Up Formatting")));
    QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 30000);
    EXPECT_EQ(store->items().size(), 1) << "no identical item";
    EXPECT_EQ(confirmed.first().first().toUuid(), tidy.id);

    const ClipboardItem untidy = text(QStringLiteral("Good    morning   "));
    store->setItems({untidy});
    ASSERT_TRUE(choose(untidy, QStringLiteral("Clean Up Formatting")));
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("Good morning"), 30000);
    EXPECT_EQ(store->items().size(), 2);
}

// Every rewrite reads the whole text on a worker: the entry returns at
// once, the program goes on handling its events meanwhile with the item
// marked as being processed, and the result arrives as a new item once it
// is made, the mark gone first. The worker is kept busy here until the
// test lets it go, so the rewrite waits for certain.
TEST_F(ItemMenuActionsTest, EveryRewriteRunsOnAWorkerWithTheItemMarkedMeanwhile)
{
    struct Case {
        const char* entry;
        const char* source;
        const char* result; // none: the item itself is pointed out
    };
    const Case cases[] = {
        {"UPPERCASE", "ab", "AB"},
        {"lowercase", "AB", "ab"},
        {"Title Case", "ab cd", "Ab Cd"},
        {"Remove Line Breaks", "a\nb", "a b"},
        {"Clean Up Formatting", "a   b", "a b"},
        {"Clean Up Formatting", "tidy", nullptr},
        {"Emails (2)", "ann@example.com, bob@example.org and ann@example.com", "ann@example.com\nbob@example.org"},
    };
    QSignalSpy marked(&AppNotifications::shared(), &AppNotifications::processing);
    QSignalSpy unmarked(&AppNotifications::shared(), &AppNotifications::processingDone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        marked.clear();
        unmarked.clear();
        confirmed.clear();
        const ClipboardItem source = text(QString::fromUtf8(c.source));
        store->setItems({source});
        QSemaphore gate;
        auto letGo = qScopeGuard([&] { gate.release(); });
        workers.start([&] { gate.acquire(); });

        ASSERT_TRUE(choose(source, QString::fromUtf8(c.entry)));
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.first().first().toUuid(), source.id);
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        QTRY_VERIFY_WITH_TIMEOUT(handled, 30000);
        EXPECT_EQ(store->items().size(), 1) << "nothing is rewritten on the GUI thread";
        EXPECT_TRUE(unmarked.isEmpty());

        // The mark goes before the result is announced.
        QObject order;
        QStringList steps;
        QObject::connect(&AppNotifications::shared(), &AppNotifications::processingDone, &order,
                [&] { steps << QStringLiteral("done"); });
        QObject::connect(&AppNotifications::shared(), &AppNotifications::actionConfirmed, &order,
                [&] { steps << QStringLiteral("confirmed"); });
        gate.release();
        letGo.dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 30000);
        EXPECT_EQ(steps, (QStringList{QStringLiteral("done"), QStringLiteral("confirmed")}));
        ASSERT_EQ(unmarked.size(), 1);
        EXPECT_EQ(unmarked.first().first().toUuid(), source.id);
        if (c.result) {
            EXPECT_EQ(top(), QString::fromUtf8(c.result));
            EXPECT_EQ(confirmed.first().first().toUuid(), store->items().first().id);
        } else {
            EXPECT_EQ(store->items().size(), 1);
            EXPECT_EQ(confirmed.first().first().toUuid(), source.id);
        }
    }
}

TEST_F(ItemMenuActionsTest, AnExtractionThatEndsAfterItsActionsAreGoneDeliversNothing)
{
    QSemaphore gate;
    const auto letGo = qScopeGuard([&] { gate.release(); });
    workers.start([&] { gate.acquire(); });
    {
        ItemActions::Services s = services();
        ItemActions gone(s);
        gone.perform(text(QStringLiteral("call 555-123-4567")), extractEntry(QStringLiteral("phones")), QPoint());
    }
    gate.release();
    workers.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(ItemMenuActionsTest, LinksOpenInTheBrowserAndSearchesAreEncodedWhole)
{
    ASSERT_TRUE(choose(text(QStringLiteral("  AT&T rates \n")), QStringLiteral("Search the Web")));
    ASSERT_TRUE(choose(text(QStringLiteral("see https://a.example/1 and https://b.example/2")),
                       QStringLiteral("https://b.example/2")));
    ASSERT_TRUE(choose(text(QStringLiteral("https://c.example/path")), QStringLiteral("Open URL")));
    ASSERT_EQ(urls.opened.size(), 3);
    EXPECT_EQ(urls.opened[0].toEncoded(), QByteArray("https://www.google.com/search?q=AT%26T%20rates"));
    EXPECT_EQ(urls.opened[1], QUrl(QStringLiteral("https://b.example/2")));
    EXPECT_EQ(urls.opened[2], QUrl(QStringLiteral("https://c.example/path")));
    EXPECT_TRUE(store->items().isEmpty()) << "opening makes no item";

    // An entry that somehow carries another scheme opens nothing.
    ItemMenuEntry forged;
    forged.action = ItemAction::openURL;
    forged.url = QUrl(QStringLiteral("file:///etc/passwd"));
    actions.perform(text(QStringLiteral("x")), forged, QPoint());
    EXPECT_EQ(urls.opened.size(), 3);
}

TEST_F(ItemMenuActionsTest, MarkdownLinkBecomesTheTopItem)
{
    ASSERT_TRUE(choose(text(QStringLiteral(" https://www.example.com:8443/docs \n")), QStringLiteral("Copy as Markdown Link")));
    EXPECT_EQ(top(), QStringLiteral("[www.example.com](https://www.example.com:8443/docs)"));
    EXPECT_EQ(pasteboard.lastWritten()->value(QStringLiteral("text/plain;charset=utf-8")),
              top().toUtf8());
}

TEST_F(ItemMenuActionsTest, NotesAndRemindersAreOfferedOnlyWhereTheSystemHasThem)
{
    const ClipboardItem source = text(QStringLiteral("   \n  Call the office  \nlater \"now\""));
    ASSERT_TRUE(choose(source, QStringLiteral("Add to Reminders")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.size() == 1; }, 30000));
    EXPECT_EQ(confirmed.first().first().toUuid(), source.id) << "the item's own row is highlighted";
    EXPECT_EQ(notes.addedReminders(), (QStringList{QStringLiteral("Call the office  ")}));

    ASSERT_TRUE(choose(source, QStringLiteral("Add to Notes")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.size() == 2; }, 30000));
    EXPECT_EQ(notes.addedNotes(), (QStringList{QStringLiteral("Call the office  \nlater \"now\"")}));
    EXPECT_TRUE(store->items().isEmpty());

    notes.fails = true;
    ASSERT_TRUE(choose(source, QStringLiteral("Add to Notes")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, 30000));
    EXPECT_EQ(errors.first().first().toString(), NotesAndRemindersActions::notesFailedMessage());
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=notes_add"))) << log().toStdString();

    notes.available = false;
    EXPECT_FALSE(choose(source, QStringLiteral("Add to Notes")));
    EXPECT_FALSE(choose(source, QStringLiteral("Add to Reminders")));

    UnavailableNotesAndReminders none;
    ItemActions::Services s = services();
    s.notesAndReminders = &none;
    const QList<ItemAction> missing = ItemActions(s).unavailableActions();
    EXPECT_TRUE(missing.contains(ItemAction::addToNotes) && missing.contains(ItemAction::addToReminders));
}

TEST(NotesAndRemindersActions, ReminderTitleIsTheFirstLineWithText)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Buy milk\nand bread", "Buy milk"},
        {"   \n  Call the office  \nlater", "Call the office  "},
        {QString(150, u'x'), QString(100, u'x')},
        {" \t\n\r\n ", "Quorvane item"},
        {QStringLiteral("\u2028 \u2029first\u2028second"), "first"},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(NotesAndRemindersActions::reminderTitle(text), title) << text.toStdString();
}

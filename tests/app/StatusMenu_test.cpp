// The tray menu: what it shows for each state, and what its entries ask.
#include "app/StatusMenu.h"

#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Builds the tray menu from a StatusMenu::State, compares the titles it shows, then chooses
// entries and counts the signals StatusMenu sends. The same QMenu is built again for a new state,
// so build() has to replace what was there before. Entries are found by the title they show, so
// rewording one means changing it here too. The state carries its own time, which keeps the
// countdown texts independent of the real clock.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Separators become "---", so one comparison covers the order of the entries and their grouping.
QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return out;
}

// Matches the whole title and does not look into submenus: the pause lengths have to be searched
// for in the submenu itself. Callers that use the result directly rely on the title being there.
QAction* find(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

TEST(StatusMenuTest, ResumeTitleCountsMinutesAndSeconds)
{
    struct Case {
        std::optional<qint64> secondsLeft;
        const char* title;
    };
    // A minute is split off from 60 seconds on, so 60 reads "1m 0s" and 61 "1m 1s". A time already
    // past counts as 0s left. An end 500 years away reads like no end at all. The cast comes first
    // because the product, 15768000000, does not fit a 32-bit int.
    const Case cases[] = {
        {59, "Resume capture (paused \u2014 59s left)"},
        {60, "Resume capture (paused \u2014 1m 0s left)"},
        {61, "Resume capture (paused \u2014 1m 1s left)"},
        {-5, "Resume capture (paused \u2014 0s left)"},
        {std::nullopt, "Resume capture (paused until you resume)"},
        {qint64(500) * 365 * 86400, "Resume capture (paused until you resume)"},
    };
    for (const Case& c : cases) {
        // An empty secondsLeft becomes an empty end time, which is a pause without end, not one
        // that ends now.
        const std::optional<QDateTime> until =
            c.secondsLeft ? std::optional(kNow.addSecs(*c.secondsLeft)) : std::nullopt;
        EXPECT_EQ(StatusMenu::resumeTitle(until, kNow), QString::fromUtf8(c.title));
    }
}

TEST(StatusMenuTest, EntriesFollowTheStateOfTheMoment)
{
    StatusMenu builder;
    QMenu menu;
    StatusMenu::State state;
    state.now = kNow;
    // Apart from the time, the state is left at its defaults: capture is running and nothing is
    // wrong, so no warning shows.
    builder.build(menu, state);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Open Quorvane"), QStringLiteral("---"),
                                         QStringLiteral("Pause capture"), QStringLiteral("---"),
                                         QStringLiteral("Settings..."), QStringLiteral("---"),
                                         QStringLiteral("About Quorvane"), QStringLiteral("How to Use Quorvane"),
                                         QStringLiteral("Report a Problem\u2026"), QStringLiteral("Check for Updates..."),
                                         QStringLiteral("---"), QStringLiteral("Quit Quorvane")}));
    EXPECT_EQ(find(menu, QStringLiteral("Settings..."))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));

    state.inputControlGranted = false;
    state.keyboardBlocked = true;
    state.captureSnoozed = true;
    state.snoozedUntil = kNow.addSecs(61);
    builder.build(menu, state);
    const QStringList shown = titles(menu);
    // The plain menu has 12 entries. The five more stand above the capture entry, which moves from
    // index 2 to index 7.
    ASSERT_EQ(shown.size(), 17);
    EXPECT_EQ(shown.at(2), QStringLiteral("---"));
    EXPECT_EQ(shown.at(3), QStringLiteral("\u26A0 Keyboard Input Is Blocked by Another App"));
    // Trimmed so that the words are compared without any spaces that indent the line.
    EXPECT_EQ(shown.at(4).trimmed(), QStringLiteral("Lock and unlock your screen to clear it"));
    // The warning only informs, so it cannot be chosen.
    EXPECT_FALSE(find(menu, shown.at(3))->isEnabled());
    EXPECT_EQ(shown.at(7), QStringLiteral("Resume capture (paused \u2014 1m 1s left)"));
    // The first build gave the menu a pause submenu, and a paused state has none. No events run
    // between the rebuild and this count, so build() itself must have taken the old submenu off
    // the menu.
    EXPECT_EQ(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 0) << "no pause submenu left behind";
}

TEST(StatusMenuTest, EntriesAskForTheirAction)
{
    StatusMenu builder;
    QMenu menu;
    StatusMenu::State state;
    state.now = kNow;
    builder.build(menu, state);
    // The signals come from the builder, not from the menu, so the spies watch the builder.
    QSignalSpy pause(&builder, &StatusMenu::pauseRequested);
    QSignalSpy open(&builder, &StatusMenu::openPickerRequested);
    QSignalSpy quit(&builder, &StatusMenu::quitRequested);

    find(menu, QStringLiteral("Open Quorvane"))->trigger();
    QMenu* sub = find(menu, QStringLiteral("Pause capture"))->menu();
    ASSERT_TRUE(sub);
    QList<int> asked;
    for (const char* title : {"5 minutes", "15 minutes", "1 hour", "Until I resume"}) {
        find(*sub, QString::fromUtf8(title))->trigger();
        // Taking the signal out ties each length to the title just chosen. It must have been sent
        // by the time trigger() returns.
        asked << pause.takeLast().at(0).toInt();
    }
    // Lengths are sent in seconds, 5 minutes as 300; the open-ended pause has a value of its own.
    EXPECT_EQ(asked, (QList<int>{300, 900, 3600, StatusMenu::untilResumed}));
    QSignalSpy updates(&builder, &StatusMenu::checkForUpdatesRequested);
    find(menu, QStringLiteral("Check for Updates..."))->trigger();
    EXPECT_EQ(updates.count(), 1);
    QSignalSpy guide(&builder, &StatusMenu::quickGuideRequested);
    QSignalSpy report(&builder, &StatusMenu::reportProblemRequested);
    find(menu, QStringLiteral("How to Use Quorvane"))->trigger();
    find(menu, QStringLiteral("Report a Problem\u2026"))->trigger();
    EXPECT_EQ(guide.count(), 1);
    EXPECT_EQ(report.count(), 1);
    QSignalSpy settings(&builder, &StatusMenu::settingsRequested);
    QSignalSpy about(&builder, &StatusMenu::aboutRequested);
    find(menu, QStringLiteral("Settings..."))->trigger();
    find(menu, QStringLiteral("About Quorvane"))->trigger();
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(about.count(), 1);
    find(menu, QStringLiteral("Quit Quorvane"))->trigger();
    // Counted last, so these also show that no other entry asked to open the picker or to quit.
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(quit.count(), 1);

    // No end time is set, so the title is the one without a countdown.
    state.captureSnoozed = true;
    builder.build(menu, state);
    QSignalSpy resume(&builder, &StatusMenu::resumeRequested);
    find(menu, QStringLiteral("Resume capture (paused until you resume)"))->trigger();
    EXPECT_EQ(resume.count(), 1);
}

// Choosing a pause rebuilds the menu while the pause submenu is still
// delivering the click; the submenu must outlive its own signal.
TEST(StatusMenuTest, RebuildFromInsideTheSubmenusClickKeepsTheSubmenuUntilItReturns)
{
    StatusMenu builder;
    QMenu menu;
    StatusMenu::State state;
    state.now = kNow;
    builder.build(menu, state);
    // The QPointer turns null when the submenu is deleted, which lets the test watch its life
    // without owning it.
    QPointer<QMenu> sub = find(menu, QStringLiteral("Pause capture"))->menu();
    ASSERT_TRUE(sub);
    bool aliveInsideSignal = false;
    // Runs inside the click, since sender and receiver share a thread: the rebuild happens while
    // the submenu's own mouse handling is still on the stack.
    QObject::connect(&builder, &StatusMenu::pauseRequested, &builder, [&] {
        builder.build(menu, state);
        aliveInsideSignal = !sub.isNull();
    });

    // The submenu is shown and clicked for real, because trigger() would bypass the mouse handling
    // that must survive the rebuild.
    sub->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub.data(), 30000));
    QAction* fiveMinutes = find(*sub, QStringLiteral("5 minutes"));
    QTest::mouseClick(sub.data(), Qt::LeftButton, {}, sub->actionGeometry(fiveMinutes).center());

    EXPECT_TRUE(aliveInsideSignal);
    // Waits with events running, because the old submenu is deleted only after its click has
    // returned.
    QTRY_VERIFY(sub.isNull());
    EXPECT_TRUE(find(menu, QStringLiteral("Pause capture"))->menu()) << "the new menu has its own submenu";
}

// The keys shown beside "Settings..." and "Quit Quorvane" work while the
// menu is open.
TEST(StatusMenuTest, TheKeysShownBesideEntriesWorkWhileTheMenuIsOpen)
{
    struct Case {
        QKeyCombination keys;
        // SIGNAL() gives a string, so different signals fit in one table and QSignalSpy can take
        // them by name.
        const char* signal;
    };
    const Case cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), SIGNAL(settingsRequested())},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Q), SIGNAL(quitRequested())},
    };
    // Each chord gets a menu of its own, since choosing an entry closes the one that is open.
    for (const Case& c : cases) {
        StatusMenu status;
        QMenu menu;
        status.build(menu, StatusMenu::State{.now = kNow});
        EXPECT_EQ(find(menu, QStringLiteral("Quit Quorvane"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QSignalSpy asked(&status, c.signal);
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(asked.count(), 1) << c.signal;
        EXPECT_FALSE(menu.isVisible()) << "the menu closes as its entry is chosen";
    }
    StatusMenu status;
    QMenu menu;
    status.build(menu, StatusMenu::State{.now = kNow});
    QSignalSpy quit(&status, &StatusMenu::quitRequested);
    QSignalSpy settings(&status, &StatusMenu::settingsRequested);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Ctrl+W belongs to no entry, so it must neither send a signal nor close the menu.
    QTest::keyClick(&menu, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(quit.count() + settings.count(), 0) << "a chord no entry shows chooses nothing";
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

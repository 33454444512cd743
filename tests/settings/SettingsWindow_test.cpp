// The window around the tabs: its sidebar, the tab kept while it is
// closed, the openers that bring it forward on a tab (also when asked
// before it exists), and the About, Shortcuts and Boards tabs.
#include "FocusRingProbe.h"
#include "SettingsFixture.h"
#include "boards/BoardRowText.h"
#include "ui/AppNotifications.h"
#include "app/SettingsOpener.h"
#include "ui/KeyboardOwner.h"
#include "settings/SettingsSidebar.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QScrollBar>
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives the real settings window on the fixture's fakes with clicks, key presses and accessible
// actions, then checks the window's state and what reached the store, the settings file or the
// recorder lists. Tests use either the fixture's own window, through makeWindow and showWindow, or
// one held by an opener, whose factory counts each window it builds. Optional services decide
// which tabs and buttons exist, so a test sets them before the window or tab is constructed.
// Closing a window only hides it, and several tests rely on its widgets living on.
class SettingsWindowTest : public SettingsFixture {
protected:
    // An opener that makes this fixture's window and counts the makings.
    std::unique_ptr<SettingsOpener> makeOpener()
    {
        return std::make_unique<SettingsOpener>(
            [this] {
                // The services are read when the opener calls this, not when the opener is made.
                // The window goes to the opener, so the fixture's own window pointer stays null
                // and tests reach it through the opener. The lambda holds this, so the opener must
                // not outlive the fixture.
                ++windowsMade;
                return std::make_unique<SettingsWindow>(services);
            },
            keyboard);
    }
    int windowsMade = 0;
    // Points at the base class's front, which is constructed before this member and destroyed
    // after it.
    KeyboardOwner keyboard{&front};
};

TEST_F(SettingsWindowTest, TheSidebarListsTheTabsThatExistInOrder)
{
    SettingsWindow& w = makeWindow();
    EXPECT_EQ(w.tabs(), (QList<SettingsTab>{SettingsTab::general, SettingsTab::clipboard, SettingsTab::privacy,
                                            SettingsTab::snippets, SettingsTab::shortcuts, SettingsTab::about}))
        << "no AI, backup or boards pages yet";
    EXPECT_EQ(w.selectedTab(), SettingsTab::general);
    // Asking for a tab the window doesn't have returns false and leaves the selection alone.
    EXPECT_FALSE(w.selectTab(SettingsTab::ai));
    EXPECT_EQ(w.selectedTab(), SettingsTab::general);
    for (SettingsTab tab : w.tabs())
        EXPECT_EQ(w.sidebar()->item(tab)->accessibleName(), sidebarLabel(tab));
    EXPECT_GE(w.minimumWidth(), 560);
    EXPECT_GE(w.minimumHeight(), 580);

    services.sampleFileContent = [] { return QStringLiteral("# sample\n"); };
    // Replaces the fixture's window, which destroys the first one; w must not be used from here
    // on.
    SettingsWindow& withBoards = makeWindow();
    EXPECT_TRUE(withBoards.hasTab(SettingsTab::boards));
    // Boards is placed directly after snippets, not appended at the end.
    EXPECT_EQ(withBoards.tabs().indexOf(SettingsTab::boards), withBoards.tabs().indexOf(SettingsTab::snippets) + 1);
}

TEST_F(SettingsWindowTest, SettingsTabRawValuesAreExact)
{
    // The round trip runs over all nine values, including tabs such as ai that a window may leave
    // out.
    for (SettingsTab tab : allSettingsTabs())
        EXPECT_EQ(settingsTabFromRaw(rawValue(tab)), tab);
    // Parsing neither folds case nor trims spaces; anything but the exact value gives no tab.
    EXPECT_EQ(settingsTabFromRaw(QStringLiteral("About")), std::nullopt);
    EXPECT_EQ(settingsTabFromRaw(QStringLiteral(" about")), std::nullopt);
    EXPECT_EQ(allSettingsTabs().size(), 9);
}

TEST_F(SettingsWindowTest, ClickingTheSidebarShowsThePageAndClosingKeepsIt)
{
    SettingsWindow& w = showWindow();
    click(w.sidebar()->item(SettingsTab::snippets));
    EXPECT_EQ(w.selectedTab(), SettingsTab::snippets);
    EXPECT_TRUE(w.snippetsTab()->isVisible());
    EXPECT_FALSE(w.generalTab()->isVisible());

    // Typed text and the tab survive closing the window.
    click(w.snippetsTab()->addButton());
    w.snippetsTab()->contentField()->setPlainText(QStringLiteral("half written"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    // showWindow selects the tab it is given, and its default is general, so the tab kept by the
    // closed window has to be passed in. No new window is made, which is why the typed text can
    // still be there.
    showWindow(w.selectedTab());
    EXPECT_EQ(w.selectedTab(), SettingsTab::snippets);
    EXPECT_EQ(w.snippetsTab()->contentField()->toPlainText(), QStringLiteral("half written"));
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowOnceNoControlTakesIt)
{
    SettingsWindow& w = showWindow(SettingsTab::snippets);
    click(w.snippetsTab()->addButton());
    QPlainTextEdit* field = w.snippetsTab()->contentField();
    field->setFocus();
    field->setPlainText(QStringLiteral("half written"));
    // The key is sent to the focused text field, not to the window, so the window closes only if
    // the field lets Escape through. The draft has to survive this way of closing too.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    showWindow(SettingsTab::snippets);
    EXPECT_EQ(w.snippetsTab()->contentField()->toPlainText(), QStringLiteral("half written"));

    QTest::keyClick(&w, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(w.isVisible()) << "only a plain Escape";
}

// Screen readers and test tools act on controls through their accessible
// actions, which toggle a checkable button without clicking it.
TEST_F(SettingsWindowTest, AssistiveToolsSwitchTabsAndFlipSwitches)
{
    SettingsWindow& w = showWindow();
    // Takes the toggle action where a control offers one and falls back to press. A failed ASSERT
    // in here returns from the lambda only, and the test goes on with its next line.
    const auto act = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        QAccessibleActionInterface* actions = accessible->actionInterface();
        const QStringList names = actions->actionNames();
        const QString action = names.contains(QAccessibleActionInterface::toggleAction())
                                   ? QAccessibleActionInterface::toggleAction()
                                   : QAccessibleActionInterface::pressAction();
        ASSERT_TRUE(names.contains(action)) << names.join(QLatin1Char(',')).toStdString();
        actions->doAction(action);
    };
    act(w.sidebar()->item(SettingsTab::privacy));
    EXPECT_EQ(w.selectedTab(), SettingsTab::privacy);
    EXPECT_TRUE(w.privacyTab()->isVisible());

    // Toggling changes the checked state without a click signal, so a switch that saved its
    // setting only on a click would fail here.
    act(w.privacyTab()->row(QStringLiteral("Capture window title"))->toggle());
    // stored flushes pending changes and reads the file through a fresh object, so this proves
    // that the value reached the disk and not just memory.
    EXPECT_EQ(stored(QStringLiteral("captureWindowTitle")), QVariant(false));

    act(w.sidebar()->item(SettingsTab::clipboard));
    act(w.clipboardTab()->durationButton(SessionLength::Option::oneHour));
    // The new length may reach the store a little after the action, hence the wait. One hour is
    // 3600 seconds.
    EXPECT_TRUE(waitUntil([&] { return store->settings().sessionDuration == 3600; }));
}

TEST_F(SettingsWindowTest, EveryControlHasANameForAssistiveTools)
{
    // These services, the snippet and the exclusion bring in the boards page, the guide button and
    // list rows, so that their controls are checked as well.
    services.sampleFileContent = [] { return QStringLiteral("# sample\n"); };
    services.loadSampleBoard = [] {};
    services.showQuickGuide = [] {};
    store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), std::nullopt);
    StoreSettings settings = store->settings();
    settings.customExcludedBundleIDs = {QStringLiteral("gimp")};
    store->setSettings(settings);
    SettingsWindow& w = showWindow();
    nextTurn();
    int controls = 0;
    // findChildren also returns widgets on pages that are not showing, so there is no need to
    // visit each tab.
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        // Buttons are checked even when they refuse keyboard focus, since a screen reader can
        // still reach and press them.
        if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget))
            continue;
        // A page's scroll area is a Tab stop (its arrows scroll it), so it
        // is named too; scroll bars and the private parts of Qt's widgets
        // are read through the control they belong to.
        if (qobject_cast<QScrollBar*>(widget) || widget->inherits("QStackedWidget")
            || widget->inherits("QComboBoxPrivateContainer") || widget->inherits("QComboBoxListView"))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(accessible);
        ++controls;
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    // Keeps the loop from passing just because it found next to nothing to check.
    EXPECT_GT(controls, 40);
}

TEST_F(SettingsWindowTest, TheOpenerMakesTheWindowOnceAndRemembersATabAskedForEarlier)
{
    auto opener = makeOpener();
    // With no window yet, the tab is only remembered. Opening the settings uses it once and clears
    // it, so a later opening isn't pulled back to privacy.
    opener->requestTab(SettingsTab::privacy);
    EXPECT_EQ(windowsMade, 0) << "asking for a tab does not open the window";
    EXPECT_EQ(opener->pendingTab(), SettingsTab::privacy);

    opener->openSettings();
    ASSERT_TRUE(opener->window());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opener->window(), 30000));
    EXPECT_EQ(opener->window()->selectedTab(), SettingsTab::privacy);
    EXPECT_EQ(opener->pendingTab(), std::nullopt);

    opener->window()->selectTab(SettingsTab::clipboard);
    opener->window()->close();
    // This reopens the hidden window, so the count stays at 1 and the tab chosen inside the window
    // is kept.
    opener->openSettings();
    EXPECT_EQ(windowsMade, 1);
    EXPECT_TRUE(opener->window()->isVisible());
    EXPECT_EQ(opener->window()->selectedTab(), SettingsTab::clipboard) << "reopens on the tab it was left on";

    opener->requestTab(SettingsTab::about);
    EXPECT_EQ(opener->window()->selectedTab(), SettingsTab::about) << "an open window switches at once";

    // Drops the window itself, and the tab it was on goes with it: the next opening builds a
    // second window, which starts on general.
    opener->closeAndForget();
    EXPECT_EQ(opener->window(), nullptr);
    opener->openSettings();
    EXPECT_EQ(windowsMade, 2);
    EXPECT_EQ(opener->window()->selectedTab(), SettingsTab::general);
}

// However the window comes to show a page, the keyboard in its list of
// pages is on that page's entry: a screen reader names the page shown, and
// Down goes on from it.
TEST_F(SettingsWindowTest, TheKeyboardInThePageListIsOnThePageShown)
{
    auto opener = makeOpener();
    const auto keyboardOn = [&] {
        // Asks the window for its own focus widget, which is known even while the window is not
        // the active one; the application's focus widget would be null then.
        QWidget* focus = opener->window()->focusWidget();
        return focus ? focus->accessibleName() : QStringLiteral("nothing");
    };
    // The rows share one opener and run in order, each starting from the state the last one left:
    // privacy, about, clipboard, then a new window on general. Reordering them changes what they
    // test.
    const struct {
        const char* how;
        std::function<void()> open;
        SettingsTab shown;
    } openings[] = {
        {"asked for before the window exists", [&] { opener->requestTab(SettingsTab::privacy); opener->openSettings(); },
         SettingsTab::privacy},
        {"switched while open", [&] { opener->requestTab(SettingsTab::about); }, SettingsTab::about},
        {"reopened on the page left", [&] {
             opener->window()->selectTab(SettingsTab::clipboard);
             opener->window()->close();
             opener->openSettings();
         }, SettingsTab::clipboard},
        {"made again", [&] { opener->closeAndForget(); opener->openSettings(); }, SettingsTab::general},
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.how);
        opening.open();
        ASSERT_TRUE(opener->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opener->window(), 30000));
        ASSERT_EQ(opener->window()->selectedTab(), opening.shown);
        EXPECT_EQ(keyboardOn(), sidebarLabel(opening.shown));
    }
    // Down from the page shown goes to the next page, as in any group.
    opener->window()->activateWindow();
    // The last opening left the window on general, so Down must land on clipboard, the second
    // entry.
    QTest::keyClick(opener->window()->focusWidget(), Qt::Key_Down);
    EXPECT_EQ(opener->window()->selectedTab(), SettingsTab::clipboard);
}

TEST_F(SettingsWindowTest, AboutShowsTheVersionAndItsButtonsAsk)
{
    AboutTab& about = *showWindow(SettingsTab::about).aboutTab();
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("Version 1.4.2"));
    // An empty version shows a question mark instead of a bare label.
    EXPECT_EQ(AboutTab::versionText(QString()), QStringLiteral("Version ?"));
    EXPECT_EQ(about.quickGuideButton(), nullptr) << "no guide to offer yet";
    click(about.rerunSetupButton());
    EXPECT_EQ(rerunRequests, 1);
    click(about.webPageButton());
    ASSERT_EQ(openedUrls.size(), 1);
    // The button's text is expected to be the host of the link it opens, so the two can't drift
    // apart.
    EXPECT_EQ(openedUrls.first().host(), about.webPageButton()->text());

    int guides = 0;
    services.showQuickGuide = [&] { ++guides; };
    // The tab already shown was built without a guide, so a second one is constructed with the
    // service set. It has to be shown, because click refuses a hidden button.
    AboutTab withGuide(services);
    withGuide.show();
    click(withGuide.quickGuideButton());
    EXPECT_EQ(guides, 1);
}

TEST_F(SettingsWindowTest, ShortcutKeysAreCapsExceptTheWordsBetweenThem)
{
    const QList<ShortcutsTab::Shortcut>& table = ShortcutsTab::shortcuts();
    ASSERT_GE(table.size(), 11);
    EXPECT_EQ(table.at(1).keys, (QStringList{QStringLiteral("Hold"), QStringLiteral("Ctrl"), QStringLiteral("V")}));
    EXPECT_EQ(table.at(4).keys, (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("V")}));
    EXPECT_TRUE(ShortcutsTab::isSeparatorWord(table.at(3).keys.at(1)));
    // The word between two keys is an en dash. A plain hyphen is a key in its own right and gets a
    // cap, as does Hold, although it is a word.
    EXPECT_EQ(table.at(3).keys.at(1), QStringLiteral("\u2013"));
    EXPECT_TRUE(ShortcutsTab::isSeparatorWord(QStringLiteral("or")));
    EXPECT_FALSE(ShortcutsTab::isSeparatorWord(QStringLiteral("-")));
    EXPECT_FALSE(ShortcutsTab::isSeparatorWord(QStringLiteral("Hold")));
    EXPECT_EQ(KeyCapsView::horizontalPadding(QStringLiteral("V")), 6);
    EXPECT_EQ(KeyCapsView::horizontalPadding(QStringLiteral("\u2191")), 6);
    EXPECT_EQ(KeyCapsView::horizontalPadding(QStringLiteral("Esc")), 8);
    // The letter and its combining accent are two code units but one visible character, so the
    // narrow padding of 6 applies and not the 8 of longer names.
    EXPECT_EQ(KeyCapsView::horizontalPadding(QStringLiteral("e\u0301")), 6) << "one character as a reader sees it";
    bool quickWipe = false;
    // Looks through the whole table, so this row may move without breaking the test, unlike the
    // rows read by index above.
    for (const ShortcutsTab::Shortcut& s : table)
        quickWipe = quickWipe || s.keys == QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("Backspace")};
    EXPECT_TRUE(quickWipe);

    // What the program binds, all of it: every board item's key (1-9, 0,
    // A-Z, as its rows name them) read back from the board row's ranges,
    // and Ctrl+Space beside Ctrl+Click.
    const auto row = [&](const QString& text) {
        for (const ShortcutsTab::Shortcut& s : table)
            if (s.text == text)
                return s.keys;
        // Records the failure and returns an empty list; callers that index into the result must
        // check its size first.
        ADD_FAILURE() << "no row " << text.toStdString();
        return QStringList();
    };
    const QStringList board = row(QStringLiteral("Paste from board"));
    ASSERT_GE(board.size(), 3);
    EXPECT_EQ(board.mid(0, 2), (QStringList{QStringLiteral("Super"), QStringLiteral("Alt")}));
    QString listed;
    // Starts after the two modifiers. For the entries 1, en dash, 9, the 1 is added as itself, the
    // dash adds 2 to 8, and the 9 is added on its own turn, so neither end is counted twice.
    for (qsizetype i = 2; i < board.size(); ++i) {
        if (board[i] == QStringLiteral("\u2013")) {
            // A dash needs a key on both sides. Requiring i to be above 2 also keeps the modifier
            // Alt from being taken as the start of a range.
            ASSERT_TRUE(i > 2 && i + 1 < board.size());
            for (char16_t c = board[i - 1][0].unicode() + 1; c < board[i + 1][0].unicode(); ++c)
                listed += QChar(c);
        } else if (!ShortcutsTab::isSeparatorWord(board[i])) {
            listed += board[i];
        }
    }
    QString bound;
    // The index runs up until there is no key for it, so the count comes from the bindings
    // themselves: 9 digits, then 0, then 26 letters make 36.
    for (int index = 0; BoardRowText::hotkeyKey(index); ++index)
        bound += *BoardRowText::hotkeyKey(index);
    EXPECT_EQ(bound.size(), 36);
    // Compares the order as well as the set, so the shortcuts page must list the keys in the order
    // in which board items get them.
    EXPECT_EQ(listed, bound);
    const QStringList select = row(QStringLiteral("Multi-select"));
    // Joining with spaces makes neighbouring caps searchable as one phrase, whatever else the row
    // contains.
    EXPECT_TRUE(select.join(QLatin1Char(' ')).contains(QStringLiteral("Ctrl Click")));
    EXPECT_TRUE(select.join(QLatin1Char(' ')).contains(QStringLiteral("Ctrl Space")));

    // Two equal keys make two caps, and a cap row is as wide as its caps.
    KeyCapsView twice({QStringLiteral("Ctrl"), QStringLiteral("Ctrl")});
    KeyCapsView once({QStringLiteral("Ctrl")});
    // Strictly more than double, because the gap between the caps adds to the two widths. Merging
    // equal keys into one cap would give only the single width.
    EXPECT_GT(twice.sizeHint().width(), 2 * once.sizeHint().width());
}

TEST_F(SettingsWindowTest, BoardsTabSavesTheSampleAndBringsTheHintBack)
{
    services.sampleFileContent = [] { return QStringLiteral("# Quorvane Sample Board\n\n## Greeting\nHello\n"); };
    int samplesLoaded = 0;
    services.loadSampleBoard = [&] { ++samplesLoaded; };
    const QString target = dir.filePath(QStringLiteral("quorvane-sample.txt"));
    std::optional<QString> chosen = target;
    // Stands in for the file dialog. It captures chosen by reference, so each later assignment
    // changes the answer to the next click: a good path, a path in a missing folder, then no
    // choice.
    services.chooseSampleFileLocation = [&](QWidget*) { return chosen; };
    BoardsSettingsTab& boards = *showWindow(SettingsTab::boards).boardsTab();

    click(boards.trySampleButton());
    EXPECT_EQ(samplesLoaded, 1);

    click(boards.saveSampleButton());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# Quorvane Sample Board\n\n## Greeting\nHello\n"));
    // takeLast also removes the toast, which lets the check after the failed save prove that no
    // further one was shown.
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Sample saved"));

    // The folder doesn't exist and saving must not create it, so the write fails and the user gets
    // a warning in place of the toast.
    chosen = dir.filePath(QStringLiteral("no-such-folder/quorvane-sample.txt"));
    click(boards.saveSampleButton());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Could not save sample: ")));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(*chosen));

    chosen.reset();
    click(boards.saveSampleButton());
    // Still the one warning from the failed save: an empty choice counts as a cancel, not as an
    // error.
    EXPECT_EQ(warnings.size(), 1) << "a cancelled choice does nothing";

    // The stored key marks the hint as already seen. The button removes the key, and a second
    // click with nothing left to remove still confirms with the same toast.
    defaults.set(BoardsSettingsTab::hintKey(), true);
    click(boards.showHintButton());
    EXPECT_FALSE(defaults.contains(BoardsSettingsTab::hintKey()));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Hint will appear next time you open a board"));
    click(boards.showHintButton());
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Hint will appear next time you open a board"));
}

TEST_F(SettingsWindowTest, TheKeyboardAloneTriesTheSampleBoard)
{
    services.sampleFileContent = [] { return QStringLiteral("# Quorvane Sample Board\n"); };
    int samplesLoaded = 0;
    services.loadSampleBoard = [&] { ++samplesLoaded; };
    SettingsWindow& w = showWindow(SettingsTab::boards);
    ASSERT_TRUE(w.boardsTab());
    w.activateWindow();
    // Key focus depends on the window being active, so the Tab presses must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30000));
    PillButton* trySample = w.boardsTab()->trySampleButton();

    // Tab goes round the window's controls and comes to the button.
    for (int presses = 0; presses < 100 && !trySample->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
    ASSERT_TRUE(trySample->hasFocus());
    EXPECT_GT(ringPixels(*trySample), trySample->width()) << "a ring shows on the accent capsule";
    trySample->setFocus(Qt::TabFocusReason);

    // Space, Return and the keypad's Enter are three different keys, so each is pressed in turn.
    // The count rising by exactly one each time shows that no press loads the sample twice.
    QTest::keyClick(trySample, Qt::Key_Space);
    EXPECT_EQ(samplesLoaded, 1);
    QTest::keyClick(trySample, Qt::Key_Return);
    EXPECT_EQ(samplesLoaded, 2);
    QTest::keyClick(trySample, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(samplesLoaded, 3);
}

} // namespace

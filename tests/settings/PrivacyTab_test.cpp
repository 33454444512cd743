// The Privacy tab: the switches write their settings at once, excluded
// applications come from the installed ones and are skipped by capture,
// memory-only history wipes the history folder and brings it back, the
// retention choice sweeps at once, and the card names the real folder.
#include "SettingsFixture.h"
#include "platform/ApplicationNames.h"
#include "settings/ApplicationChooser.h"
#include "settings/ExcludedAppRows.h"
#include "settings/ExcludedApps.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives the Privacy tab through its real controls and checks what the rest of the program sees of
// it: stored values, the history in the store, files on disk, log lines and toasts. The tests
// share the fixture's store, installed applications, services and message lists, and reach the tab
// through `tab()`, which shows the window. Entries are installed and services replaced before that
// call, so the tab opens on them. Some results are there as soon as a click returns, while rows,
// sweeps and wipes finish later, so those checks first run a turn of the event loop or wait on a
// condition.
class PrivacyTabTest : public SettingsFixture {
protected:
    // Shows the window on each call, so a test calls it once and keeps the reference. That
    // reference stays good when the window is hidden and shown again, which the tests on
    // unavailable features rely on.
    PrivacyTab& tab() { return *showWindow(SettingsTab::privacy).privacyTab(); }

    // Asks whether a label is visible relative to the list, not on the screen, so the answer does
    // not depend on the window being shown. Labels hidden inside the list are left out.
    QStringList customRowTexts(PrivacyTab& t) const
    {
        QStringList out;
        for (ThemedLabel* label : t.customRows()->findChildren<ThemedLabel*>())
            if (label->isVisibleTo(t.customRows()))
                out.append(label->text());
        return out;
    }
};

TEST_F(PrivacyTabTest, DefaultsAsANewUserFindsThem)
{
    PrivacyTab& t = tab();
    // The titles are also the keys `row()` looks switches up by, so a reworded title stops the
    // test at the `ASSERT_TRUE` below instead of reading as a wrong default.
    const std::pair<const char*, bool> expected[] = {
        {"Skip passwords that apps flag as sensitive", true},
        {"Block known password managers", true},
        {"Capture window title", true},
        {"Show context around each copy", false},
        {"Don't save history to your computer", false},
        {"Clear clipboard when screen locks", false},
        {"Clear all history with a keyboard shortcut (Ctrl+Alt+Shift+Backspace)", false},
    };
    for (const auto& [title, on] : expected) {
        SettingsToggleRow* row = t.row(QString::fromUtf8(title));
        ASSERT_TRUE(row) << title;
        EXPECT_EQ(row->isOn(), on) << title;
    }
    EXPECT_TRUE(t.customListHint()->isVisible());
    EXPECT_EQ(t.retentionMenu()->currentText(), QStringLiteral("Never (keep forever)"));
    EXPECT_FALSE(t.presetList()->isExpanded());
    EXPECT_EQ(t.presetList()->header()->text(), QStringLiteral("Show preset list"));
    EXPECT_FALSE(t.privacyDetails()->isExpanded());
    EXPECT_EQ(t.privacyDetails()->header()->text(), QStringLiteral("How context capture & bug reports work"));
    click(t.privacyDetails()->header());
    EXPECT_EQ(t.privacyDetails()->header()->text(), QStringLiteral("Hide details"));
}

TEST_F(PrivacyTabTest, EverySwitchIsSavedAtOnce)
{
    PrivacyTab& t = tab();
    // Pairs a switch's title with the key its value is stored under. The memory-only switch is not
    // in the table, because turning it on also wipes files; it has its own test further down.
    const std::pair<const char*, const char*> bound[] = {
        {"Skip passwords that apps flag as sensitive", "respectPrivacyMarkers"},
        {"Block known password managers", "excludePasswordManagers"},
        {"Capture window title", "captureWindowTitle"},
        {"Show context around each copy", "captureSurroundingContext"},
        {"Clear clipboard when screen locks", "clearOnScreenLock"},
        {"Clear all history with a keyboard shortcut (Ctrl+Alt+Shift+Backspace)", "quickWipeShortcutEnabled"},
    };
    for (const auto& [title, key] : bound) {
        SettingsToggleRow* row = t.row(QString::fromUtf8(title));
        // Read before the click, since the expected value is its opposite. "Show context around
        // each copy" starts off, so true must be stored; "Capture window title" starts on, so
        // false must be.
        const bool before = row->isOn();
        click(row->toggle());
        EXPECT_EQ(stored(QString::fromUtf8(key)), QVariant(!before)) << key;
    }
    // A change made elsewhere shows at once.
    StoreSettings settings = store->settings();
    // The loop above has just turned this setting off, so true is a real change here and the row
    // has to follow the store to pass.
    settings.captureWindowTitle = true;
    store->setSettings(settings);
    EXPECT_TRUE(t.row(QStringLiteral("Capture window title"))->isOn());
}

TEST_F(PrivacyTabTest, ThePresetListIsSortedByCodePointAndNamedFromInstalledApplications)
{
    install(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC Password Safe"),
            QStringLiteral("StartupWMClass=keepassxc\n"));
    const QStringList presets = ExcludedApps::sortedPresets();
    QStringList sorted = presets;
    // Comparing the UTF-8 bytes gives code point order. Comparing the `QString` values directly
    // goes by UTF-16 units, which places characters beyond U+FFFF before some lower ones. Capitals
    // come first either way: K is 0x4B and k is 0x6B.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.toUtf8() < b.toUtf8();
    });
    EXPECT_EQ(presets, sorted);
    EXPECT_LT(presets.indexOf(QStringLiteral("KeePassXC")), presets.indexOf(QStringLiteral("keepassxc")))
        << "capitals before small letters";
    // The preset is a window class, while the desktop file is called org.keepassxc.KeePassXC. The
    // `StartupWMClass` line installed above is what ties the two together and supplies the name.
    EXPECT_EQ(ExcludedApps::displayName(QStringLiteral("keepassxc"), &applications),
              QStringLiteral("KeePassXC Password Safe"));
    // Nothing installed answers to this one, so the name falls back to the last part of the dotted
    // identifier.
    EXPECT_EQ(ExcludedApps::displayName(QStringLiteral("org.gnome.World.Secrets"), &applications),
              QStringLiteral("Secrets"));
    // Split at the dots this leaves only empty parts, so the identifier is shown as it stands and
    // the row does not end up blank.
    EXPECT_EQ(ExcludedApps::displayName(QStringLiteral("..."), &applications), QStringLiteral("..."));

    PrivacyTab& t = tab();
    click(t.presetList()->header());
    EXPECT_EQ(t.presetList()->header()->text(), QStringLiteral("Hide preset list"));
    const QList<ThemedLabel*> rows = t.presetRows()->findChildren<ThemedLabel*>();
    // Stops the test on a mismatch, because the position of a preset in the sorted list is used
    // below as the index of its label.
    ASSERT_EQ(rows.size(), presets.size());
    EXPECT_TRUE(rows.at(int(presets.indexOf(QStringLiteral("keepassxc"))))->text()
                    == QStringLiteral("\u2022 KeePassXC Password Safe \u2014 keepassxc"));
}

TEST_F(PrivacyTabTest, AddingApplicationsFromTheInstalledOnesAndTheirToasts)
{
    install(QStringLiteral("gimp"), QStringLiteral("GIMP"));
    install(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"),
            QStringLiteral("StartupWMClass=keepassxc\n"));
    PrivacyTab& t = tab();

    // An empty choice stands for a dialog the user cancelled.
    chosenApplication.reset();
    click(t.addAppButton());
    EXPECT_TRUE(toasts.isEmpty()) << "a cancelled choice says nothing";

    chosenApplication = applications.entryForWindowClass(QStringLiteral("gimp"));
    ASSERT_TRUE(chosenApplication);
    click(t.addAppButton());
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Added GIMP to excluded apps"));
    // What is stored is the identifier, "gimp", while the toast names the application as "GIMP".
    EXPECT_EQ(stored(QStringLiteral("customExcludedBundleIDs")), QVariant(QStringList{QStringLiteral("gimp")}));
    EXPECT_FALSE(t.customListHint()->isVisible());
    // The stored value and the hint are right as soon as the click returns, but the new row is
    // looked for only after a turn of the event loop.
    nextTurn();
    EXPECT_TRUE(customRowTexts(t).contains(QStringLiteral("\u2022 GIMP")));

    // Refusals carry the warning sign.
    click(t.addAppButton());
    EXPECT_EQ(problems.takeLast(), QStringLiteral("GIMP is already in your custom list"));

    // This application is refused only while the switch for known password managers is on, as it
    // is by default. The click on that switch below turns it off, and the same choice is then
    // accepted.
    chosenApplication = applications.entryForWindowClass(QStringLiteral("keepassxc"));
    click(t.addAppButton());
    EXPECT_EQ(problems.takeLast(), QStringLiteral("KeePassXC is already covered by the preset list"));
    // The toast for GIMP was already taken out of the list, so an empty list shows that both
    // refusals went to `problems` alone.
    EXPECT_TRUE(toasts.isEmpty());
    click(t.row(QStringLiteral("Block known password managers"))->toggle());
    click(t.addAppButton());
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Added KeePassXC to excluded apps"));
    EXPECT_EQ(store->settings().customExcludedBundleIDs,
              (QStringList{QStringLiteral("gimp"), QStringLiteral("keepassxc")}))
        << "new entries go to the end, not in sorted order";
}

TEST_F(PrivacyTabTest, AnExcludedApplicationsCopiesAreSkippedAndRemovingItBringsThemBack)
{
    install(QStringLiteral("gimp"), QStringLiteral("GIMP"));
    PrivacyTab& t = tab();
    chosenApplication = applications.entryForWindowClass(QStringLiteral("gimp"));
    click(t.addAppButton());

    // Capture knows the window by its class, which differs in case from the
    // desktop file's name.
    copy(QStringLiteral("layer mask settings"), QStringLiteral("Gimp"));
    EXPECT_TRUE(store->items().isEmpty());
    // Shows that capture is running, so the empty history above comes from the exclusion and not
    // from copies going unrecorded.
    copy(QStringLiteral("from the terminal"), QStringLiteral("xterm"));
    EXPECT_EQ(store->items().size(), 1);

    QList<QAbstractButton*> removeButtons = t.customRows()->findChildren<QAbstractButton*>();
    ASSERT_EQ(removeButtons.size(), 1);
    EXPECT_EQ(removeButtons.first()->toolTip(), QStringLiteral("Remove"));
    click(removeButtons.first());
    nextTurn();
    EXPECT_TRUE(store->settings().customExcludedBundleIDs.isEmpty());
    EXPECT_TRUE(t.customListHint()->isVisible());
    // The same text from the same window as the copy skipped earlier. It now arrives at the front
    // of the history, ahead of the one from the terminal.
    copy(QStringLiteral("layer mask settings"), QStringLiteral("Gimp"));
    EXPECT_EQ(store->items().first().content, QStringLiteral("layer mask settings"));
}

TEST_F(PrivacyTabTest, AnApplicationPickedInTheChooserIsSkippedWhateverNameItsWindowsGive)
{
    // As the distributions ship them: a reverse-domain file name and no
    // StartupWMClass; the windows say "Mousepad".
    install(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"));
    install(QStringLiteral("gimp"), QStringLiteral("GIMP"));
    // Puts the real chooser in place of the prepared choice, so the click on the add button below
    // opens a modal dialog.
    services.chooseApplication = [this](QWidget* parent) { return ApplicationChooser::choose(parent, applications); };
    PrivacyTab& t = tab();

    // The user types in the chooser and presses Add.
    bool picked = false;
    // The click that opens the chooser does not return until the dialog closes, so the typing has
    // to come from inside the dialog's own event loop. The timer looks every 10 ms until the
    // chooser is the active modal widget.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<ApplicationChooser*>(QApplication::activeModalWidget());
        if (!chooser || picked)
            return;
        // Set before the typing, so that a tick arriving while the keys are handled does not type
        // or press Add a second time.
        picked = true;
        QTest::keyClicks(chooser->searchField(), QStringLiteral("mouse"));
        QTest::mouseClick(chooser->addButton(), Qt::LeftButton);
    });
    driver.start();
    click(t.addAppButton());
    driver.stop();
    ASSERT_TRUE(picked);
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Added Mousepad to excluded apps"));
    EXPECT_EQ(store->settings().customExcludedBundleIDs, QStringList{QStringLiteral("org.xfce.mousepad")})
        << "stored as the desktop file names it";

    // Windows of Mousepad as the desktop reports them, with or without the
    // application id that names the desktop file.
    const auto copyIn = [&](const QString& text, const ProgramIdentity& identity) {
        // Builds the front application from a window's identity. The identifier is only the window
        // class, "Mousepad"; `names` is worked out from the identity together with the installed
        // applications, which is what can link that class to the stored org.xfce.mousepad. The
        // call at the end is qualified because this lambda hides the fixture's function of the
        // same name.
        FrontApp app;
        app.windowId = 9;
        app.bundleId = identity.windowClass;
        app.instanceName = identity.windowInstance;
        app.name = identity.windowClass;
        app.names = applicationNames(identity, &applications);
        SettingsFixture::copyIn(text, app);
    };
    const ProcessNames mousepad{QStringLiteral("mousepad"), QStringLiteral("mousepad")};
    copyIn(QStringLiteral("draft one"), {QStringLiteral("Mousepad"), QStringLiteral("mousepad"),
                                         QStringLiteral("org.xfce.mousepad"), {}, mousepad});
    copyIn(QStringLiteral("draft two"), {QStringLiteral("Mousepad"), QStringLiteral("mousepad"), {}, {}, {}});
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("CAPTURE_SKIPPED | bundleID=Mousepad reason=custom_excluded")));
    // GIMP is installed but was not excluded, so its copy must be recorded.
    copyIn(QStringLiteral("layer mask settings"), {QStringLiteral("Gimp"), QStringLiteral("gimp"), {}, {}, {}});
    ASSERT_EQ(store->items().size(), 1) << "other applications are still recorded";
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Gimp"));
}

TEST_F(PrivacyTabTest, MemoryOnlyWipesTheFolderAndTurningItOffWritesEverythingAgain)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
    store->setItems({ClipboardItem::makeText(QStringLiteral("kept in memory")), image});
    store->saveClipboardHistory();
    store->waitForHistoryWrites();
    const QString history = store->clipboardHistoryDir();
    const QString png = QDir(store->clipboardImageCacheDir()).filePath(uuidText(image.id) + QStringLiteral(".png"));
    // The file has to exist before the wipe, or finding the folder empty later would prove nothing
    // about pictures.
    ASSERT_TRUE(QFileInfo::exists(png));

    PrivacyTab& t = tab();
    SettingsToggleRow* memoryOnly = t.row(QStringLiteral("Don't save history to your computer"));
    click(memoryOnly->toggle());
    EXPECT_EQ(stored(QStringLiteral("saveHistoryToDisk")), QVariant(false));
    // The folder is emptied off the main thread; its outcome comes back as a log line.
    store->waitForHistoryWrites();
    // Waiting for the writes is not enough, because the log line is delivered through this
    // thread's event loop. `qWaitFor` keeps that loop running until the line appears, for up to 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedText().contains(QStringLiteral("HISTORY_DISK_WIPED")); }, 30000));
    EXPECT_TRUE(QDir(history).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_EQ(store->items().size(), 2) << "the history in memory stays";
    // With the PNG gone, the pixels must now be held in memory. Turning the switch off again
    // depends on this, since the picture is written back from there.
    EXPECT_FALSE(store->items().at(1).image.toImage().isNull()) << "the picture outlived its file";
    EXPECT_TRUE(loggedText().contains(QStringLiteral("HISTORY_DISK_WIPED | trigger=memory_only_enabled")));
    EXPECT_FALSE(t.wipeFailureNote()->isVisible());

    click(memoryOnly->toggle());
    store->waitForHistoryWrites();
    EXPECT_TRUE(QFileInfo::exists(QDir(history).filePath(QStringLiteral("history.json"))));
    EXPECT_TRUE(QFileInfo::exists(png)) << "the picture is written again";
    // Reads a pixel back, so that an empty or damaged file under the right name does not pass.
    EXPECT_EQ(QImage(png).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(PrivacyTabTest, AWipeThatLeavesTheFolderUnusableIsLoggedAndTold)
{
    // A file stands where the history folder belongs: it can be neither
    // emptied nor made again.
    const QString history = QDir(supportDir()).filePath(QStringLiteral("ClipboardHistory"));
    // The folder has to go first, as a file cannot be opened for writing where a directory stands.
    QDir(history).removeRecursively();
    QFile occupant(history);
    ASSERT_TRUE(occupant.open(QIODevice::WriteOnly));
    occupant.write("not a folder");
    occupant.close();

    PrivacyTab& t = tab();
    click(t.row(QStringLiteral("Don't save history to your computer"))->toggle());
    store->waitForHistoryWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.wipeFailureNote()->isVisible(); }, 30000));
    EXPECT_TRUE(t.wipeFailureNote()->text().startsWith(QStringLiteral("Some history files could not be deleted")));
    const QString log = loggedText();
    EXPECT_FALSE(log.contains(QStringLiteral("HISTORY_DISK_WIPED")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR | context=history_wipe")));
}

TEST_F(PrivacyTabTest, ChoosingARetentionPeriodSweepsAtOnce)
{
    // The two ages lie on either side of the one-day limit, 48 hours and 1 hour, so the sweep must
    // remove exactly one item.
    ClipboardItem old = ClipboardItem::makeText(QStringLiteral("two days old"));
    old.timestamp = QDateTime::currentDateTimeUtc().addDays(-2);
    ClipboardItem fresh = ClipboardItem::makeText(QStringLiteral("an hour old"));
    fresh.timestamp = QDateTime::currentDateTimeUtc().addSecs(-3600);
    store->setItems({fresh, old});
    PrivacyTab& t = tab();
    QComboBox* menu = t.retentionMenu();
    const int oneDay = menu->findText(QStringLiteral("1 day"));
    ASSERT_GE(oneDay, 0);
    menu->setCurrentIndex(oneDay);
    // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    Q_EMIT menu->activated(oneDay);
    nextTurn();
    EXPECT_EQ(stored(QStringLiteral("retentionPeriod")), QVariant(QStringLiteral("1d")));
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content, QStringLiteral("an hour old"));
}

TEST_F(PrivacyTabTest, TheCardNamesTheRealFolderAndOpensItAndTheLog)
{
    PrivacyTab& t = tab();
    EXPECT_TRUE(t.historyFolderBullet()->text().contains(PrivacyTab::displayPath(supportDir())));
    click(t.openFolderButton());
    EXPECT_EQ(fileManager.openedFolders, QStringList{supportDir()});
    click(t.showLogButton());
    EXPECT_EQ(fileManager.revealedFiles, QStringList{DiagnosticLogger::shared().logPath()});

    EXPECT_EQ(PrivacyTab::displayPath(QDir::homePath() + QStringLiteral("/.local/share/Quorvane")),
              QStringLiteral("~/.local/share/Quorvane"));
    EXPECT_EQ(PrivacyTab::displayPath(QStringLiteral("/srv/data")), QStringLiteral("/srv/data"));
    // The home folder counts only as a whole path component. With a home of /home/us this path is
    // /home/user/x, which merely begins with the same letters and must not be shortened.
    EXPECT_EQ(PrivacyTab::displayPath(QDir::homePath() + QStringLiteral("er/x")), QDir::homePath() + QStringLiteral("er/x"));
}

TEST_F(PrivacyTabTest, WithoutAnAccessibilityBusTheContextSwitchSaysItCannotWork)
{
    contextAvailable = true;
    PrivacyTab& t = tab();
    EXPECT_FALSE(t.contextUnavailableNote()->isVisible());
    window->hide();
    // Changed while the window is hidden; the note is expected to be right once the tab is shown
    // again.
    contextAvailable = false;
    showWindow(SettingsTab::privacy);
    EXPECT_TRUE(t.contextUnavailableNote()->isVisible());
}

// Where no lock of the screen can be heard, clearing on a lock is not
// offered: the switch is off limits and a line says why.
TEST_F(PrivacyTabTest, WithoutALockSourceTheLockSwitchIsNotOffered)
{
    bool heard = true;
    // Captures `heard` by reference, so the change made further down is what the tab learns when
    // it is next shown.
    services.screenLockWatched = [&] { return heard; };
    PrivacyTab& t = tab();
    SettingsToggleRow* lock = t.row(QStringLiteral("Clear clipboard when screen locks"));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isEnabled());
    EXPECT_FALSE(t.screenLockUnavailableNote()->isVisible());
    window->hide();
    heard = false;
    showWindow(SettingsTab::privacy);
    EXPECT_FALSE(lock->isEnabled());
    EXPECT_TRUE(t.screenLockUnavailableNote()->isVisible());
}

} // namespace

namespace {

TEST_F(PrivacyTabTest, TheChooserListsInstalledApplicationsAndFiltersThem)
{
    install(QStringLiteral("gimp"), QStringLiteral("GIMP"));
    install(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"),
            QStringLiteral("StartupWMClass=keepassxc\n"));
    install(QStringLiteral("hidden-helper"), QStringLiteral("Hidden Helper"), QStringLiteral("NoDisplay=true\n"));
    // Built directly from the list of applications and never run as a dialog, so its fields can be
    // set and read without a nested event loop.
    ApplicationChooser chooser(applications.applications());
    ASSERT_EQ(chooser.list()->count(), 2) << "NoDisplay entries are not offered";
    EXPECT_EQ(chooser.list()->item(0)->text(), QStringLiteral("GIMP"));
    EXPECT_FALSE(chooser.addButton()->isEnabled());
    EXPECT_EQ(chooser.chosen(), std::nullopt);

    // The search ignores case, as "pass" finds KeePassXC. The match is also chosen without a
    // click: Add becomes enabled and `chosen()` returns it.
    chooser.searchField()->setText(QStringLiteral("pass"));
    ASSERT_EQ(chooser.list()->count(), 1) << "only the matches are listed";
    EXPECT_EQ(chooser.list()->item(0)->text(), QStringLiteral("KeePassXC"));
    EXPECT_TRUE(chooser.addButton()->isEnabled());
    ASSERT_TRUE(chooser.chosen());
    // The class comes from the `StartupWMClass` line and not from the desktop file's name.
    EXPECT_EQ(chooser.chosen()->windowClass(), QStringLiteral("keepassxc"));

    chooser.searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_FALSE(chooser.addButton()->isEnabled());
    EXPECT_EQ(chooser.chosen(), std::nullopt);
}

} // namespace

namespace {

// A settings file written by another tool may list a great many excluded
// applications: the tab makes rows only for those in and near view, in
// their stored order, and removing one keeps the place.
TEST_F(PrivacyTabTest, AVeryLongListMakesRowsOnlyNearTheView)
{
    StoreSettings settings = store->settings();
    for (int i = 0; i < 100000; ++i)
        settings.customExcludedBundleIDs.append(QStringLiteral("tool-%1").arg(i));
    store->setSettings(settings);

    PrivacyTab& t = tab();
    ExcludedAppRows* rows = t.customRows();
    EXPECT_FALSE(t.customListHint()->isVisible());
    // Checks that the rows made run on from `first` without a gap and that each sits where its
    // position puts it. If `first` is 99960, the row at index 3 must be position 99963, at 99963
    // times the row pitch. A failed `ASSERT` in here leaves only the lambda, so the test itself
    // carries on.
    const auto expectConsecutiveFrom = [&](int first) {
        const QList<std::pair<int, QWidget*>> made = rows->rowsInOrder();
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(made.first().first, first);
        for (qsizetype k = 0; k < made.size(); ++k) {
            EXPECT_EQ(made.at(k).first, first + k);
            EXPECT_EQ(made.at(k).second->y(), (first + k) * rows->rowPitch());
        }
    };
    ASSERT_TRUE(waitUntil([&] { return rows->madeRows() > 0; }));
    expectConsecutiveFrom(0);
    EXPECT_LT(rows->madeRows(), 200) << "a few screens of rows, not the list";
    // The last row starts at 99999 pitches. The list takes up its full height although few rows
    // exist, which is what gives the scroll bar its true range.
    EXPECT_GE(rows->height(), 99999 * rows->rowPitch()) << "as tall as every row";

    // Scrolled to the end: the last entries' rows, and no first ones.
    QScrollArea* scroll = nullptr;
    for (QWidget* w = &t; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return rows->rowsInOrder().last().first == 99999; }));
    EXPECT_LT(rows->madeRows(), 200);
    // Where the first row falls depends on the height of the window, so it is read back and only
    // the run from there is checked.
    const int first = rows->rowsInOrder().first().first;
    expectConsecutiveFrom(first);
    QAbstractButton* last = rows->rowsInOrder().last().second->findChild<QAbstractButton*>();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->accessibleName(), QStringLiteral("Remove tool-99999"));

    // Removing one row keeps the place and every other entry.
    const auto [removedAt, someRow] = rows->rowsInOrder().at(rows->madeRows() / 2);
    QAbstractButton* some = someRow->findChild<QAbstractButton*>();
    // Drops the seven characters of "Remove ", leaving the entry's identifier. It is read before
    // the click, which may take the button away.
    const QString gone = some->accessibleName().mid(7);
    click(some);
    nextTurn();
    EXPECT_EQ(store->settings().customExcludedBundleIDs.size(), 99999);
    EXPECT_FALSE(store->settings().customExcludedBundleIDs.contains(gone));
    ASSERT_TRUE(waitUntil([&] { return rows->rowsInOrder().last().first == 99998; }));
    const QList<std::pair<int, QWidget*>> after = rows->rowsInOrder();
    // The position must still have a row, now showing the entry that followed. If position 99970
    // was removed, it now holds tool-99971. Had the view jumped back to the top, no row would
    // exist there.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const auto& made) { return made.first == removedAt; }))
        << "the place scrolled to is kept";
    expectConsecutiveFrom(after.first().first);

    // A short list is shown whole at once.
    settings = store->settings();
    settings.customExcludedBundleIDs = {QStringLiteral("gimp"), QStringLiteral("xterm")};
    store->setSettings(settings);
    // The view was scrolled to the far end of the long list, so this also covers a list that
    // shrinks to well above the old scroll position.
    ASSERT_TRUE(waitUntil([&] { return rows->madeRows() == 2; }));
    expectConsecutiveFrom(0);
}

} // namespace

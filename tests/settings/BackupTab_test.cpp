// The Backup tab as a user meets it: what can be exported, the password,
// selection and result dialogs over the settings window, an export and its
// import into another profile, and the merge with history saving on and off.
#include "CraftedZip.h"
#include "FullDisk.h"
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "boards/BoardArchive.h"
#include "boards/BoardStore.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/BackupDialogOverlay.h"
#include "settings/BackupDialogs.h"
#include "settings/BackupFlows.h"
#include "settings/BackupTab.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Upper limit for waits that cover archive work. Waits without it use waitUntil's own limit.
constexpr int kWorkMs = 60000; // a key derivation on a busy machine

// A small picture in a single colour, encoded in memory. PNG loses nothing, so a test can tell
// after an export and import whether it has the right picture by comparing one pixel with the
// colour.
QByteArray pngBytes(QColor color)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Lists everything under a folder, hidden and system entries too, so that an empty result really
// means nothing was left behind. The iterator promises no order, hence the sort.
QStringList entriesBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Returns a copy of the first image found. With none there, the test is marked as failed but goes
// on with an empty item, so callers that depend on the picture still check isImage or its pixels.
ClipboardItem imageIn(const ClipboardManager& store)
{
    for (const ClipboardItem& item : store.items())
        if (item.isImage)
            return item;
    ADD_FAILURE() << "no image in the history";
    return {};
}

// The counterpart of imageIn for text, with the same behaviour when nothing is found.
ClipboardItem textIn(const ClipboardManager& store)
{
    for (const ClipboardItem& item : store.items())
        if (item.isText())
            return item;
    ADD_FAILURE() << "no text in the history";
    return {};
}

// One user's program: a store, a board library and the settings window.
struct Profile {
    // Settings, history and boards live below root, so two profiles share nothing but the working
    // folder tempDir. The services hold addresses of members and the lambdas capture this, so a
    // Profile has to stay where it was built.
    Profile(const QString& root, const QString& tempDir)
        : defaults(root + "/config/settings.json")
    {
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr, root + "/support", quietStoreTimings()});
        boards = std::make_unique<BoardStore>(root + "/support/Boards");
        services.store = store.get();
        services.defaults = &defaults;
        services.version = "1.4.2";
        services.boards = boards.get();
        services.tempDir = tempDir;
        // Stands in for the file panel: it notes the name the program proposed and answers with
        // whatever the test has put in destination. The noted name also tells a test that the
        // export got as far as asking where to save.
        services.chooseBackupDestination = [this](QWidget*, const QString& name) {
            proposedNames << name;
            return destination;
        };
        services.chooseBackupToImport = [this](QWidget*) { return source; };
        // The window is built last, once the services are complete.
        window = std::make_unique<SettingsWindow>(services);
        window->selectTab(SettingsTab::backup);
        window->show();
        // Focus and visibility checks need a window that is really on screen. A constructor cannot
        // use ASSERT, so a failure here is recorded and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }
    // The window goes first so that nothing in it can start new board work while drain finishes
    // what is pending. Leaving it to the members' own destruction would run drain with the window
    // still alive.
    ~Profile()
    {
        window.reset();
        boards->drain();
    }

    BackupTab* tab() const { return window->backupTab(); }
    BackupDialogOverlay* overlay() const { return window->backupDialogOverlay(); }
    // Gives the dialog on show if it is a T, and null when no dialog is up or another kind is.
    // Tests use it both to reach a dialog and to ask whether it is there.
    template <typename T>
    T* dialog() const
    {
        return overlay()->isShowingDialog() ? qobject_cast<T*>(overlay()->card()) : nullptr;
    }
    // Waits for the result card and returns its title and lines.
    QStringList waitForSummary() const
    {
        // When no card comes in time, a placeholder line is returned instead of a failure, so the
        // caller's comparison prints what was missing.
        if (!waitUntil([this] { return dialog<BackupSummaryDialog>() != nullptr; }, kWorkMs))
            return {"(no result card)"};
        // The title is entry 0, so the first line of the card is entry 1 in the tests that pick
        // out single lines.
        QStringList out{dialog<BackupSummaryDialog>()->title()};
        for (ThemedLabel* line : dialog<BackupSummaryDialog>()->lineLabels())
            out << line->text();
        return out;
    }
    // Needs a result card on show, so call it after waitForSummary has returned one.
    void closeSummary() const
    {
        QTest::mouseClick(dialog<BackupSummaryDialog>()->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(overlay()->isShowingDialog());
    }

    // The content of the Done criterion: a text, an image, a pin, a
    // snippet and a board with a picture.
    void fill()
    {
        // The text comes in by way of the fake pasteboard and the image as a tool result, giving
        // two history items. The pin and the snippet are not counted among them. An ASSERT that
        // fails here leaves fill, not the test that called it.
        PasteboardContents contents;
        contents.types = {"text/plain"};
        contents.text = "hello backup";
        pasteboard.simulateCopy(contents);
        store->checkClipboard();
        // A capture finishes after checkClipboard has returned. Waiting here puts the text in the
        // history before the image is inserted.
        ASSERT_TRUE(waitUntil([&] { return !store->hasCapturesInProgress(); }));
        store->insertToolResult(ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes(Qt::blue))));
        store->pinItem("pinned text");
        store->addSnippet("Greeting", "Kind regards", std::nullopt);
        Board board;
        board.name = "Launch";
        boards->addNewBoard(board);
        // The picture is stored first, and the file name it gets ties the board item to it.
        const auto asset = boards->saveAssetData(board.id, pngBytes(Qt::green), "png");
        BoardItem picture;
        picture.type = BoardItemType::image;
        picture.label = "logo";
        picture.assetFilename = asset->filename;
        boards->update(board.id, board.name, {picture});
        EXPECT_TRUE(waitUntil([this] { return store->items().size() == 2; }));
    }

    // Types the same password twice and confirms with Return. An empty password makes a backup
    // that is not encrypted. The export is still running when this returns, so callers wait for
    // the result card before they read the file.
    void exportWith(const QString& password, const QString& path)
    {
        destination = path;
        QTest::mouseClick(tab()->exportButton(), Qt::LeftButton);
        auto* ask = dialog<ExportPasswordDialog>();
        ASSERT_TRUE(ask);
        ask->passwordField()->setText(password);
        ask->verifyField()->setText(password);
        QTest::keyClick(ask->verifyField(), Qt::Key_Return);
    }

    // Expects the password dialog to be up already and does not wait for it. Unlocking goes on
    // after the return, so the caller waits for the next dialog or card.
    void typePassword(const QString& password)
    {
        auto* ask = dialog<ImportPasswordDialog>();
        ASSERT_TRUE(ask);
        ask->passwordField()->setText(password);
        QTest::keyClick(ask->passwordField(), Qt::Key_Return);
    }

    // The fakes and the settings are declared before the store, which is given their addresses.
    // Members are destroyed in reverse order, so they outlive it.
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<BoardStore> boards;
    SettingsServices services;
    std::unique_ptr<SettingsWindow> window;
    // What the two file choosers answer. Unset means that no file was chosen.
    std::optional<QString> destination;
    std::optional<QString> source;
    // Gains an entry each time the program asks where to save, so an empty list means that the
    // export has not come that far.
    QStringList proposedNames;
};

class BackupTabTest : public ::testing::Test {
protected:
    // The log goes to the test's own folder as well. mkpath leaves the access rights to the umask,
    // so they are set by hand to the owner alone.
    BackupTabTest()
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        QDir().mkpath(tempDir());
        ::chmod(QFile::encodeName(tempDir()).constData(), 0700);
    }
    // One working folder for all profiles of a test, so a single check for leftovers covers the
    // export and the import.
    QString tempDir() const { return dir.path() + "/tmp"; }
    QString backupPath() const { return dir.path() + "/Quorvane Backup.qvhistory"; }
    // Made on the heap because a Profile must not move. A name used twice in one test would open
    // the same folders again, so a fresh profile needs a new name.
    std::unique_ptr<Profile> profile(const QString& name)
    {
        return std::make_unique<Profile>(dir.path() + "/" + name, tempDir());
    }

    // Belongs to the fixture, so it is removed after the profiles, which are locals of the test
    // body.
    QTemporaryDir dir;
};

// Starts from an empty profile, where the rows have nothing behind them, and adds one pin. Import
// does not depend on any of this and stays available.
TEST_F(BackupTabTest, ExportIsOfferedOnlyWhenSomethingChosenIsThere)
{
    auto a = profile("a");
    BackupTab* tab = a->tab();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(a->window->hasTab(SettingsTab::backup));
    EXPECT_FALSE(tab->exportButton()->isEnabled()) << "nothing to export yet";
    EXPECT_TRUE(tab->nothingSelectedHint()->isVisible());
    EXPECT_TRUE(tab->importButton()->isEnabled());

    // The tab is checked without a wait: it has to follow the store as soon as pinItem returns.
    a->store->pinItem("just a pin");
    EXPECT_TRUE(tab->exportButton()->isEnabled()) << "a pin alone is history to export";
    EXPECT_FALSE(tab->nothingSelectedHint()->isVisible());
    // The pin is still in the store, but its row is switched off, and the other rows have nothing
    // to offer. That brings back the disabled button and the hint.
    tab->historyRow()->toggle()->click();
    EXPECT_FALSE(tab->exportButton()->isEnabled());
    EXPECT_TRUE(tab->nothingSelectedHint()->isVisible());
}

TEST_F(BackupTabTest, DifferentPasswordsKeepTheDialogOpen)
{
    auto a = profile("a");
    a->fill();
    QTest::mouseClick(a->tab()->exportButton(), Qt::LeftButton);
    auto* ask = a->dialog<ExportPasswordDialog>();
    ASSERT_TRUE(ask);
    // Disabling the window behind the dialog keeps the export's choices from being changed while a
    // password is being typed.
    EXPECT_FALSE(a->window->sidebar()->isEnabled()) << "the window takes no input under a dialog";
    ask->passwordField()->setText("one");
    ask->verifyField()->setText("two");
    QTest::keyClick(ask->verifyField(), Qt::Key_Return);
    EXPECT_TRUE(ask->mismatchShown());
    // Still the same dialog object, so what the user typed has not been thrown away.
    EXPECT_EQ(a->dialog<ExportPasswordDialog>(), ask);
    // The passwords are compared before a file name is asked for, so a mismatch does not get as
    // far as the file panel.
    EXPECT_TRUE(a->proposedNames.isEmpty());
    // Escape closes the dialog even with the mismatch on show, and the window behind it takes
    // input again.
    QTest::keyClick(ask->verifyField(), Qt::Key_Escape);
    EXPECT_FALSE(a->overlay()->isShowingDialog());
    EXPECT_TRUE(a->window->sidebar()->isEnabled());
}

TEST_F(BackupTabTest, ReturnOnAButtonPressesThatButtonNotTheDialogsDefault)
{
    auto a = profile("a");
    a->fill();
    a->destination = backupPath();
    QTest::mouseClick(a->tab()->exportButton(), Qt::LeftButton);
    auto* ask = a->dialog<ExportPasswordDialog>();
    ASSERT_TRUE(ask);
    ask->passwordField()->setText("one");
    ask->verifyField()->setText("two");
    // From a field, Return would try to export and show the mismatch; on
    // Cancel it cancels.
    const QPointer<ExportPasswordDialog> first = ask;
    QTest::keyClick(ask->buttons()->cancelButton(), Qt::Key_Return);
    EXPECT_FALSE(a->overlay()->isShowingDialog());
    // Closing may delete the dialog, and the QPointer is then null. That counts as no mismatch
    // shown, where a plain pointer would be read after its end.
    EXPECT_FALSE(first && first->mismatchShown());

    QTest::mouseClick(a->tab()->exportButton(), Qt::LeftButton);
    ask = a->dialog<ExportPasswordDialog>();
    ASSERT_TRUE(ask);
    ask->passwordField()->setText("same");
    ask->verifyField()->setText("same");
    // Qt reports the Enter key of the number pad as a key of its own, so it is tried here and
    // Return above. With equal passwords the primary button carries on to the file panel.
    QTest::keyClick(ask->buttons()->primaryButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(waitUntil([&] { return !a->proposedNames.isEmpty(); }));
}

// The whole way in one test: export with a password, one wrong try, the import, and the same
// import again. The second profile begins empty, so whatever it holds afterwards came out of the
// file.
TEST_F(BackupTabTest, EncryptedBackupMovesEverythingToAFreshProfile)
{
    auto a = profile("a");
    a->fill();
    // The proposed name carries the day of the export, which may end
    // while the test runs.
    const QDate dayBefore = QDate::currentDate();
    a->exportWith("correct horse", backupPath());
    // The result card speaks of the switches as they were when it started.
    ASSERT_TRUE(waitUntil([&] { return !a->proposedNames.isEmpty(); }));
    // Switched off once the export has passed the file panel. The card below must still report 1
    // board.
    a->tab()->boardsRow()->toggle()->click();
    EXPECT_EQ(a->waitForSummary(),
              (QStringList{"Backup saved", "Exported: 2 items, 1 pin, 1 board, 1 snippet.",
                           QString::fromUtf8("The file is encrypted \u2014 keep the password somewhere safe. Without "
                                             "it, the backup can't be opened.")}));
    // Taken after the export has finished, so the day in the proposed name is either this one or
    // dayBefore, even over midnight.
    const QDate dayAfter = QDate::currentDate();
    const auto nameOn = [](const QDate& day) {
        return QStringList{"Quorvane Backup " + day.toString("yyyy-MM-dd") + ".qvhistory"};
    };
    EXPECT_TRUE(a->proposedNames == nameOn(dayBefore) || a->proposedNames == nameOn(dayAfter))
        << a->proposedNames.join(", ").toStdString();
    a->closeSummary();
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(backupPath()).constData(), &info), 0);
    // The mask keeps just the permission bits, leaving out the file type. 0600 lets the owner read
    // and write and gives others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());

    auto b = profile("b");
    b->source = backupPath();
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    ASSERT_TRUE(b->dialog<ImportPasswordDialog>());
    // The first time the user is asked there is no error, so the label found after the wrong
    // password belongs to that try.
    EXPECT_FALSE(b->dialog<ImportPasswordDialog>()->errorLabel());
    // If no second password dialog comes up, the failure message waits for the result card and
    // prints it, which shows what the program did instead.
    b->typePassword("wrong");
    ASSERT_TRUE(waitUntil([&] { return b->dialog<ImportPasswordDialog>() != nullptr; }, kWorkMs))
        << b->waitForSummary().join(" | ").toStdString();
    // Looked up again, since the dialog of the first try need not be the one now on show.
    auto* again = b->dialog<ImportPasswordDialog>();
    ASSERT_TRUE(again->errorLabel());
    EXPECT_EQ(again->errorLabel()->text(), QString::fromUtf8("Wrong password \u2014 try again."));
    EXPECT_TRUE(again->passwordField()->text().isEmpty());
    // A failed try leaves nothing unpacked behind while the user thinks about the next password.
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());

    b->typePassword("correct horse");
    ASSERT_TRUE(waitUntil([&] { return b->dialog<ImportSelectionDialog>() != nullptr; }, kWorkMs));
    auto* choose = b->dialog<ImportSelectionDialog>();
    // The accessible name has a single &, because a screen reader reads it as it stands. The
    // visible text doubles it, as Qt would otherwise take it as marking a shortcut key.
    EXPECT_EQ(choose->historyBox()->accessibleName(), "2 items & 1 pin");
    EXPECT_EQ(choose->historyBox()->text(), "2 items && 1 pin") << "the & is shown, not taken as a shortcut mark";
    EXPECT_EQ(choose->boardsBox()->text(), "1 board");
    EXPECT_EQ(choose->snippetsBox()->text(), "1 snippet");
    QTest::mouseClick(choose->buttons()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(b->waitForSummary(), (QStringList{"Import complete", "Imported 2 items.", "Added 1 pin.",
                                                "Added 1 board.", "Added 1 snippet."}));
    b->closeSummary();

    ASSERT_EQ(b->store->items().size(), 2);
    const ClipboardItem image = imageIn(*b->store);
    EXPECT_EQ(textIn(*b->store).content, "hello backup");
    ASSERT_TRUE(image.isImage);
    // Reads the pixels from the picture as the history now holds it, so a path into the unpacked
    // folder would not do.
    EXPECT_EQ(image.image.toImage().pixelColor(0, 0), QColor(Qt::blue)) << "the picture outlives the unpacked folder";
    // With saving on, the picture has been copied into this profile's own image folder.
    EXPECT_TRUE(image.image.filePath().startsWith(b->store->clipboardImageCacheDir()));
    EXPECT_EQ(b->store->quickPins().size(), 1);
    EXPECT_EQ(b->store->pinnedItems().size(), 1);
    ASSERT_EQ(b->boards->boards().size(), 1);
    EXPECT_EQ(b->boards->boards()[0].name, "Launch");
    ASSERT_EQ(b->boards->boards()[0].items.size(), 1);
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());

    // The same file again: everything is there already.
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    // The earlier success is not remembered: the password is asked for again.
    b->typePassword("correct horse");
    ASSERT_TRUE(waitUntil([&] { return b->dialog<ImportSelectionDialog>() != nullptr; }, kWorkMs));
    // Return on the dialog itself acts as its primary button, with the boxes left as they came up.
    QTest::keyClick(b->dialog<ImportSelectionDialog>(), Qt::Key_Return);
    // Two items are recognised and skipped, the board is held back by its name, and the snippet is
    // already there. The pin is there too and gives no line, since a count of zero pins is left
    // out.
    EXPECT_EQ(b->waitForSummary(),
              (QStringList{"Import complete", "Imported 0 items.", "2 already in your history (skipped).",
                           "Added 0 boards. 1 skipped (same name already exists).",
                           QString::fromUtf8("Snippets: all already existed \u2014 nothing added.")}));
    // The numbers in the store agree with the card: nothing was doubled.
    EXPECT_EQ(b->store->items().size(), 2);
    EXPECT_EQ(b->boards->boards().size(), 1);
}

// One unencrypted backup of history alone goes into two profiles, first one that keeps its history
// in memory, then one with room for a single item.
TEST_F(BackupTabTest, PicturesReachTheHistoryFolderOnlyWhenMergedAndSaved)
{
    auto a = profile("a");
    a->fill();
    // With boards and snippets off, the file holds just items and a pin. The imports below then go
    // straight to the result card, with no password and no selection dialog in between.
    a->tab()->boardsRow()->toggle()->click();
    a->tab()->snippetsRow()->toggle()->click();
    a->exportWith(QString(), backupPath());
    // Entry 2 is the line after the title and the counts. value() gives an empty string if the
    // card is shorter, so the test fails instead of crashing.
    EXPECT_EQ(a->waitForSummary().value(2),
              QString::fromUtf8("Heads up: this file is NOT encrypted \u2014 anyone with the file can read it."));

    auto b = profile("b");
    // Settings are read, changed and set back as a whole, so the other values stay as they were.
    StoreSettings settings = b->store->settings();
    settings.saveHistoryToDisk = false;
    b->store->setSettings(settings);
    const QString images = b->store->clipboardImageCacheDir();
    b->source = backupPath();
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    const QStringList lines = b->waitForSummary();
    EXPECT_EQ(lines.value(1), "Imported 2 items.");
    EXPECT_EQ(lines.last(), QString::fromUtf8("\u26A0\uFE0F Memory-only mode is on \u2014 imported items will not "
                                              "survive quitting Quorvane."));
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty()) << "nothing of the history reaches the disk";
    const ClipboardItem image = imageIn(*b->store);
    // No file stands behind the picture. Its pixels have to come from memory, as the unpacked
    // folder is gone as well.
    EXPECT_TRUE(image.image.filePath().isEmpty());
    EXPECT_EQ(image.image.toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());

    // With saving on, a picture whose item the Max items cut leaves out is
    // not copied.
    auto c = profile("c");
    StoreSettings small = c->store->settings();
    // The one place is taken by a text copied just now, which is newer than both items in the
    // backup. Neither of them fits, hence "2 oldest didn't fit" and 0 imported. The pin is added
    // all the same, because the limit does not cover it.
    small.maxRemember = 1;
    c->store->setSettings(small);
    PasteboardContents newest;
    newest.types = {"text/plain"};
    newest.text = "newer than anything in the backup";
    c->pasteboard.simulateCopy(newest);
    c->store->checkClipboard();
    ASSERT_TRUE(waitUntil([&] { return c->store->items().size() == 1; }));
    c->source = backupPath();
    QTest::mouseClick(c->tab()->importButton(), Qt::LeftButton);
    // Leaves out the title and takes the three lines after it.
    EXPECT_EQ(c->waitForSummary().mid(1, 3), (QStringList{"Imported 0 items.", "Added 1 pin.",
                                                          "2 oldest didn't fit your Max items setting (1)."}));
    // Writes out what is pending before the folder is looked at. Without this, a picture still
    // waiting to be saved could be missed.
    c->store->flushPendingSave();
    EXPECT_TRUE(QDir(c->store->clipboardImageCacheDir()).entryList({"*.png"}, QDir::Files).isEmpty());
}

TEST_F(BackupTabTest, LeavingTheSelectionDiscardsTheUnpackedBackup)
{
    auto a = profile("a");
    a->fill();
    a->exportWith(QString(), backupPath());
    // Called for the wait alone: the file must be complete before the other profile opens it.
    a->waitForSummary();
    a->closeSummary();

    auto b = profile("b");
    b->source = backupPath();
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return b->dialog<ImportSelectionDialog>() != nullptr; }, kWorkMs));
    // The backup is already unpacked while the user is choosing, so each way out of this dialog
    // has to clear the folder.
    EXPECT_FALSE(entriesBelow(tempDir()).isEmpty());

    // Another window of the program closing does not touch it.
    QWidget other;
    other.show();
    other.close();
    // The dialog is still up, so the program reacts to its own settings window closing and not to
    // just any window.
    EXPECT_TRUE(b->dialog<ImportSelectionDialog>());

    // Unticking every row leaves nothing to import: Return does nothing.
    auto* choose = b->dialog<ImportSelectionDialog>();
    // The primary button has to go dead together with Return. Otherwise the keyboard could start
    // an import of nothing.
    choose->historyBox()->setChecked(false);
    choose->boardsBox()->setChecked(false);
    choose->snippetsBox()->setChecked(false);
    EXPECT_FALSE(choose->buttons()->primaryButton()->isEnabled());
    QTest::keyClick(choose, Qt::Key_Return);
    EXPECT_TRUE(b->dialog<ImportSelectionDialog>());

    // Closing the settings window counts as leaving the dialog. The folder is checked right after,
    // without a wait, so it must be cleared during the close.
    b->window->close();
    EXPECT_FALSE(b->overlay()->isShowingDialog());
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
    // Unpacking alone has put nothing into the history. That happens when the selection is
    // confirmed.
    EXPECT_TRUE(b->store->items().isEmpty());
}

TEST_F(BackupTabTest, FilesThatAreNotBackupsOrDamagedAreReported)
{
    auto b = profile("b");
    const QString notBackup = dir.path() + "/notes.qvhistory";
    {
        // The inner block closes the file, which writes it out before the import reads it.
        QFile f(notBackup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some notes, long enough");
    }
    b->source = notBackup;
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    // The file is refused straight away, with no password dialog first.
    EXPECT_EQ(b->waitForSummary(), (QStringList{"Couldn't import", "This file isn't a Quorvane history backup."}));
    EXPECT_EQ(b->dialog<BackupSummaryDialog>()->icon(), "exclamationmark.triangle.fill");
    b->closeSummary();

    // A damaged board archive among good content is counted as damaged.
    const QString zip = dir.path() + "/damaged.zip";
    // A valid manifest with empty lists, so the board archive is the one thing in this backup that
    // can be reported.
    const QByteArray manifest = R"({"format_version":1,"exported_from":"Quorvane 1","exported_at":"2025-03-01T09:30:00Z",)"
                                R"("items":[],"quickPins":[],"snippets":[]})";
    ASSERT_TRUE(writeZip(zip, {{"history.json", manifest}, {"boards/A.qvboard", "not a zip"}}));
    QFile zipFile(zip);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QByteArray payload = zipFile.readAll();
    const QString crafted = dir.path() + "/damaged.qvhistory";
    QFile out(crafted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // An unencrypted backup is the header followed by the plain zip, and a default envelope gives
    // that header. Building it by hand lets the test put in content that an export would not
    // write.
    out.write(HistoryArchive::fileHeader({}) + payload);
    out.close();
    b->source = crafted;
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    // One bad board does not fail the whole import: it is counted, and the title still says
    // complete. History and snippets were empty in the manifest and get no lines.
    EXPECT_EQ(b->waitForSummary(),
              (QStringList{"Import complete", "Added 0 boards. 1 couldn't be read (damaged archive)."}));
}

// A board whose items were partly left out says so on the card, missing
// files and refused ones apart, as the board import does.
TEST_F(BackupTabTest, BoardItemsLeftOutAreToldOnTheCard)
{
    auto b = profile("b");
    // Builds the JSON of one file item. The item names its file by assetFilename, which is looked
    // up among the assets of the board archive.
    const auto boardItem = [](const QString& label, const QString& file) {
        return QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                           {"label", label}, {"content", ""}, {"type", "file"}, {"assetFilename", file}};
    };
    // Three items for three outcomes: a.txt is in the archive, gone.txt is not, and big.bin is
    // there with a false size.
    const QJsonObject board{{"name", "Partly there"},
                            {"items", QJsonArray{boardItem("whole", "a.txt"), boardItem("missing", "gone.txt"),
                                                 boardItem("too large", "big.bin")}}};
    const QByteArray boardJson = QJsonDocument(QJsonObject{{"format_version", 1},
                                                           {"exported_from", "Quorvane 1.0"},
                                                           {"exported_at", "2026-01-31T09:05:00Z"},
                                                           {"board", board}})
                                     .toJson();
    const QString boardZip = dir.path() + "/board.zip";
    ASSERT_TRUE(writeZip(boardZip, {{"board.json", boardJson}, {"assets/a.txt", "whole"},
                                    {"assets/big.bin", QByteArray(4096, 'z')}}));
    // The entry holds 4096 bytes, but the archive now says 1024. That makes it one of the "too
    // large or damaged", and not a missing file.
    ASSERT_TRUE(declareSize(boardZip, "assets/big.bin", 1024));
    QFile boardFile(boardZip);
    ASSERT_TRUE(boardFile.open(QIODevice::ReadOnly));
    const QByteArray manifest = R"({"format_version":1,"exported_from":"Quorvane 1","exported_at":"2025-03-01T09:30:00Z",)"
                                R"("items":[],"quickPins":[],"snippets":[]})";
    const QString zip = dir.path() + "/backup.zip";
    // The board is a zip of its own inside the zip of the backup, so the fault in its asset stays
    // unseen until that inner archive is opened.
    ASSERT_TRUE(writeZip(zip, {{"history.json", manifest}, {"boards/B.qvboard", boardFile.readAll()}}));
    QFile zipFile(zip);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QString crafted = dir.path() + "/partly.qvhistory";
    QFile out(crafted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(HistoryArchive::fileHeader({}) + zipFile.readAll());
    out.close();

    b->source = crafted;
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    // 2 of the 3 items are left out, 1 of them refused, so the card names 1 missing and 1 refused.
    // The board itself still counts as added.
    EXPECT_EQ(b->waitForSummary(),
              (QStringList{"Import complete", "Added 1 board.",
                           QString::fromUtf8("\u26A0\uFE0F 1 board item couldn't be added because the referenced file "
                                             "wasn't in the archive. 1 board item couldn't be added because the "
                                             "referenced file was too large or damaged.")}));
    ASSERT_EQ(b->boards->boards().size(), 1);
    // The item that was whole remains. The other two are dropped and not kept without their files.
    EXPECT_EQ(b->boards->boards().first().items.size(), 1);
}

// A disk that fills while the merged history is saved: the card says the
// items could not be saved, never "Import complete".
TEST_F(BackupTabTest, AnImportThatCannotBeSavedSaysSo)
{
    // 43 notes of at least 2000 characters make more than 86,000 bytes of history, well over the
    // limit of 32,768 set below. The repeated letter packs so well that the backup file itself
    // stays under it. The number in the text keeps the notes from being taken for copies of one
    // another.
    QByteArray items;
    for (int i = 0; i < 43; ++i) {
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        items += QByteArray(i ? "," : "") + R"({"id":")" + id + R"(","content":"note )" + QByteArray::number(i) + ' '
                 + QByteArray(2000, 'x') + R"(","preview":"note","timestamp":"2025-03-01T09:30:00Z","isImage":false,)"
                 + R"("isFile":false,"isCode":false,"isMerged":false,"mergedCount":0,"isMarkdown":false})";
    }
    const QByteArray manifest = R"({"format_version":1,"exported_from":"Quorvane 1","exported_at":"2025-03-01T09:30:00Z",)"
                                R"("items":[)" + items + R"(],"quickPins":[],"snippets":[]})";
    const QString zip = dir.path() + "/backup.zip";
    ASSERT_TRUE(writeZip(zip, {{"history.json", manifest}}));
    QFile zipFile(zip);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QString crafted = dir.path() + "/full-disk.qvhistory";
    QFile out(crafted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(HistoryArchive::fileHeader({}) + zipFile.readAll());
    out.close();
    // Guards what the test rests on. If the file outgrew the limit, the import could fail for a
    // reason other than the save.
    ASSERT_LT(QFileInfo(crafted).size(), 32 * 1024);

    auto b = profile("b");
    b->source = crafted;
    // Declared outside the block so that it can be checked after the limit has been lifted.
    QStringList summary;
    {
        // The backup fits; the history of 43 notes does not.
        FileSizeLimit disk(32 * 1024);
        // The limit holds until the end of this block. The wait belongs inside, because the save
        // that has to fail takes place before the card appears.
        QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
        summary = b->waitForSummary();
    }
    // An ASSERT, since the checks below go straight to entries 0 to 2.
    ASSERT_EQ(summary.size(), 3) << summary.join(" | ").toStdString();
    EXPECT_EQ(summary[0], "Import not saved");
    // The reason in the brackets is left open, so just the start of the line is compared.
    EXPECT_TRUE(summary[1].startsWith(QString::fromUtf8("\u26A0\uFE0F The imported items couldn't be saved to disk (")))
        << summary[1].toStdString();
    EXPECT_EQ(summary[2], "Added to your history, not saved: 43 items.");
    // A failed save does not undo the merge.
    EXPECT_EQ(b->store->items().size(), 43) << "kept in memory for the next save";
}

// After a wrong password, or two passwords that differ, the keyboard is back
// in the dialog's field for the next try, also when the button was pressed
// from the keyboard.
TEST_F(BackupTabTest, AfterAPasswordErrorTheKeyboardIsInTheField)
{
    // Names the class of the widget that has the keyboard, for the failure messages below.
    const auto holder = [] {
        QWidget* focus = QApplication::focusWidget();
        return std::string(focus ? focus->metaObject()->className() : "nobody");
    };
    auto a = profile("a");
    a->fill();
    a->destination = backupPath();
    QTest::mouseClick(a->tab()->exportButton(), Qt::LeftButton);
    auto* ask = a->dialog<ExportPasswordDialog>();
    ASSERT_TRUE(ask);
    // Focus can arrive some time after the dialog is shown, so it is waited for and not read once.
    ASSERT_TRUE(waitUntil([&] { return ask->passwordField()->hasFocus(); })) << "a new dialog starts in its field";
    ask->passwordField()->setText("one");
    ask->verifyField()->setText("two");
    // Moves the focus off the field first. Without this, the check after the error would pass even
    // if the dialog did nothing about the focus.
    ask->buttons()->primaryButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ask->buttons()->primaryButton()->hasFocus());
    QTest::keyClick(ask->buttons()->primaryButton(), Qt::Key_Space);
    ASSERT_TRUE(ask->mismatchShown());
    EXPECT_TRUE(waitUntil([&] { return ask->passwordField()->hasFocus(); })) << "the keyboard is with " << holder();
    EXPECT_EQ(ask->passwordField()->selectedText(), "one") << "typing replaces what was there";
    ask->passwordField()->setText("same");
    ask->verifyField()->setText("same");
    // The same dialog takes the corrected passwords, and the export goes through. Its file is what
    // the second half unlocks.
    QTest::keyClick(ask->verifyField(), Qt::Key_Return);
    a->waitForSummary();
    a->closeSummary();

    auto b = profile("b");
    b->source = backupPath();
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    auto* unlock = b->dialog<ImportPasswordDialog>();
    ASSERT_TRUE(unlock);
    ASSERT_TRUE(waitUntil([&] { return unlock->passwordField()->hasFocus(); }));
    unlock->passwordField()->setText("wrong");
    unlock->buttons()->primaryButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(unlock->buttons()->primaryButton()->hasFocus());
    QTest::keyClick(unlock->buttons()->primaryButton(), Qt::Key_Space);
    // Waiting for the error label, and not just for a password dialog, keeps the first dialog from
    // being taken for the new one.
    ASSERT_TRUE(waitUntil([&] { return b->dialog<ImportPasswordDialog>() && b->dialog<ImportPasswordDialog>()->errorLabel(); },
                          kWorkMs));
    // Fetched again after the wait, because unlock may point to a dialog that is gone.
    auto* again = b->dialog<ImportPasswordDialog>();
    EXPECT_TRUE(waitUntil([&] { return again->passwordField()->hasFocus(); })) << "the keyboard is with " << holder();
}

// A backup asking for four billion key rounds (half an hour of work with
// no way out) is refused at once, before a password is asked for.
TEST_F(BackupTabTest, ABackupAskingForFarTooManyKeyRoundsIsRefusedAtOnce)
{
    auto b = profile("b");
    HistoryArchive::Envelope envelope;
    envelope.encrypted = true;
    envelope.salt = QString("AAAAAAAAAAAAAAAAAAAAAA==");
    // The largest number 32 bits can hold. The limit has to be checked on the number in the
    // header, before any work is done with it.
    envelope.iterations = 4294967295LL;
    const QString crafted = dir.path() + "/rounds.qvhistory";
    QFile out(crafted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Filler where the encrypted content would be. The header is refused first, so it does not
    // matter that it cannot be decrypted.
    out.write(HistoryArchive::fileHeader(envelope) + QByteArray(64, 'x'));
    out.close();
    b->source = crafted;
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    // Checked right after the click: asking for a password would be pointless for a file that
    // cannot be opened.
    EXPECT_EQ(b->dialog<ImportPasswordDialog>(), nullptr);
    const QStringList summary = b->waitForSummary();
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary.first(), "Couldn't import");
    // The message repeats the number it found. Whatever follows it is left open.
    EXPECT_TRUE(summary.at(1).startsWith("The backup file is damaged: its key asks for 4294967295 rounds"))
        << summary.at(1).toStdString();
    // A refusal must also free the tab for the next export or import.
    EXPECT_FALSE(b->tab()->flows()->isArchiveBusy());
}

// Cancel ends a long key derivation at once: no result card, nothing left
// in the working folder, and Import is offered again.
TEST_F(BackupTabTest, CancelStopsAnImportWhileItsKeyIsDerived)
{
    auto b = profile("b");
    HistoryArchive::Envelope envelope;
    envelope.encrypted = true;
    envelope.salt = QString("AAAAAAAAAAAAAAAAAAAAAA==");
    // The highest count that is still accepted, so the password dialog does appear and the
    // derivation runs long enough for Cancel to come in the middle.
    envelope.iterations = HistoryArchive::maxIterations;
    const QString crafted = dir.path() + "/slow.qvhistory";
    QFile out(crafted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(HistoryArchive::fileHeader(envelope) + QByteArray(64, 'x'));
    out.close();
    b->source = crafted;
    QTest::mouseClick(b->tab()->importButton(), Qt::LeftButton);
    b->typePassword("pw");
    // Still busy after the key press has been handled, so the derivation does not hold up the
    // window, and Cancel can be clicked.
    ASSERT_TRUE(b->tab()->flows()->isArchiveBusy());
    ASSERT_TRUE(b->tab()->cancelButton()->isVisible());
    QTest::mouseClick(b->tab()->cancelButton(), Qt::LeftButton);
    // The work stops a little after the click, so the end of it is waited for before anything else
    // is checked.
    EXPECT_TRUE(waitUntil([&] { return !b->tab()->flows()->isArchiveBusy(); }, kWorkMs));
    // No result card and no return to the password dialog: the user ended this and needs no
    // report.
    EXPECT_FALSE(b->overlay()->isShowingDialog());
    EXPECT_TRUE(b->tab()->importButton()->isEnabled());
    EXPECT_FALSE(b->tab()->cancelButton()->isVisible());
    EXPECT_TRUE(QDir(tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace

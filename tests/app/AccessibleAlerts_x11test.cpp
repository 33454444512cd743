// Results and errors as a screen reader hears them, where an accessibility
// bridge runs (on a bus of the test's own). A reader announces an alert
// that turns showing: every notice sends that, with the alert event, each
// time it appears (also a tool-tip window, which Qt keeps quiet, and a line
// shown again with new words); and over the bus, a wrong backup password and
// a toast come from an object with the alert role, named by their words.
#include "AccessibleEvents.h"
#include "AtspiTree.h"
#include "QuietStoreTimings.h"
#include "RefusingPort.h"

#include "boards/BoardStore.h"
#include "picker/ErrorCapsule.h"
#include "picker/PickerHeader.h"
#include "report/BugReportForm.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/BackupDialogOverlay.h"
#include "settings/BackupDialogs.h"
#include "settings/BackupTab.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsWindow.h"
#include "settings/backup/HistoryExport.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AccessibleAlert.h"
#include "ui/DialogTextField.h"
#include "ui/MenuFocus.h"
#include "ui/Toast.h"
#include "ui/WindowAccessibility.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using BusEnvironment = AccessibilityBusEnvironment;

// The pointer itself goes unused: the variable is there so that its initializer runs before main,
// since Google Test must have its global environments before the tests start. Google Test owns the
// environment and deletes it, so nothing here may.
[[maybe_unused]] const auto* const kBus =
    ::testing::AddGlobalTestEnvironment(new AccessibilityBusEnvironment([] { installWindowRoles(); }));

// What a screen reader listens to: objects that turn showing. Asked of the
// registry as a reader asks, so that the program starts sending them.
class ShowingListener : public QObject {
    Q_OBJECT
public:
    // Bus name of the sender and path of the object. An event carries neither role nor name, so
    // describe needs this pair to go back and ask.
    struct Shown {
        QString service;
        QString path;
    };

    // The connection has a fixed name, and Qt hands back the existing connection when that name is
    // in use. So one listener must be gone before the next is made.
    explicit ShowingListener(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("showing-listener")))
    {
        // Empty service and path match any sender and object; the slot sorts out the state. The
        // subscription is made before the registry is asked, so that no early event slips by.
        m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                      this, SLOT(stateChanged(QDBusMessage)));
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        ask << QStringLiteral("object:state-changed:showing") << QStringList() << QString();
        // The reply is not awaited. When the constructor returns, the program may not yet know of
        // the listener, which is why SetUp keeps showing a probe until an event arrives.
        m_bus.asyncCall(ask);
    }
    ~ShowingListener() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    // In order of arrival. alertShown walks it by index, so clear it before such a walk and not
    // during one.
    QList<Shown> shown;

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message)
    {
        const QVariantList args = message.arguments();
        // The arguments begin with the state's name, then 1 for on or 0 for off: "showing", 1 is
        // kept, while "showing", 0, sent when something hides, is dropped. The size is checked
        // first because at() must not go past the end.
        if (args.size() >= 2 && args.at(0).toString() == QStringLiteral("showing") && args.at(1).toInt() == 1)
            shown.append({message.service(), message.path()});
    }

private:
    QDBusConnection m_bus;
};

// Role and name of one object, read over the bus from a thread of its own
// while this thread answers.
AccessibleNode describe(const ShowingListener::Shown& object)
{
    AccessibleNode node;
    // The objects asked about live in this process. A blocking read on this thread would wait for
    // an answer that this same thread has to give, so the read runs beside it and sets this flag
    // at its end.
    std::atomic<bool> done = false;
    std::thread reader([&] {
        AtspiReader bus(BusEnvironment::bus()->address());
        const QList<AccessibleNode> nodes = bus.walk(object.service, object.path);
        // With no nodes, as when the object is already gone, node keeps its default values and so
        // matches no alert looked for.
        if (!nodes.isEmpty())
            node = nodes.first();
        done = true;
    });
    waitUntil([&] { return done.load(); }, 120000);
    // The thread writes to locals of this function by reference, so it must end before they do.
    // Destroying a std::thread that is still joinable would also end the program.
    reader.join();
    return node;
}

// In the process: the events as the bridge receives them.
class AlertEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so a machine without the bridge
        // reports skipped tests with the reason, not failures.
        if (!BusEnvironment::bus())
            GTEST_SKIP() << BusEnvironment::problem().toStdString();
        // The bridge comes up once asked about a first object, and goes
        // active once it has joined the bus.
        QWidget first;
        QAccessible::queryAccessibleInterface(&first);
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }, 60000)) << "the bridge never went active";
    }
};

TEST_F(AlertEventsTest, ALineIsAnnouncedAsItShowsAndAgainWithNewWords)
{
    QWidget card;
    auto* layout = new QVBoxLayout(&card);
    auto* line = new QLabel(QStringLiteral("Passwords don't match"));
    // Hidden explicitly, because a child that was not would turn visible with card.show() and the
    // later show would then change nothing.
    line->hide();
    layout->addWidget(line);
    AccessibleAlert::attach(line);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, 60000));

    // The log starts once the card is up, so it holds what the calls below cause and nothing from
    // the window's own appearance.
    AccessibleEventLog log;
    AccessibleAlert::show(line);
    EXPECT_EQ(log.count(QAccessible::Alert, line), 1);
    EXPECT_EQ(log.shownAlerts(), QStringList{QStringLiteral("Passwords don't match")}) << "once";

    log.clear();
    line->setText(QStringLiteral("Still no match"));
    // The line is visible already, so Qt has no change of visibility to report here. The second
    // alert has to come from this call.
    AccessibleAlert::show(line);
    EXPECT_EQ(log.count(QAccessible::Alert, line), 1);
    EXPECT_EQ(log.shownAlerts(), QStringList{QStringLiteral("Still no match")}) << "already showing, told again";
}

// Words said with nothing drawn are heard as an alert from the window they
// are said in, each time they are said, the same words again too; nothing
// of them takes a click or the keyboard.
TEST_F(AlertEventsTest, WordsSaidWithoutANoticeAreAnnouncedEachTime)
{
    QWidget window;
    window.resize(300, 200);
    auto* field = new QPlainTextEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    field->setFocus();
    // Kept for comparison, whichever widget it is. The check below asks that speaking changes
    // nothing, not that the field in particular has the keyboard.
    const QWidget* keyboard = QApplication::focusWidget();

    AccessibleEventLog log;
    AccessibleAlert::say(field, QStringLiteral("Removed \u201Calpha\u201D"));
    AccessibleAlert::say(field, QStringLiteral("2 items selected"));
    // The same words twice running: an announcement made just when the text changes would leave
    // two entries in the log, not three.
    AccessibleAlert::say(field, QStringLiteral("2 items selected"));
    EXPECT_EQ(log.shownAlerts(), (QStringList{QStringLiteral("Removed \u201Calpha\u201D"),
                                              QStringLiteral("2 items selected"), QStringLiteral("2 items selected")}));
    EXPECT_EQ(QApplication::focusWidget(), keyboard) << "the keyboard stays where it was";
    // findChildren goes down through the whole tree, so the field's inner widgets are added on the
    // right. The 2 stands for the field itself and one speaking line; a new line for each of the
    // three calls would make it 4.
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 2 + field->findChildren<QWidget*>().size())
        << "one speaking line, whatever is said";
}

TEST_F(AlertEventsTest, AToolTipWindowIsAnnouncedToo)
{
    AccessibleEventLog log;
    QWidget notice(nullptr, Qt::ToolTip);
    // The window has no label in it, so its accessible name is what supplies the words the log is
    // checked for.
    notice.setAccessibleName(QStringLiteral("Saved as \u201CWork\u201D"));
    notice.resize(200, 44);
    AccessibleAlert::attach(&notice);
    notice.show();
    // Checked straight after show(), with no events processed between, so the alert must be sent
    // while the window is being shown.
    EXPECT_EQ(log.count(QAccessible::Alert, &notice), 1);
    EXPECT_EQ(log.shownAlerts(), QStringList{QStringLiteral("Saved as \u201CWork\u201D")});
}

// Closed by choosing an entry or by Escape, a menu hands the keyboard back
// to the widget that had it; Qt tells a reader nothing of that, and the
// reader would stay on the entry that went. A focus event tells it.
TEST_F(AlertEventsTest, AClosedMenuTellsWhereTheKeyboardIsAgain)
{
    AccessibleEventLog log;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setAccessibleName(QStringLiteral("Search"));
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 60000));

    // Both ways of closing run against the same menu, so the second round also shows that the
    // focus event comes again when a menu is reopened.
    const struct {
        const char* how;
        std::function<void(QMenu&)> close;
    } closings[] = {
        {"an entry chosen", [](QMenu& menu) {
             // Triggering an action from code runs it but leaves the popup open, so the menu is
             // closed separately, as a real choice would do.
             menu.activeAction()->trigger();
             menu.close();
         }},
        {"Escape", [](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); }},
    };
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Clear Last 15 Minutes"));
    menu.addAction(QStringLiteral("Clear Last Hour"));
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        MenuFocus::activateFirstEntry(menu);
        menu.popup(window.mapToGlobal(QPoint(4, 4)));
        // Waits for an active entry as well as a visible menu, because the first way of closing
        // calls through activeAction(), which is null until an entry is active.
        ASSERT_TRUE(waitUntil([&] { return menu.isVisible() && menu.activeAction(); }, 60000));
        // Cleared with the menu open, so that focus events from opening it are not counted as the
        // return to the field.
        log.clear();
        closing.close(menu);
        ASSERT_TRUE(waitUntil([&] { return !menu.isVisible() && log.count(QAccessible::Focus, field) > 0; }, 60000))
            << "the field that has the keyboard again is told";
        // The wait above ends at one event or more; this catches a field told twice.
        EXPECT_EQ(log.count(QAccessible::Focus, field), 1) << "once";
    }
}

TEST_F(AlertEventsTest, ToastsAndDragNoticesAreAnnounced)
{
    AccessibleEventLog log;
    Toast::show(QStringLiteral("Item updated"));
    ASSERT_TRUE(waitUntil([] { return Toast::shared().window() != nullptr; }));
    // The drag notice is looked up apart from the ordinary toast, through dragNotice() and not
    // window(), and the log must hold both texts in the order they were shown.
    Toast::show(QStringLiteral("Text ready \u2014 press Ctrl+V to paste"), Toast::Style::dragNotice);
    ASSERT_TRUE(waitUntil([] { return Toast::shared().dragNotice() != nullptr; }));
    EXPECT_EQ(log.shownAlerts(), (QStringList{QStringLiteral("Item updated"),
                                              QStringLiteral("Text ready \u2014 press Ctrl+V to paste")}));
    // Toast::shared() is one object for the whole process, so the notice is put away before the
    // test ends: timings at zero, then an empty text. The wait's result goes unchecked, since this
    // is just tidying.
    Toast::shared().setTimings({0, 0, 0}, Toast::Style::dragNotice);
    Toast::show(QString(), Toast::Style::dragNotice);
    waitUntil([] { return Toast::shared().shownWindow() == nullptr; });
}

TEST_F(AlertEventsTest, TheBackupDialogsErrorsAndResultsAreAnnounced)
{
    const QString mismatch = QString::fromUtf8("Passwords don't match \u2014 both fields must be identical.");
    AccessibleEventLog log;
    {
        // Each dialog lives in a block of its own and is gone before log.clear(), so nothing from
        // closing it lands in the next one's log.
        ExportPasswordDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
        dialog.passwordField()->setText(QStringLiteral("one"));
        dialog.verifyField()->setText(QStringLiteral("two"));
        dialog.submit();
        EXPECT_EQ(log.shownAlerts(), QStringList{mismatch});
        // Neither field has changed and the message is already there, so this tells an alert for
        // each failed try from one sent just when the text changes.
        dialog.submit();
        EXPECT_EQ(log.shownAlerts(), (QStringList{mismatch, mismatch})) << "each try that fails";
    }
    log.clear();
    {
        // Here the error is handed over before the dialog is visible, so it has to be announced as
        // the dialog appears.
        ImportPasswordDialog dialog(QString::fromUtf8("Wrong password \u2014 try again."));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
        EXPECT_EQ(log.shownAlerts(), QStringList{QString::fromUtf8("Wrong password \u2014 try again.")});
    }
    log.clear();
    {
        BackupSummaryDialog dialog(QStringLiteral("Import complete"),
                                   {QStringLiteral("Imported 2 items."), QStringLiteral("Added 1 board.")}, false);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
        // One alert for each line of the summary, in order, not one for the dialog with the lines
        // joined.
        EXPECT_EQ(log.shownAlerts(), (QStringList{QStringLiteral("Imported 2 items."), QStringLiteral("Added 1 board.")}));
    }
}

TEST_F(AlertEventsTest, AFailedSendOfTheReportIsAnnouncedEachTime)
{
    // A local port that turns connections away, so the send fails without a server or the outside
    // network.
    RefusingPort gone;
    ASSERT_TRUE(gone.isBound());
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:%1/api/bug-report").arg(gone.port()));
    BugReportForm::Services services;
    services.facts = [endpoint] {
        ReportDelivery::Facts facts;
        facts.endpoint = endpoint;
        return facts;
    };
    BugReportForm form(services, [] {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
    form.descriptionEdit()->setPlainText(QStringLiteral("It broke"));

    AccessibleEventLog log;
    const QString failed = QStringLiteral("Couldn't send the report.");
    form.sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form.sendFailed(); }, 60000));
    EXPECT_EQ(log.shownAlerts(), QStringList{failed});
    form.sendButton()->click();
    // The failure of the first send is still set when the button is clicked again. Without first
    // waiting for it to clear, the next wait would pass at once on the old result, and the log
    // might be read before the second alert.
    ASSERT_TRUE(waitUntil([&] { return !form.sendFailed(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return form.sendFailed(); }, 60000));
    EXPECT_EQ(log.shownAlerts(), (QStringList{failed, failed}));
}

TEST_F(AlertEventsTest, ThePickersErrorCapsuleAndSavedMarkAreAnnouncedEachTime)
{
    QWidget list;
    list.resize(420, 300);
    auto* capsule = new ErrorCapsule(&list);
    // No animation, so the messages below are checked without waiting for one to run.
    capsule->setAnimationDuration(0);
    PickerHeader header(QStringLiteral("Search"));
    list.show();
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, 60000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header, 60000));

    AccessibleEventLog log;
    capsule->setMessage(QStringLiteral("Couldn't read any text"));
    capsule->setMessage(QStringLiteral("No QR code found"));
    EXPECT_EQ(log.shownAlerts(), (QStringList{QStringLiteral("Couldn't read any text"), QStringLiteral("No QR code found")}))
        << "a new message while one shows is read too";

    log.clear();
    header.setSavedMarkShown(true, 0);
    // The mark is already shown, so this call changes nothing to be seen, yet a second save must
    // be heard as well.
    header.setSavedMarkShown(true, 0);
    EXPECT_EQ(log.shownAlerts(), (QStringList{QStringLiteral("Saved"), QStringLiteral("Saved")})) << "each save";
}

// Over the bus, as the reader in another process gets them.
class AccessibleAlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!BusEnvironment::bus())
            GTEST_SKIP() << BusEnvironment::problem().toStdString();
        // The listener must be connected before the probe starts, as the loop below ends when the
        // first event reaches it.
        listener = std::make_unique<ShowingListener>(BusEnvironment::bus()->address());
        // The program hears of the listener when the registry tells it: until
        // a probe's showing comes through, nothing would.
        QLabel probe(QStringLiteral("probe"));
        AccessibleAlert::attach(&probe);
        ASSERT_TRUE(waitUntil([&] {
            // Hidden first because showing a visible widget changes no state and sends nothing.
            // Each pass thus makes a new change, and one made after the registry has passed on the
            // request gets through.
            probe.hide();
            probe.show();
            QCoreApplication::processEvents();
            return !listener->shown.isEmpty();
        }, 120000)) << "no showing event ever reached the listener";
        probe.hide();
        QCoreApplication::processEvents();
        // Drops what the probe caused. Should one of its events still come late, alertShown
        // compares names, so "probe" can't pass for the alert a test waits for.
        listener->shown.clear();
    }

    // Waits for an alert named `name` to turn showing.
    bool alertShown(const QString& name, QStringList* seen)
    {
        // Kept outside the lambda, so each poll goes on where the last one stopped and no object
        // is read over the bus twice.
        qsizetype read = 0;
        return waitUntil([&] {
            for (; read < listener->shown.size(); ++read) {
                const AccessibleNode node = describe(listener->shown.at(read));
                // Noted before the comparison, so that on a failure the test can print what did
                // turn showing, with its role: a right name under a wrong role is then plain to
                // see.
                seen->append(node.role + QStringLiteral(": ") + node.name);
                // Qt's name of the alert role.
                if (node.role == QStringLiteral("alert message") && node.name == name)
                    return true;
            }
            return false;
        }, 120000);
    }

    // Made in SetUp after the check for a bus, so a skipped test opens no connection. Google Test
    // builds a new fixture for each test, which frees the connection's name for the next one.
    std::unique_ptr<ShowingListener> listener;
};

TEST_F(AccessibleAlertsTest, AWrongBackupPasswordIsAnnounced)
{
    // Declared first, so it is destroyed last: the stores and the window below work with paths
    // inside this directory.
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    const QString tempDir = dir.filePath(QStringLiteral("tmp"));
    // The folder is made here and then limited to its owner (0700). The export and the settings
    // window are both given it.
    QDir().mkpath(tempDir);
    ::chmod(QFile::encodeName(tempDir).constData(), 0700);
    const QString backup = dir.filePath(QStringLiteral("Quorvane Backup.qvhistory"));
    HistoryExportRequest request;
    request.items = {ClipboardItem::makeText(QStringLiteral("hello backup"))};
    request.password = QStringLiteral("correct horse");
    request.destination = backup;
    request.tempDir = tempDir;
    request.version = QStringLiteral("1.4.2");
    // The result is a variant, and holding a report means that the archive was written. Without
    // one there would be nothing to import, so the test stops here.
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(HistoryArchive::exportArchive(request)));

    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    // Takes plain pointers to the fakes and the defaults, so these are declared before it and
    // outlive it. The same goes for the store and boards that the window gets through its
    // services.
    ClipboardManager store(ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr,
                                                      dir.filePath(QStringLiteral("support")), quietStoreTimings()});
    BoardStore boards(dir.filePath(QStringLiteral("support/Boards")));
    SettingsServices services;
    services.store = &store;
    services.defaults = &defaults;
    services.version = QStringLiteral("1.4.2");
    services.boards = &boards;
    services.tempDir = tempDir;
    // Answers in place of a file chooser, which would wait for a person; the import goes straight
    // on with the archive made above.
    services.chooseBackupToImport = [&](QWidget*) { return std::optional<QString>(backup); };
    SettingsWindow window(services);
    window.selectTab(SettingsTab::backup);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));

    QTest::mouseClick(window.backupTab()->importButton(), Qt::LeftButton);
    // Looks the dialog up anew at each use, so no pointer to it is held while events run. It gives
    // null while no dialog shows, or when the card is of another kind.
    const auto asking = [&] {
        BackupDialogOverlay* overlay = window.backupDialogOverlay();
        return overlay->isShowingDialog() ? qobject_cast<ImportPasswordDialog*>(overlay->card()) : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return asking() != nullptr; }, 60000));
    asking()->passwordField()->setText(QStringLiteral("wrong"));
    // The archive was made with "correct horse", so sending "wrong" with Return takes the real
    // path of a failed import, from the field through to the message.
    QTest::keyClick(asking()->passwordField(), Qt::Key_Return);

    QStringList seen;
    EXPECT_TRUE(alertShown(QString::fromUtf8("Wrong password \u2014 try again."), &seen))
        << "showing meanwhile: " << seen.join(QStringLiteral(" | ")).toStdString();
    boards.drain();
}

TEST_F(AccessibleAlertsTest, AToastIsAnnounced)
{
    Toast::show(QStringLiteral("Item updated"));
    QStringList seen;
    // The in-process test has seen the event and the words; this one also needs the object to
    // answer over the bus with the alert role.
    EXPECT_TRUE(alertShown(QStringLiteral("Item updated"), &seen))
        << "showing meanwhile: " << seen.join(QStringLiteral(" | ")).toStdString();
    // Puts the shared toast away as the in-process test does, but with no style given, so it is
    // the ordinary toast's window that is waited for.
    Toast::shared().setTimings({0, 0, 0});
    Toast::show(QString());
    waitUntil([] { return Toast::shared().window() == nullptr; });
}

} // namespace

#include "AccessibleAlerts_x11test.moc"

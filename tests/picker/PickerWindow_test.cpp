// The picker window on the offscreen platform with fake ports: opening and
// closing, its key routing through the window, clicks outside, and the
// hand-off of a pick to the window the user came from.
#include "ScratchBoardLibrary.h"
#include "PickerFixture.h"
#include "TestEnvironment.h"
#include "app/KeyboardMonitor.h"
#include "app/PasteQueue.h"
#include "picker/PickerDialogState.h"
#include "picker/PickerGeometry.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/PickerWindow.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePointerWatcher.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "ui/AppNotifications.h"
#include "ui/KeyboardOwner.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

// The first number is the window id, so "paste to 1001" and "activate 1001" in the recorded events
// mean this editor. A browser with its own id stands in wherever a test needs a second program, so
// the two can be told apart.
const FrontApp kEditor{1001, QStringLiteral("Text Editor"), QStringLiteral("TextEditor"), QStringLiteral("texteditor"), 77};
const FrontApp kBrowser{1002, QStringLiteral("Browser"), QStringLiteral("Browser"), QStringLiteral("browser"), 78};

// Records, for each step of a hand-off, what had happened before it.
class RecordingFront : public FakeFrontApplication {
public:
    // Runs before the base class does the activation, so a recorded entry describes the moment
    // before the keyboard moves. It may be empty, as it is after TearDown.
    std::function<void(quint64)> onActivate;
    bool activate(quint64 windowId) override
    {
        // Calling an empty std::function throws, and TearDown empties this one while the picker
        // still has its window to close.
        if (onActivate)
            onActivate(windowId);
        return FakeFrontApplication::activate(windowId);
    }
};

// Builds a real PickerWindow on fake ports and lets nearly every port write into one list, events.
// Because pastes, activations, dismissals, board steps and the queue badge share that list, a test
// can compare it whole and so check the order of the steps as well as their presence. An extra
// step fails such a comparison too.
class PickerWindowTest : public ::testing::Test, protected PickerStoreFixture {
protected:
    void SetUp() override
    {
        // The dialog state is one object shared by the whole process, so a dialog left open by an
        // earlier test would otherwise still count as open here.
        PickerDialogState::shared().setOpen(false);
        recordingFront.setFrontmost(kEditor);
        // The queue has to exist before makePicker, which copies its raw pointer into the
        // startPasteQueue service.
        queue = std::make_unique<PasteQueue>(*store);
        makePicker();
    }
    // The picker goes first: its window hands the keyboard back as it
    // goes, which the recording front would note in a list gone by then.
    void TearDown() override
    {
        recordingFront.onActivate = {};
        picker.reset();
    }

    // Builds the picker anew from the fixture's fields. The fakes go in by pointer, so a test can
    // change them afterwards, as the compositor tests do. Timings are handed over as they stand,
    // so a test that changes them has to call this again.
    void makePicker()
    {
        // The old picker goes before the new one is built. The assignment further down would
        // construct the new one first, and for a while two pickers would share the same fakes.
        picker.reset();
        PickerWindow::Services services;
        services.store = store.get();
        services.frontApplication = &recordingFront;
        services.pointerWatcher = &pointer;
        services.compositor = &compositor;
        services.desktops = &desktops;
        services.defaults = &defaults;
        // The lambda holds a plain pointer, so the queue must outlive the picker. The order of the
        // members sees to that: queue is declared first and is destroyed last.
        services.startPasteQueue = [q = queue.get()](const QList<ClipboardItem>& items) { q->start(items); };
        // Notes the items it was asked to merge and returns a new text item joined from their
        // contents. It never returns an empty optional, so a test on this fixture does not see a
        // merge fail.
        services.mergeItems = [this](const QList<ClipboardItem>& items, const QString& separator) {
            mergeCalls.append(items);
            QStringList parts;
            for (const ClipboardItem& i : items)
                parts.append(i.content.toString());
            return std::optional<ClipboardItem>(text(parts.join(separator)));
        };
        // Answers with the pair of items taken and items skipped. Five items with boardSkips at 2
        // give {3, 2}, and two items with boardSkips at 2 give {0, 2}, the case of a board that
        // takes nothing. boardSkips must not exceed the number of items, or the first number goes
        // negative.
        services.board.loadFromClipboardItems = [this](const QList<ClipboardItem>& items) {
            return std::pair<int, int>{int(items.size()) - boardSkips, boardSkips};
        };
        services.board.start = [this] { events.append(QStringLiteral("board start")); };
        services.board.showPanel = [this] { events.append(QStringLiteral("board panel")); };
        services.showToast = [this](const QString& text) { toasts.append(text); };
        services.showQueueBadge = [this] { events.append(QStringLiteral("badge")); };
        services.boards.library = boards.get();
        services.dialogState = &PickerDialogState::shared();
        services.keyboard = &keyboard;
        services.closePreviews = [this] { ++previewCloses; };
        services.timings = timings;
        picker = std::make_unique<PickerWindow>(services);
        // Freezes two facts at the moment the application is told: whether the window was still
        // visible, and how many clipboard writes had been made by then. Tests read from this entry
        // whether the report came before or after the window went.
        picker->onDismiss = [this](quint64) {
            events.append(QStringLiteral("dismiss visible=%1 written=%2")
                              .arg(picker->window()->isVisible())
                              .arg(pasteboard.writeCount()));
        };
        // A pick's paste, as the paste line is handed it: what, and where to.
        picker->setPaster([this](const PasteboardPayload& payload, const KeyboardOwner::Place& place, quint64) {
            pasted = QString::fromUtf8(payload.value(QStringLiteral("text/plain;charset=utf-8")).value_or(QByteArray()));
            events.append(QStringLiteral("paste to %1").arg(placeName(place)));
            return std::vector<quint64>();
        });
        // The programs asked to take the keyboard; the owner asking again
        // for the picker itself (a busy machine confirms it late) is none.
        recordingFront.onActivate = [this](quint64 id) {
            const QWindowList ours = QGuiApplication::allWindows();
            // The handle is tested first because winId() on a QWindow without a native window
            // creates one, and a mere comparison should not do that.
            const auto isOurs = [id](QWindow* w) { return w->handle() && quint64(w->winId()) == id; };
            if (std::none_of(ours.begin(), ours.end(), isOurs))
                events.append(QStringLiteral("activate %1").arg(id));
        };
    }

    // The widget has no window handle until its native window exists, so the key helpers need the
    // picker to have been shown first. Keys are sent to the window rather than to a chosen widget,
    // which puts the picker's own routing under test.
    QWindow* window() const { return picker->window()->windowHandle(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }
    // A key as the display server sends it, stamped with its time.
    void keyAt(quint64 serverTime, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The press and the release carry the same time, so whichever of the two the picker reads,
        // the test knows which stamp to expect.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, k, mods);
            event.setTimestamp(serverTime);
            QApplication::sendEvent(window(), &event);
        }
    }
    PickerViewModel& model() const { return *picker->viewModel(); }

    QRect frame() const { return picker->window()->frameGeometry(); }
    // Turns a destination into the word used in events: the window id for a program, so the editor
    // becomes "1001", and "nowhere" when there is no place to paste. Other kinds share one word,
    // which no test here expects.
    static QString placeName(const KeyboardOwner::Place& place)
    {
        switch (place.kind) {
        case KeyboardOwner::Place::Kind::program:
            return QString::number(place.program->windowId);
        case KeyboardOwner::Place::Kind::nowhere:
            return QStringLiteral("nowhere");
        default:
            return QStringLiteral("elsewhere");
        }
    }
    // Reads the last clipboard write as plain text. An empty result can mean that nothing was
    // written or that the write had no text in it, so compare it with a text that is not empty.
    QString writtenText() const
    {
        const auto payload = pasteboard.lastWritten();
        return payload ? QString::fromUtf8(payload->value(QStringLiteral("text/plain;charset=utf-8")).value_or(QByteArray()))
                       : QString();
    }

    RecordingFront recordingFront;
    // Takes a pointer to recordingFront, so it has to be declared after it.
    KeyboardOwner keyboard{&recordingFront};
    FakePointerWatcher pointer;
    // Starts without compositing, so the window shows and hides with no fade and a test can check
    // visibility straight after a call. Tests about fades switch it on before they show the
    // picker.
    FakeCompositorProbe compositor{false};
    FakeWindowDesktops desktops;
    std::unique_ptr<PasteQueue> queue;
    PickerWindow::Timings timings;
    ScratchBoardLibrary boards;
    std::unique_ptr<PickerWindow> picker;
    // Declared after picker, so it would be destroyed before it. TearDown therefore resets the
    // picker by hand while this list still exists.
    QStringList events;
    QString pasted; // the text of the last pick handed on
    QStringList toasts;
    QList<QList<ClipboardItem>> mergeCalls;
    // How many of the offered items the fake board refuses. It is read at the time of the call, so
    // a test may change it between two sessions.
    int boardSkips = 0;
    int previewCloses = 0;
};

// --- Hand-off ---------------------------------------------------------------

// A pick joins the paste line while the picker still has the keyboard,
// bound for the window the picker was opened over; then the keyboard goes
// back there as the picker goes, before the application hears of the close.
TEST_F(PickerWindowTest, APickGoesToTheLineThenTheKeyboardGoesBackAndThePickerGoes)
{
    store->setItems(texts(3));
    picker->showPicker();
    ASSERT_TRUE(PickerWindow::isOnScreen());

    // The first Down only puts the keyboard on row 0 and the second moves to row 1, which is why
    // "item 1" is the text pasted.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCoreApplication::processEvents(); // the queued Return is handled on the next turn

    EXPECT_EQ(events, (QStringList{QStringLiteral("paste to 1001"), QStringLiteral("activate 1001"),
                                   QStringLiteral("dismiss visible=0 written=0")}));
    EXPECT_EQ(pasted, QStringLiteral("item 1"));
    // isOnScreen tells whether the picker counts as open, which is not the same as the widget
    // being visible: during a fade out the window is still visible though the picker is already
    // closed.
    EXPECT_FALSE(PickerWindow::isOnScreen());
    EXPECT_FALSE(picker->previousApp().has_value()) << "the next opening reads the front window again";
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=select")));
}

// A picture whose file went pastes nothing: the picker stays for another
// choice, nothing is written or typed, and the store says why.
TEST_F(PickerWindowTest, APickOfAPictureWhoseFileWentLeavesThePickerAndTheClipboard)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("shot.png"));
    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    ASSERT_TRUE(shot.save(path));
    const ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromFile(path));
    store->setItems({picture, text(QStringLiteral("words"))});
    // The file goes only after the item is in the store, so the history holds a picture that can
    // no longer be read when it is picked.
    ASSERT_TRUE(QFile::remove(path));
    QSignalSpy told(store.get(), &ClipboardManager::pasteRefused);
    picker->showPicker();
    // Counted after the setup, so the later comparison sees just what the refused pick might have
    // written.
    const int writes = pasteboard.writeCount();

    // One Down selects row 0, the picture. The picker stays open after the refusal and keeps its
    // row, so the next Down reaches row 1, the words.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(PickerWindow::isOnScreen());
    EXPECT_TRUE(events.isEmpty()) << events.join(u'|').toStdString();
    EXPECT_EQ(pasteboard.writeCount(), writes);
    EXPECT_EQ(told.size(), 1);

    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted, QStringLiteral("words")) << "another choice still pastes";
    EXPECT_FALSE(PickerWindow::isOnScreen());
}

// Without a window to go back to, the pick goes nowhere: the line leaves
// the item on the clipboard and types nothing.
TEST_F(PickerWindowTest, WithoutAPreviousWindowThePickGoesNowhere)
{
    // With no front window at the time of opening there is nothing to give the keyboard back to,
    // so the expected events have no "activate" entry, yet the dismissal is still reported.
    recordingFront.setFrontmost(std::nullopt);
    store->setItems(texts(2));
    picker->showPicker();
    picker->selectItem(store->items().first());
    EXPECT_EQ(events, (QStringList{QStringLiteral("paste to nowhere"), QStringLiteral("dismiss visible=0 written=0")}));
    EXPECT_EQ(pasted, QStringLiteral("item 0"));
    EXPECT_FALSE(PickerWindow::isOnScreen());

    events.clear();
    picker->showPicker();
    picker->selectMultipleItems(store->items());
    EXPECT_EQ(events, (QStringList{QStringLiteral("paste to nowhere"), QStringLiteral("dismiss visible=0 written=0")}));
}

// An empty list must end each of these calls before it does anything. Otherwise the picker would
// close and hand over the keyboard with nothing to paste, queue or put on a board.
TEST_F(PickerWindowTest, MultiplePasteQueueAndBoardNeedItems)
{
    picker->showPicker();
    picker->selectMultipleItems({});
    picker->startQueue({});
    picker->startBoardSession({});
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(PickerWindow::isOnScreen());
    EXPECT_EQ(pasteboard.writeCount(), 0);
}

TEST_F(PickerWindowTest, PastingTheSelectionWritesItTogetherAndHandsOff)
{
    const QList<ClipboardItem> items = texts(3);
    store->setItems(items);
    picker->showPicker();
    // Item 2 is ticked before item 0, and the pasted text is "item 2\nitem 0". The order of
    // ticking decides the order of the text, not the order in the history.
    model().toggleSelection(items.at(2).id);
    model().toggleSelection(items.at(0).id);
    key(Qt::Key_Return, Qt::ControlModifier);

    EXPECT_EQ(events, (QStringList{QStringLiteral("paste to 1001"), QStringLiteral("activate 1001"),
                                   QStringLiteral("dismiss visible=0 written=0")}));
    EXPECT_EQ(pasted, QStringLiteral("item 2\nitem 0"));
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=select-multi")));
}

TEST_F(PickerWindowTest, TheQueueStartsWithTheBadgeAndNoPasteOfItsOwn)
{
    const QList<ClipboardItem> items = texts(2);
    store->setItems(items);
    picker->showPicker();
    picker->startQueue(items);

    EXPECT_TRUE(queue->isActive());
    // The queue puts its first item on the clipboard itself, before the picker closes. Hence the
    // dismissal reads "written=1" and there is no "paste to" entry. The badge comes last, once the
    // picker is gone.
    EXPECT_EQ(writtenText(), QStringLiteral("item 0"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("activate 1001"), QStringLiteral("dismiss visible=0 written=1"),
                                   QStringLiteral("badge")}));
}

TEST_F(PickerWindowTest, BoardsReportTheItemsTheyCouldNotTake)
{
    struct Case {
        int skipped;
        QStringList toasts;
    };
    // All three rounds offer five items, so the fake board takes 5, 4 and 3 of them. Any item
    // taken is enough to start the board and close the picker; the toast appears only when
    // something was skipped, with its own wording for one.
    for (const Case& c : {Case{0, {}}, Case{1, {QStringLiteral("1 item couldn't be added")}},
                          Case{2, {QStringLiteral("2 items couldn't be added")}}}) {
        events.clear();
        toasts.clear();
        boardSkips = c.skipped;
        picker->showPicker();
        picker->startBoardSession(texts(5));
        // The board is started while the picker is still open, and its panel is shown only after
        // the keyboard went back and the dismissal was reported.
        EXPECT_EQ(events, (QStringList{QStringLiteral("board start"), QStringLiteral("activate 1001"),
                                       QStringLiteral("dismiss visible=0 written=0"), QStringLiteral("board panel")}));
        EXPECT_EQ(toasts, c.toasts);
    }
}

TEST_F(PickerWindowTest, ABoardThatTakesNothingLeavesThePickerOpen)
{
    // Both of the two items are refused, so the board reports {0, 2}. The picker then stays open
    // and starts no board, and its message differs from the one for a partly filled board.
    boardSkips = 2;
    picker->showPicker();
    picker->startBoardSession(texts(2));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Couldn't add any items to a board")});
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_F(PickerWindowTest, MergingKeepsThePickerOpenAndConfirmsTheNewItem)
{
    // Shortens the wait before the confirmation, and has to come before makePicker, which passes
    // the timings on.
    timings.mergeConfirmDelay = 10ms;
    makePicker();
    picker->showPicker();
    QSignalSpy confirmed(picker.get(), &PickerWindow::actionConfirmed);

    // Only texts can be merged. One text beside two pictures leaves a single item to join, so the
    // merge service is not called at all.
    picker->mergeSelectedItems({text(QStringLiteral("a")), image(), image()});
    EXPECT_TRUE(mergeCalls.isEmpty());

    // Two texts and a picture: the picture is dropped and the service gets the two texts, hence
    // the size of 2.
    picker->mergeSelectedItems({text(QStringLiteral("a")), image(), text(QStringLiteral("b"))});
    ASSERT_EQ(mergeCalls.size(), 1);
    EXPECT_EQ(mergeCalls.first().size(), 2);
    EXPECT_EQ(confirmed.count(), 0) << "announced a moment later";
    // The wait returns as soon as the signal comes. The 30 seconds are just the limit for a slow
    // machine, not the time the test normally takes.
    ASSERT_TRUE(confirmed.wait(30000));
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(pasteboard.writeCount(), 0);
}

// --- Opening ----------------------------------------------------------------

TEST_F(PickerWindowTest, HeightFollowsTheHistoryAndTheWindowIsCentred)
{
    // The height has a floor of 520 and a ceiling of 600. In this table only six items fall
    // between the two, at 552, and that is the count used below to check the real window.
    const QList<std::pair<int, int>> heights{{0, 520}, {5, 520}, {6, 552}, {7, 600}, {500, 600}};
    for (const auto& [count, height] : heights)
        EXPECT_EQ(PickerGeometry::heightFor(count), height) << count << " items";

    store->setItems(texts(6));
    picker->showPicker();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(picker->window()->geometry().size(), QSize(620, 552));
    // Halving both centres forgives some rounding by one pixel: 398 and 399 both give 199.
    EXPECT_EQ(picker->window()->geometry().center().x() / 2, available.center().x() / 2);
}

TEST_F(PickerWindowTest, EachShowingStartsFreshButKeepsTheTab)
{
    store->setItems(texts(3));
    picker->showPicker();
    // The search text, a ticked item and the tab are all changed before closing. The checks after
    // the second opening then show that the first two were cleared and the tab alone was carried
    // over.
    model().setSearchText(QStringLiteral("item 2"));
    model().toggleSelection(store->items().first().id);
    picker->navState().setActiveTab(PickerTab::snippets);
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();

    picker->showPicker();
    EXPECT_EQ(picker->view()->searchField()->text(), QString());
    EXPECT_TRUE(model().selectedIds().isEmpty());
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::snippets);
    EXPECT_EQ(picker->navState().selectedIndex(), 0);
    EXPECT_FALSE(picker->navState().isUsingKeyboard());
    EXPECT_FALSE(picker->view()->searchField()->hasFocus()) << "no control has the keyboard on opening";
}

TEST_F(PickerWindowTest, ARowAToolWorksOnStaysBusyAcrossShowingsUntilTheToolEnds)
{
    store->setItems(texts(2));
    const QUuid busy = store->items().at(1).id;
    // The hub is shared by the whole process, and the marks are sent through it rather than set on
    // the model, so this also checks that the model listens to it.
    AppNotifications& hub = AppNotifications::shared();
    picker->showPicker();
    Q_EMIT hub.processing(busy, QStringLiteral("Reading text..."));
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();

    picker->showPicker();
    EXPECT_EQ(model().processingItemId(), busy) << "the tool still works: its row shows it";
    EXPECT_EQ(model().processingLabel(), QStringLiteral("Reading text..."));
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();

    Q_EMIT hub.processingDone(QUuid::createUuid());
    picker->showPicker();
    EXPECT_EQ(model().processingItemId(), busy) << "another item's tool ending leaves the mark";
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Sent while the picker is hidden. The model has to go on listening then, or the row would
    // look busy for good at the next opening.
    Q_EMIT hub.processingDone(busy);
    picker->showPicker();
    EXPECT_FALSE(model().processingItemId());
}

TEST_F(PickerWindowTest, ReopeningWhileShownKeepsTheWindowToPasteInto)
{
    picker->showPicker();
    EXPECT_EQ(picker->previousApp()->windowId, kEditor.windowId);

    // Another program comes to the front while the picker is open. The second showPicker must not
    // read the front window again, or the paste would go to the browser instead of the editor the
    // user came from.
    recordingFront.setFrontmost(kBrowser);
    picker->showPicker();
    EXPECT_EQ(picker->previousApp()->windowId, kEditor.windowId);
}

TEST_F(PickerWindowTest, EveryShowingPutsThePickerOnEveryDesktop)
{
    picker->showPicker();
    // The list of ids grows by one at each showing. Seeing the same id twice also shows that
    // hiding keeps the native window rather than making a new one.
    const quint64 id = quint64(picker->window()->winId());
    EXPECT_EQ(desktops.asked(), QList<quint64>{id});
    picker->hidePicker();
    picker->showPicker();
    EXPECT_EQ(desktops.asked(), (QList<quint64>{id, id})) << "asked again: a hidden window is forgotten";
}

TEST_F(PickerWindowTest, ThePickerNeverRecordsItselfAsTheWindowToPasteInto)
{
    picker->showPicker();
    picker->hidePicker();
    ASSERT_FALSE(picker->window()->isVisible());

    FrontApp self = kBrowser;
    // Makes the front application report the picker's own window, as though it were still in
    // front. The picker must skip itself and keep the editor noted at the earlier showing, or a
    // pick would be pasted into the picker.
    self.windowId = quint64(picker->window()->winId());
    recordingFront.setFrontmost(self);
    picker->showPicker();
    EXPECT_EQ(picker->previousApp()->windowId, kEditor.windowId);

    picker->hidePicker();
    // A real other program in front does replace the remembered one, so the editor is kept only
    // when the picker sees itself.
    recordingFront.setFrontmost(kBrowser);
    picker->showPicker();
    EXPECT_EQ(picker->previousApp()->windowId, kBrowser.windowId);
}

// --- Closing ----------------------------------------------------------------

// A preview left behind would stand alone over the program the user went
// back to, with its temporary file: whichever way the picker goes, its
// previews go with it.
TEST_F(PickerWindowTest, EveryWayThePickerGoesTakesItsPreviewsWithIt)
{
    store->setItems(texts(3));
    const QList<std::pair<const char*, std::function<void()>>> ways = {
        {"Escape", [&] { key(Qt::Key_Escape); }},
        {"another window's need (settings, a drag)", [&] { picker->dismissForAppAction(); }},
        {"the keyboard monitor (a second hold)", [&] { picker->hidePicker(); }},
        {"a pick", [&] { picker->selectItem(store->items().first()); }},
        {"several picked", [&] { picker->selectMultipleItems(store->items()); }},
        {"the paste queue", [&] { picker->startQueue(store->items()); }},
        {"a new board", [&] { picker->startBoardSession(store->items()); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        picker->showPicker();
        // Reset after the showing, so that only what the closing itself does is counted. The check
        // asks for at least one call, since a way of closing may ask for it more than once.
        previewCloses = 0;
        close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(PickerWindow::isOnScreen());
        EXPECT_GE(previewCloses, 1);
    }
}

// The window going by a path the picker did not start (the window
// manager's close on Alt+F4, a hide from elsewhere, the keyboard going to
// another program on Alt+Tab) closes the picker as Escape does: the answer
// the keyboard thread reads says closed, the close is logged once and the
// application is told once. Left open, the keyboard monitor would go on
// treating every Ctrl+V as meant for a picker nobody sees.
TEST_F(PickerWindowTest, EveryOtherWayTheWindowGoesClosesThePickerAsEscapeDoes)
{
    struct Way {
        const char* name;
        std::function<void()> go;
        QString reason;
        bool keyboardBack; // the window the picker was opened over gets the keyboard back
    };
    const QList<Way> ways = {
        {"the window manager's close", [&] { picker->window()->close(); }, QStringLiteral("window-close"), true},
        {"a hide from elsewhere", [&] { picker->window()->hide(); }, QStringLiteral("hidden"), true},
        {"the keyboard going to another program",
         [&] {
             recordingFront.setActiveWindow(kBrowser.windowId);
             keyboard.whereTyping(); // as a paste asks, which notices the move
         },
         QStringLiteral("keyboard-elsewhere"), false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        picker->showPicker();
        ASSERT_TRUE(PickerWindow::isOnScreen());
        // The hand-over begun by the opening has to end first, and events is cleared after it, so
        // that what is recorded next comes from the way under test.
        ASSERT_TRUE(waitUntil([&] { return !keyboard.isHandingOver(); }));
        events.clear();
        // The log keeps growing from round to round, so the count taken here is the base for
        // checking that exactly one line was added.
        const qsizetype logged = log().count(QStringLiteral("PICKER_CLOSE | reason=") + way.reason);
        way.go();
        EXPECT_TRUE(waitUntil([&] { return !PickerWindow::isOnScreen(); }));
        // Lets events already posted run their course. A second dismissal arriving late would then
        // be in the list before the check for a single one.
        EXPECT_TRUE(waitPastPostedEvents());
        EXPECT_FALSE(picker->window()->isVisible());
        EXPECT_FALSE(pointer.isWatching()) << "no clicks are watched while the picker is closed";
        EXPECT_EQ(events.filter(QStringLiteral("dismiss")), QStringList{QStringLiteral("dismiss visible=0 written=0")});
        // When the user has gone to another program, giving the keyboard back to the editor would
        // take it away from where they now type, so in that case no activation may be recorded.
        EXPECT_EQ(events.contains(QStringLiteral("activate 1001")), way.keyboardBack);
        EXPECT_EQ(log().count(QStringLiteral("PICKER_CLOSE | reason=") + way.reason), logged + 1);
    }
    // And it opens again as ever.
    picker->showPicker();
    EXPECT_TRUE(PickerWindow::isOnScreen());
    EXPECT_TRUE(picker->window()->isVisible());
}

// The application is told when the key or click in the picker that closed
// it was pressed, whichever it was (a pick, the selection pasted, a queue or
// a board started, a board opened): a Ctrl+V pressed after it was meant for
// the window beneath. A close the picker's own input did not make tells no
// time, so a Ctrl+V the open picker took stays the picker's.
TEST_F(PickerWindowTest, ACloseByTheUsersInputInThePickerSaysWhenThatInputCame)
{
    const QList<ClipboardItem> items = texts(3);
    store->setItems(items);
    struct Way {
        const char* name;
        std::function<void()> close;
        quint64 closedAt; // after the Down; 0: none told
    };
    picker->setKeyForwarder([](QKeyCombination, quint64) {});
    // Each time the picker takes Down, then a closing key comes 1000 later.
    quint64 now = 0;
    // The lambdas hold now by reference and so use the value of the round they run in, not the 0
    // it has here.
    const QList<Way> ways = {
        {"a pick by Return", [&] { keyAt(now + 1000, Qt::Key_Return); }, 1000},
        {"the selection pasted",
         [&] {
             model().toggleSelection(items.at(1).id);
             keyAt(now + 1000, Qt::Key_Return, Qt::ControlModifier);
         },
         1000},
        {"a queue started from its menu", [&] { picker->startQueue(items); }, 1},
        {"a board started from its menu", [&] { picker->startBoardSession(items); }, 1},
        {"the window manager's close", [&] { picker->window()->close(); }, 0},
        {"Escape, read by the keyboard thread", [&] { picker->dismiss(QStringLiteral("esc")); }, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::optional<quint64> closedAt;
        // Replaces the fixture's own handler, so events gets no dismissal entries in this test.
        // The optional tells "not told yet" apart from "told 0", which is a valid answer here.
        picker->onDismiss = [&](quint64 at) { closedAt = at; };
        picker->showPicker();
        ASSERT_TRUE(PickerWindow::isOnScreen());
        // Each round moves on by 10000 while its keys come at most 1000 later, so a time left over
        // from an earlier round cannot pass for this one's.
        now += 10000;
        keyAt(now + 1, Qt::Key_Down);
        way.close();
        ASSERT_TRUE(waitUntil([&] { return closedAt.has_value(); }));
        // In the first round now is 10000, Down comes at 10001 and Return at 11000, so 11000 is
        // expected. In the third, with now at 30000, the queue starts without a key of its own,
        // and the last input was the Down at 30001. For Escape read elsewhere the answer is plain
        // 0.
        EXPECT_EQ(*closedAt, way.closedAt ? now + way.closedAt : 0);
        // A queue started in this round must not be active in the next one.
        queue->stop();
    }
}

// With a compositor the picker fades out: it counts as closed from the
// moment the window manager asked, not once the fade is over.
TEST_F(PickerWindowTest, AWindowManagersCloseDuringAFadeCountsAtOnce)
{
    compositor.setCompositing(true);
    picker->showPicker();
    picker->window()->close();
    EXPECT_FALSE(PickerWindow::isOnScreen());
    EXPECT_TRUE(picker->window()->isVisible()) << "still fading out";
    EXPECT_TRUE(waitUntil([&] { return !picker->window()->isVisible(); }));
    // Here "visible=1" is the point: the application was told while the window was still fading,
    // although the list is read only after the fade has ended.
    EXPECT_EQ(events, (QStringList{QStringLiteral("activate 1001"), QStringLiteral("dismiss visible=1 written=0")}));
}

TEST_F(PickerWindowTest, EscapeClosesAndLogsIt)
{
    picker->showPicker();
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker->window()->isVisible());
    // The keyboard goes back to the window the picker was opened over.
    EXPECT_EQ(events, (QStringList{QStringLiteral("activate 1001"), QStringLiteral("dismiss visible=0 written=0")}));
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=esc")));
}

TEST_F(PickerWindowTest, EscapeWithADialogOpenClosesTheDialogsOnly)
{
    picker->showPicker();
    // Both an editor and the confirmation are open, so a single Escape shows which one takes the
    // key: the editor closes, and the confirmation and the picker stay.
    model().dialogs().openEditor(PickerDialogLayers::Editor::label);
    model().dialogs().setClearAllConfirmShown(true);

    key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_FALSE(model().dialogs().anyEditorOpen());
    EXPECT_TRUE(model().dialogs().clearAllConfirmShown()) << "the confirmation closes by its buttons only";
    EXPECT_TRUE(PickerDialogState::shared().isOpen()) << "the confirmation still lies over the list";
    model().dialogs().setClearAllConfirmShown(false);
    EXPECT_FALSE(PickerDialogState::shared().isOpen());
}

TEST_F(PickerWindowTest, EscapeInTheClearAllConfirmationClosesItAndThePickerStays)
{
    picker->showPicker();
    // This time there is no editor to take the key first, so Escape reaches the confirmation. It
    // takes a second Escape to close the picker.
    model().dialogs().setClearAllConfirmShown(true);

    key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_FALSE(model().dialogs().clearAllConfirmShown());
    EXPECT_TRUE(events.isEmpty());

    key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker->window()->isVisible()) << "with nothing over the list, Escape closes the picker";
}

TEST_F(PickerWindowTest, WhileAnEditorIsOpenTheListKeysLeaveTheListAlone)
{
    store->setItems(texts(4));
    picker->showPicker();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker->window(), 30000));
    key(Qt::Key_Down); // the keyboard takes over at the first row
    key(Qt::Key_Down);
    ASSERT_EQ(picker->navState().selectedIndex(), 1);
    // Ticks two of the four texts. Ctrl+M would then have something to merge and Ctrl+A would
    // raise the count to 4, so either key getting through to the list would be noticed.
    model().toggleSelection(store->items().at(2).id);
    model().toggleSelection(store->items().at(3).id);

    for (const bool fieldFocused : {true, false}) {
        SCOPED_TRACE(fieldFocused ? "in the editor's field" : "the editor open, its field not focused");
        model().openLabelEditor(store->items().at(0).id, QString());
        QCoreApplication::processEvents();
        if (fieldFocused) {
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLineEdit*>(picker->window()->focusWidget()) != nullptr; },
                                  3000));
        } else {
            // Gives the focus to the window itself, so the keys reach it without a text field to
            // swallow them. The picker has to hold them back because an editor is open.
            picker->window()->setFocus();
            ASSERT_EQ(picker->window()->focusWidget(), picker->window());
        }
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_M, Qt::ControlModifier);
        // Down, Up, Down comes to one step, so keys leaking into the list would leave row 2
        // selected instead of row 1. A plain Down and Up would cancel out and hide the leak.
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        key(Qt::Key_Down);
        key(Qt::Key_3);
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->navState().selectedIndex(), 1);
        EXPECT_EQ(model().selectedIds().size(), 2) << "neither selected all nor merged";
        EXPECT_TRUE(mergeCalls.isEmpty());
        EXPECT_EQ(pasteboard.writeCount(), 0);
        EXPECT_TRUE(model().dialogs().isEditorOpen(PickerDialogLayers::Editor::label));

        // Closes the editor but not the picker, which also gives the next round a picker with no
        // editor open.
        key(Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(model().dialogs().anyEditorOpen());
        EXPECT_TRUE(picker->window()->isVisible());
    }
}

TEST_F(PickerWindowTest, InTheSearchFieldTheArrowsMoveTheListAndEscapeClosesAtOnce)
{
    store->setItems(texts(3));
    picker->showPicker();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker->window(), 30000));
    QLineEdit* search = picker->view()->searchField();
    search->setFocus();
    ASSERT_TRUE(search->hasFocus());

    key(Qt::Key_I);
    EXPECT_EQ(search->text(), QStringLiteral("i"));
    EXPECT_TRUE(picker->navState().isUsingKeyboard());
    // Typing has already set the keyboard as in use at row 0, so this first Down moves straight to
    // row 1. The texts all contain "i", so the search still leaves the rows it needs.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->navState().selectedIndex(), 1);
    EXPECT_EQ(search->text(), QStringLiteral("i"));
    EXPECT_TRUE(search->hasFocus());

    key(Qt::Key_Escape);
    EXPECT_FALSE(picker->window()->isVisible());
}

TEST_F(PickerWindowTest, AClickOutsideClosesOnceAndOtherClicksDoNot)
{
    picker->showPicker();
    picker->showPicker(); // one set of monitors, however often it opens
    const QRect f = frame();

    EXPECT_TRUE(pointer.press(1, f.center()));
    EXPECT_TRUE(pointer.press(3, f.topLeft() - QPoint(30, 30)));
    EXPECT_TRUE(events.isEmpty()) << "inside, or a right click";

    EXPECT_TRUE(pointer.press(1, f.topLeft() - QPoint(30, 30)));
    // Unlike with Escape there is no "activate 1001": a click outside closes the picker without
    // giving the keyboard back to the editor. The single entry also shows that opening twice did
    // not lead to two dismissals.
    EXPECT_EQ(events, QStringList{QStringLiteral("dismiss visible=0 written=0")});
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=click-outside")));
    EXPECT_FALSE(pointer.isWatching()) << "no clicks are watched while the picker is closed";
}

TEST_F(PickerWindowTest, AClickIntoAnotherWindowOfOursKeepsThePickerOpen)
{
    picker->showPicker();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // Starts 20 pixels to the right of the frame, so a press at its centre is outside the picker
    // and only the panel being one of the application's own windows can keep the picker open.
    panel.setGeometry(frame().right() + 20, frame().top(), 80, 80);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30000));

    pointer.press(1, panel.geometry().center());
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(PickerWindowTest, APressThatBelongsToOneOfOurMenusIsNeverOutside)
{
    picker->showPicker();
    const QPoint outside = frame().topRight() + QPoint(40, 40);
    QMenu menu;
    menu.addAction(QStringLiteral("Clear Last 15 Minutes"));
    // Asks for the menu 10 pixels up and left of the point to be pressed, so that the point lies
    // over the menu while it is open.
    menu.popup(outside - QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    EXPECT_TRUE(pointer.press(1, outside, 5000));
    EXPECT_TRUE(picker->window()->isVisible()) << "the menu takes presses while it is open";

    // The menu took the press and closed before the desktop-wide report of
    // the same press came: its time tells it was ours.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(outside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The same time as in the desktop-wide report that follows. The match on 7000 ties the two
    // together, while the press at 7100 matches nothing and closes the picker.
    press.setTimestamp(7000);
    QApplication::sendEvent(&menu, &press);
    menu.hide();
    // No popup may be active any more, or the next press would be ignored for that reason and the
    // comparison of times would go untested.
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(pointer.press(1, outside, 7000));
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_TRUE(events.isEmpty());

    EXPECT_TRUE(pointer.press(1, outside, 7100)) << "a later press elsewhere";
    EXPECT_FALSE(picker->window()->isVisible());
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=click-outside")));
}

TEST_F(PickerWindowTest, AClickOnANoticeOfOursOutsideThePickerClosesIt)
{
    picker->showPicker();
    // Like the toast and the queue badge: on top, but never taking input
    // focus.
    QWidget notice(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::WindowDoesNotAcceptFocus);
    notice.setAttribute(Qt::WA_ShowWithoutActivating);
    notice.setGeometry(frame().right() + 20, frame().top(), 80, 80);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice, 30000));

    pointer.press(1, notice.geometry().center());
    EXPECT_FALSE(picker->window()->isVisible());
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=click-outside")));
}

TEST_F(PickerWindowTest, DismissWhileHiddenLogsNothingButStillReports)
{
    // The picker was never shown, so there is no keyboard to give back and no close to log, but
    // the handler is still called, and a caller can rely on being told.
    picker->dismiss(QStringLiteral("app-action"));
    EXPECT_EQ(events, QStringList{QStringLiteral("dismiss visible=0 written=0")});
    EXPECT_FALSE(log().contains(QStringLiteral("PICKER_CLOSE")));
}

TEST_F(PickerWindowTest, FadesRunWithACompositorAndAShowDuringTheFadeOutKeepsTheWindow)
{
    compositor.setCompositing(true);
    picker->showPicker();
    EXPECT_LT(picker->window()->windowOpacity(), 1.0) << "fades in";
    ASSERT_TRUE(waitUntil([&] { return picker->window()->windowOpacity() == 1.0; }));

    picker->hidePicker();
    EXPECT_TRUE(picker->window()->isVisible()) << "still fading out";
    EXPECT_FALSE(PickerWindow::isOnScreen());
    // The showing has to call off the fade out that is still running. Otherwise the end of that
    // fade would hide the window just brought back.
    picker->showPicker();
    ASSERT_TRUE(waitPastTimers(200)); // past the cut-off fade's end
    EXPECT_TRUE(picker->window()->isVisible());
    // The fade in ends on the animation's own clock, which a busy machine
    // may run after the marker above.
    EXPECT_TRUE(waitUntil([&] { return picker->window()->windowOpacity() == 1.0; }));
    EXPECT_TRUE(picker->window()->isVisible());

    // A fade out left to run to its end does hide the window, so the checks above did not pass
    // merely because hiding had stopped working.
    picker->hidePicker();
    EXPECT_TRUE(waitUntil([&] { return !picker->window()->isVisible(); }));
}

TEST_F(PickerWindowTest, WithoutACompositorTheWindowComesAndGoesAtOnce)
{
    picker->showPicker();
    EXPECT_EQ(picker->window()->windowOpacity(), 1.0);
    picker->hidePicker();
    EXPECT_FALSE(picker->window()->isVisible());
    // hidePicker gives the keyboard back but leaves out the log line and the call to onDismiss,
    // both of which belong to a dismissal. A caller that needs the application told has to dismiss
    // instead.
    EXPECT_EQ(events, QStringList{QStringLiteral("activate 1001")}) << "hiding neither logs nor reports a dismissal";
    EXPECT_FALSE(log().contains(QStringLiteral("PICKER_CLOSE")));
}

TEST_F(PickerWindowTest, TheSettingsButtonAsksTheApplicationAndLeavesThePickerOpen)
{
    QSignalSpy settings(picker.get(), &PickerWindow::openSettingsRequested);
    picker->showPicker();
    // Calls the callback directly, in place of a click on the button, and the signal is expected
    // by the time it returns.
    model().callbacks().onOpenSettings();
    EXPECT_EQ(settings.count(), 1);
    EXPECT_TRUE(picker->window()->isVisible());
}

} // namespace

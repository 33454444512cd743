// The keyboard gesture and key routing, driven through the in-memory
// keyboard and clipboard server: what each sequence of keys does, which
// chords are grabbed when, and where the pastes the keys ask for go.
#include "TestEnvironment.h"
#include "app/KeyboardChords.h"
#include "app/KeyboardMonitor.h"
#include "app/OwnWindowTargets.h"
#include "app/PasteLine.h"
#include "app/PasteQueue.h"
#include "app/SyntheticPaste.h"
#include "picker/PickerDialogState.h"
#include "boards/BoardSession.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClipboardServer.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;
const KeyChord kCtrlShiftV = Qt::CTRL | Qt::SHIFT | Qt::Key_V;
const KeyChord kShiftInsert = Qt::SHIFT | Qt::Key_Insert;
const KeyChord kCtrlAltV = Qt::CTRL | Qt::ALT | Qt::Key_V;
const KeyChord kEscape = KeyChord(Qt::Key_Escape);
const KeyChord kSuperAlt3 = Qt::META | Qt::ALT | Qt::Key_3;
const KeyChord kA = KeyChord(Qt::Key_A);
const KeyChord kSuperAltShift3 = Qt::META | Qt::ALT | Qt::SHIFT | Qt::Key_3;

// The windows of the desktop: the program the user types in, and ours.
constexpr quint64 kEditor = 7;
constexpr quint64 kPickerWindow = 5;

// The in-memory keyboard, plus a way to hand the monitor an event the real
// grabs would never produce, to show what the routing itself decides.
class TestKeyboard : public FakeGlobalKeyboard {
public:
    void setEventHandler(EventHandler handler) override
    {
        m_direct = handler;
        FakeGlobalKeyboard::setEventHandler(std::move(handler));
    }
    void deliverPress(const KeyChord& chord, bool autoRepeat = false)
    {
        KeyEvent event;
        event.key = chord.key();
        event.modifiers = chord.keyboardModifiers();
        event.isAutoRepeat = autoRepeat;
        event.receivedAt = now();
        if (m_direct)
            m_direct(event);
    }
    // The key held down repeats (our stroke may have let go of its hold).
    void deliverRepeat(const KeyChord& chord) { deliverPress(chord, true); }
    // The user types `chord` while the main thread is busy: it comes to us
    // while the keys are held, else the focused window gets it as it is.
    void typeWhileBusy(const KeyChord& chord)
    {
        if (!press(chord))
            windowGot.append(chord);
        release(chord);
    }
    bool postStroke(const KeyChord& chord) override
    {
        windowGot.append(chord);
        const std::optional<FocusedWindow> focused = focusedWindow();
        strokeWindows.append(focused ? focused->window : 0);
        return FakeGlobalKeyboard::postStroke(chord);
    }
    // What the focused window received, keys typed past us and our
    // strokes, in the order it received them.
    QList<KeyChord> windowGot;
    // The window that had the keyboard as each stroke was typed.
    QList<quint64> strokeWindows;

    void deliverRelease(const KeyChord& chord, bool endedByStroke)
    {
        KeyEvent event;
        event.type = KeyEvent::Type::Release;
        event.key = chord.key();
        event.modifiers = chord.keyboardModifiers();
        event.endedByStroke = endedByStroke;
        event.receivedAt = now();
        if (m_direct)
            m_direct(event);
    }

private:
    EventHandler m_direct;
};

ClipboardItem textItem(const QString& text) { return ClipboardItem::makeText(text); }

BoardItem boardText(const QString& text)
{
    BoardItem item;
    item.content = text;
    item.label = text;
    return item;
}

PasteboardContents richCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain"), QStringLiteral("text/html")};
    c.text = text;
    c.html = QByteArray("<b>") + text.toUtf8() + QByteArray("</b>");
    return c;
}

// The monitor's timers, moved by hand: a hold lasts exactly as long as the
// test says, however slowly the machine runs.
class ManualTimers {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire)
    {
        m_pending.push_back({m_now + delay, m_seq++, std::move(fire)});
    }
    // Moves time on by `by`, firing every timer that comes due on the way,
    // earliest first, each in its own turn of the event loop.
    template <typename Settle>
    void advance(std::chrono::milliseconds by, Settle settle)
    {
        const std::chrono::milliseconds end = m_now + by;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == m_pending.end() || next->due > end)
                break;
            m_now = std::max(m_now, next->due);
            std::function<void()> fire = std::move(next->fire);
            m_pending.erase(next);
            fire();
            settle();
        }
        m_now = end;
    }
    void clear() { m_pending.clear(); }

private:
    struct Pending {
        std::chrono::milliseconds due;
        quint64 seq;
        std::function<void()> fire;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_seq = 0;
    std::vector<Pending> m_pending;
};

// How long Ctrl+V is held to ask for the picker, in these tests.
constexpr auto kHoldTime = 5ms;

class KeyboardMonitorTest : public ::testing::Test {
protected:
    static constexpr auto kHold = kHoldTime;
    static constexpr int kWaitMs = 80; // comfortably longer than every timer below

    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        ClipboardManager::Timings storeTimings;
        storeTimings.pollMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), storeTimings});
        queue = std::make_unique<PasteQueue>(*store);
        board = std::make_unique<BoardSession>(&clock);
        board->setTimings({.debounceMs = 250});
        focusProgram(QStringLiteral("TextEditor"));
        makeLine();
        makeMonitor();
    }

    // The program of this class has the keyboard.
    void focusProgram(const QString& windowClass)
    {
        keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{kEditor, 70, windowClass});
    }

    void makeLine()
    {
        PasteLine::Services services;
        services.keyboard = &keyboard;
        services.server = &server;
        // The line's own thread never waits for the main thread: here it
        // runs at once, as the keys come.
        services.post = [](std::function<void()> work) { work(); };
        services.pasteIntoField = &SyntheticPaste::pasteIntoField;
        services.showProblem = [this](const QString& notice) { notices.append(notice); };
        services.timings = {.focusWait = 40ms, .focusPoll = 5ms, .readWait = 20ms, .deliveryLimit = 40ms,
                            .settle = 1ms, .foreignWait = 10ms, .mainThreadLimit = 60ms, .pressWait = 10ms};
        services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            timers.start(delay, std::move(fire));
        };
        line = std::make_unique<PasteLine>(services);
    }

    void TearDown() override
    {
        monitor.reset();
        line.reset();
        timers.clear();
        // Nothing may still be writing into the folder about to go.
        DiagnosticLogger::shared().flush();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    void makeMonitor()
    {
        KeyboardMonitor::Services services;
        services.keyboard = &keyboard;
        services.pasteLine = line.get();
        services.pasteQueue = queue.get();
        services.boardSession = board.get();
        services.dialogState = &dialog;
        services.pickerWindowVisible = [this] {
            const bool visible = pickerWindowVisible.load();
            // The main thread acts right after the keys thread has looked.
            if (std::function<void()> then = std::exchange(afterNextVisibilityRead, {}))
                then();
            return visible;
        };
        services.ownWindowTarget = [this](const GlobalKeyboard::FocusedWindow&) {
            return ownWindowLeadsBeneath ? PasteDestination::program(kEditor, QStringLiteral("TextEditor"))
                                         : PasteDestination::nowhere(OwnWindowTargets::ownWindowNotice());
        };
        services.keyboardReturnsTo = [this](const GlobalKeyboard::FocusedWindow& focused) -> std::optional<PasteDestination> {
            if (ownWindowLeadsBeneath && focused.pid == QCoreApplication::applicationPid())
                return PasteDestination::program(kEditor, QStringLiteral("TextEditor"));
            return std::nullopt;
        };
        services.programBeneath = [] {
            return std::optional(PasteDestination::program(kEditor, QStringLiteral("TextEditor")));
        };
        services.timings = {.hold = kHold, .healAfter = 500ms, .recentActivity = 2000ms};
        services.clock = [this] { return keyboard.now(); };
        services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            timers.start(delay, std::move(fire));
        };
        timers.clear();
        monitor = std::make_unique<KeyboardMonitor>(services);
        // The picker's window is on screen once the main thread has shown
        // it, and takes the keyboard.
        monitor->onShowPicker = [this] {
            ++shows;
            pickerWindowVisible = true;
            keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{kPickerWindow, QCoreApplication::applicationPid(),
                                                                    QStringLiteral("quorvane")});
            monitor->pickerHoldsKeyboard(kPickerWindow);
        };
        monitor->onHidePicker = [this] {
            ++hides;
            pickerWindowVisible = false;
        };
        monitor->onCmdVTap = [this] { ++taps; };
        monitor->onDismissDialogs = [this] { ++dismissedDialogs; };
        monitor->onQueueAdvanced = [this] { ++queueAdvanced; };
        monitor->onQueueCompleted = [this] { ++queueCompleted; };
        monitor->onQueueStopped = [this] { ++queueStopped; };
        monitor->onShortcutTaken = [this](const QString& message) { takenMessages.append(message); };
        monitor->onAccessibilityRevoked = [this] { ++revoked; };
    }

    // Queued main-thread work, without waiting for timers.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Lets every timer below run out.
    void waitForTimers()
    {
        settle();
        timers.advance(std::chrono::milliseconds(kWaitMs), [] { settle(); });
        settle();
    }

    void press(const KeyChord& chord)
    {
        keyboard.press(chord);
        settle();
    }
    void release(const KeyChord& chord)
    {
        keyboard.release(chord);
        settle();
    }

    // Monitoring, with a board of one item open.
    void startWithABoard()
    {
        ASSERT_TRUE(monitor->startMonitoring());
        board->setItems({boardText(QStringLiteral("item"))});
        board->start();
        settle();
    }

    // The display server's clock now, in the keyboard's time.
    quint64 serverNow() const
    {
        return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(keyboard.now().time_since_epoch()).count());
    }

    // A pick joins the line, aimed at the editor, as the picker asks: the
    // keys typed from here on follow it.
    void joinPick()
    {
        PasteRequest request;
        request.kind = PasteRequest::Kind::pick;
        request.target = PasteDestination::program(kEditor, QStringLiteral("TextEditor"));
        request.generation = line->schedulePendingPaste();
        line->add(std::move(request));
        line->letGoWhenDone(keyboard.holdKeys());
    }

    // The picker says it closed, the pick made at `pickedAt` (0: none) with
    // it.
    void pickerSaysItClosed(quint64 pickedAt)
    {
        pickerWindowVisible = false;
        monitor->pickerClosed(pickedAt);
    }

    // Hold Ctrl+V until the picker opens, then let go: the picker is open and
    // ready to be closed by a second hold.
    void openPickerByHold()
    {
        press(kCtrlV);
        waitForTimers();
        release(kCtrlV);
        ASSERT_EQ(shows, 1);
        ASSERT_TRUE(monitor->isPickerMarkedVisible());
        shows = 0;
        keyboard.clearPostedStrokes();
    }

    // Monitoring, the picker opened by a hold, nothing yet in the window,
    // and a moment later: where a pick is made.
    void openPickerForAPick()
    {
        ASSERT_TRUE(monitor->startMonitoring());
        ASSERT_NO_FATAL_FAILURE(openPickerByHold());
        keyboard.windowGot.clear();
        keyboard.advance(2ms);
    }

    QString log()
    {
        return quorvane::test::loggedText();
    }

    // A window of ours that the display server names has let go of the
    // keyboard, which goes back to the editor beneath; else it holds it.
    bool ownWindowLeadsBeneath = false;
    QTemporaryDir m_dir;
    TestKeyboard keyboard;
    FakeFrontApplication front;
    FakePasteboard pasteboard;
    FakeClipboardServer server;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<PasteQueue> queue;
    std::unique_ptr<BoardSession> board;
    PickerDialogState dialog;
    std::atomic<bool> pickerWindowVisible{false};
    std::function<void()> afterNextVisibilityRead;
    ManualTimers timers;
    std::unique_ptr<PasteLine> line;
    std::unique_ptr<KeyboardMonitor> monitor;
    QStringList notices;

    int shows = 0, hides = 0, taps = 0, dismissedDialogs = 0;
    int queueAdvanced = 0, queueCompleted = 0, queueStopped = 0, revoked = 0;
    QStringList takenMessages;
};

// ---------------------------------------------------------------------------
// The decision table

struct Step {
    enum Kind { Down, Repeat, Up, Wait } kind;
    KeyChord chord = {};
};
Step down(KeyChord c) { return {Step::Down, c}; }
Step repeat(KeyChord c) { return {Step::Repeat, c}; }
Step up(KeyChord c) { return {Step::Up, c}; }
Step wait() { return {Step::Wait}; }

struct RoutingCase {
    const char* name;
    // Starting state.
    bool pickerOpen = false; // opened by a hold, V released
    bool queueRunning = false;
    bool dialogOpen = false;
    std::vector<Step> steps;
    // Outcome.
    QList<KeyChord> strokes = {};
    int shows = 0;
    int hides = 0;
    int taps = 0;
    bool pickerOpenAfter = false;
    int dismissedDialogs = 0;
    int queueStopped = 0;
};

std::ostream& operator<<(std::ostream& os, const RoutingCase& c) { return os << c.name; }

class KeyRouting : public KeyboardMonitorTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(KeyRouting, DecidesAsTheGestureRulesSay)
{
    const RoutingCase& c = GetParam();
    ASSERT_TRUE(monitor->startMonitoring());
    if (c.pickerOpen)
        openPickerByHold();
    if (c.queueRunning)
        queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two"))});
    dialog.setOpen(c.dialogOpen);

    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Down:
            // Not settled: a repeat comes before the main thread acts.
            keyboard.press(step.chord);
            break;
        case Step::Repeat:
            keyboard.deliverRepeat(step.chord);
            break;
        case Step::Up:
            release(step.chord);
            break;
        case Step::Wait:
            waitForTimers();
            break;
        }
    }
    waitForTimers();

    EXPECT_EQ(keyboard.postedStrokes(), c.strokes);
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(hides, c.hides);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(monitor->isPickerMarkedVisible(), c.pickerOpenAfter);
    EXPECT_EQ(dismissedDialogs, c.dismissedDialogs);
    EXPECT_EQ(queueStopped, c.queueStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Gesture, KeyRouting,
    ::testing::Values(
        RoutingCase{.name = "QuickTapIsPastedAtOnce",
                    .steps = {down(kCtrlV), up(kCtrlV)},
                    .strokes = {kCtrlV}, .taps = 1},
        RoutingCase{.name = "HoldOpensThePickerAndPastesNothing",
                    .steps = {down(kCtrlV), wait(), up(kCtrlV)},
                    .shows = 1, .pickerOpenAfter = true},
        RoutingCase{.name = "RepeatsDuringTheHoldAreSwallowed",
                    .steps = {down(kCtrlV), down(kCtrlV), wait(), down(kCtrlV), up(kCtrlV)},
                    .shows = 1, .pickerOpenAfter = true},
        RoutingCase{.name = "KeyTypedBeforeVIsReleasedIsPastedAfterTheTap",
                    .steps = {down(kCtrlV), down(Qt::CTRL | Qt::Key_A), up(kCtrlV), wait()},
                    .strokes = {kCtrlV, Qt::CTRL | Qt::Key_A}, .taps = 1},
        RoutingCase{.name = "KeyTypedDuringAQueueStepFollowsItsPaste", .queueRunning = true,
                    .steps = {down(kCtrlV), down(Qt::CTRL | Qt::Key_A), up(kCtrlV), wait()},
                    .strokes = {kCtrlV, Qt::CTRL | Qt::Key_A}},
        RoutingCase{.name = "ModifierPressedDuringTheHoldKeepsTheHold",
                    .steps = {down(kCtrlV), down(Qt::CTRL | Qt::Key_Shift), wait(), up(kCtrlV)},
                    .shows = 1, .pickerOpenAfter = true},
        RoutingCase{.name = "KeyTypedWhileThePickerOpensGoesToIt",
                    .steps = {down(kCtrlV), wait(), down(Qt::CTRL | Qt::Key_Down), wait()},
                    .strokes = {Qt::CTRL | Qt::Key_Down}, .shows = 1, .pickerOpenAfter = true},
        RoutingCase{.name = "SecondHoldClosesThePicker", .pickerOpen = true,
                    .steps = {down(kCtrlV), wait(), up(kCtrlV)},
                    .hides = 1},
        RoutingCase{.name = "QuickSecondTapLeavesThePickerOpen", .pickerOpen = true,
                    .steps = {down(kCtrlV), up(kCtrlV)},
                    .pickerOpenAfter = true},
        RoutingCase{.name = "EscapeClosesThePicker", .pickerOpen = true,
                    .steps = {down(kEscape), up(kEscape)},
                    .hides = 1},
        RoutingCase{.name = "EscapeClosesAnOpenDialogFirst", .pickerOpen = true, .dialogOpen = true,
                    .steps = {down(kEscape), up(kEscape)},
                    .pickerOpenAfter = true, .dismissedDialogs = 1},
        RoutingCase{.name = "EscapeStopsTheQueueBeforeAnythingElse", .pickerOpen = true, .queueRunning = true,
                    .dialogOpen = true,
                    .steps = {down(kEscape), up(kEscape)},
                    .pickerOpenAfter = true, .queueStopped = 1},
        RoutingCase{.name = "EscapeStopsTheQueue", .queueRunning = true,
                    .steps = {down(kEscape), up(kEscape)},
                    .queueStopped = 1},
        RoutingCase{.name = "CtrlShiftVPastesWithoutStartingAHold",
                    .steps = {down(kCtrlShiftV), wait(), up(kCtrlShiftV)},
                    .strokes = {kCtrlV}},
        RoutingCase{.name = "CtrlShiftVRepeatPastesOnce",
                    .steps = {down(kCtrlShiftV), repeat(kCtrlShiftV), up(kCtrlShiftV)},
                    .strokes = {kCtrlV}},
        RoutingCase{.name = "CtrlShiftVWithThePickerOpenIsKeptFromOtherWindows", .pickerOpen = true,
                    .steps = {down(kCtrlShiftV), wait(), up(kCtrlShiftV)},
                    .pickerOpenAfter = true}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// While the main thread is busy
//
// The keys come one after another with the main thread held up throughout
// (nothing queued for it runs until the end): what each key meant is
// decided from the keys' own times, and a tap is typed on before the main
// thread runs, so keys typed after it cannot overtake it.

struct BusyStep {
    enum Kind { Down, Up, Later } kind;
    KeyChord chord = {};
    std::chrono::milliseconds by{0};
};
BusyStep busyDown(KeyChord c) { return {BusyStep::Down, c}; }
BusyStep busyUp(KeyChord c) { return {BusyStep::Up, c}; }
// The next key comes this long after the last one.
BusyStep later(std::chrono::milliseconds by) { return {BusyStep::Later, {}, by}; }

struct BusyCase {
    const char* name;
    bool pickerOpen = false; // opened by an earlier hold and on screen
    std::vector<BusyStep> steps;
    // Typed before the main thread ran at all.
    QList<KeyChord> typedWhileBusy = {};
    // Typed in all, once it has run.
    QList<KeyChord> strokes = {};
    int shows = 0;
    int hides = 0;
    int taps = 0;
    bool pickerOpenAfter = false;
};

std::ostream& operator<<(std::ostream& os, const BusyCase& c) { return os << c.name; }

class BusyMainThread : public KeyboardMonitorTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyMainThread, KeysMeanWhatTheirTimesSayAndATapIsTypedAtOnce)
{
    const BusyCase& c = GetParam();
    ASSERT_TRUE(monitor->startMonitoring());
    if (c.pickerOpen) {
        openPickerByHold();
        keyboard.advance(1s); // long past the show, as a user's next hold would be
    }

    for (const BusyStep& step : c.steps) {
        switch (step.kind) {
        case BusyStep::Down:
            keyboard.press(step.chord);
            break;
        case BusyStep::Up:
            keyboard.release(step.chord);
            break;
        case BusyStep::Later:
            keyboard.advance(step.by);
            break;
        }
    }
    EXPECT_EQ(keyboard.postedStrokes(), c.typedWhileBusy);

    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), c.strokes);
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(hides, c.hides);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(monitor->isPickerMarkedVisible(), c.pickerOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Gesture, BusyMainThread,
    ::testing::Values(
        BusyCase{.name = "TapIsTypedBeforeTheMainThreadRuns",
                 .steps = {busyDown(kCtrlV), later(kHoldTime - 1ms), busyUp(kCtrlV)},
                 .typedWhileBusy = {kCtrlV}, .strokes = {kCtrlV}, .taps = 1},
        BusyCase{.name = "ReleaseAtTheHoldTimeOpensThePickerAndPastesNothing",
                 .steps = {busyDown(kCtrlV), later(kHoldTime), busyUp(kCtrlV)},
                 .shows = 1, .pickerOpenAfter = true},
        // The key waits for the tap's paste to land, not for the main thread.
        BusyCase{.name = "KeyTypedBeforeVIsReleasedFollowsTheTap",
                 .steps = {busyDown(kCtrlV), later(1ms), busyDown(Qt::CTRL | Qt::Key_A), busyUp(kCtrlV)},
                 .typedWhileBusy = {kCtrlV}, .strokes = {kCtrlV, Qt::CTRL | Qt::Key_A},
                 .taps = 1},
        BusyCase{.name = "KeyTypedAfterTheHoldTimeWaitsForThePicker",
                 .steps = {busyDown(kCtrlV), later(kHoldTime), busyDown(Qt::CTRL | Qt::Key_Down),
                           busyUp(kCtrlV)},
                 .strokes = {Qt::CTRL | Qt::Key_Down}, .shows = 1, .pickerOpenAfter = true},
        BusyCase{.name = "SecondHoldClosesThePicker", .pickerOpen = true,
                 .steps = {busyDown(kCtrlV), later(kHoldTime), busyUp(kCtrlV)},
                 .hides = 1},
        BusyCase{.name = "QuickSecondTapLeavesThePickerOpen", .pickerOpen = true,
                 .steps = {busyDown(kCtrlV), later(1ms), busyUp(kCtrlV)},
                 .pickerOpenAfter = true},
        // The picker is not on screen yet only because the main thread has
        // not shown it: that is no stale flag to heal by letting V through.
        BusyCase{.name = "PickerNotShownYetIsNotTakenForStale",
                 .steps = {busyDown(kCtrlV), later(kHoldTime), busyUp(kCtrlV), later(1s),
                           busyDown(kCtrlV), later(1ms), busyUp(kCtrlV)},
                 .shows = 1, .pickerOpenAfter = true},
        BusyCase{.name = "HoldAndSecondHoldShowNothing",
                 .steps = {busyDown(kCtrlV), later(kHoldTime), busyUp(kCtrlV), later(1ms),
                           busyDown(kCtrlV), later(kHoldTime), busyUp(kCtrlV)}}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Chords that are not the gesture

TEST_F(KeyboardMonitorTest, OnlyPlainCtrlVAndCtrlShiftVAreGrabbedWhileIdle)
{
    ASSERT_TRUE(monitor->startMonitoring());
    EXPECT_EQ(keyboard.grabbedChords(), (QList<KeyChord>{kCtrlV, kCtrlShiftV}));
    // Ctrl+Alt+V and Escape reach their programs: we never see them.
    EXPECT_FALSE(keyboard.press(kCtrlAltV));
    EXPECT_FALSE(keyboard.press(kEscape));
    EXPECT_FALSE(keyboard.press(kSuperAlt3));
}

TEST_F(KeyboardMonitorTest, OtherChordsWithVThatReachTheRoutingAreTypedOnUnchanged)
{
    ASSERT_TRUE(monitor->startMonitoring());
    const QList<KeyChord> chords = {kCtrlAltV, Qt::CTRL | Qt::META | Qt::Key_V,
                                    Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V, Qt::ALT | Qt::Key_V};
    for (const KeyChord& chord : chords) {
        keyboard.clearPostedStrokes();
        keyboard.deliverPress(chord);
        settle();
        waitForTimers();
        EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{chord}) << qPrintable(chordName(chord));
        EXPECT_EQ(shows, 0) << qPrintable(chordName(chord));
        EXPECT_FALSE(monitor->isPickerMarkedVisible());
        // The real keyboard reports our stroke ending that press's hold.
        keyboard.deliverRelease(chord, /*endedByStroke=*/true);
    }
    // The next plain Ctrl+V is a normal tap again.
    keyboard.clearPostedStrokes();
    press(kCtrlV);
    release(kCtrlV);
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_EQ(taps, 1);
}

// ---------------------------------------------------------------------------
// Grabs follow the state

TEST_F(KeyboardMonitorTest, EscapeIsGrabbedOnlyWhileThePickerIsOpenOrTheQueueRuns)
{
    ASSERT_TRUE(monitor->startMonitoring());
    EXPECT_FALSE(keyboard.isGrabbed(kEscape));

    openPickerByHold();
    EXPECT_TRUE(keyboard.isGrabbed(kEscape));
    pickerWindowVisible = false;
    monitor->resetPickerState(); // the picker closed by itself
    settle();
    EXPECT_FALSE(keyboard.isGrabbed(kEscape));

    queue->start({textItem(QStringLiteral("a"))});
    EXPECT_TRUE(keyboard.isGrabbed(kEscape));
    queue->stop();
    EXPECT_FALSE(keyboard.isGrabbed(kEscape));
}

TEST_F(KeyboardMonitorTest, BoardChordsAreGrabbedOnlyWhileABoardIsOpen)
{
    ASSERT_TRUE(monitor->startMonitoring());
    EXPECT_FALSE(keyboard.isGrabbed(kSuperAlt3));
    board->start();
    for (const KeyChord& chord : KeyboardChords::boardChords())
        EXPECT_TRUE(keyboard.isGrabbed(chord)) << qPrintable(chordName(chord));
    EXPECT_EQ(KeyboardChords::boardChords().size(), 36);
    board->setActive(false);
    EXPECT_FALSE(keyboard.isGrabbed(kSuperAlt3));
    EXPECT_TRUE(keyboard.isGrabbed(kCtrlV));
}

TEST_F(KeyboardMonitorTest, BoardItemIndexCoversDigitsThenLetters)
{
    const Qt::KeyboardModifiers superAlt = Qt::MetaModifier | Qt::AltModifier;
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> index;
    };
    const Row rows[] = {
        {Qt::Key_1, superAlt, 0},  {Qt::Key_9, superAlt, 8},  {Qt::Key_0, superAlt, 9},
        {Qt::Key_A, superAlt, 10}, {Qt::Key_V, superAlt, 31}, {Qt::Key_Z, superAlt, 35},
        {Qt::Key_3, superAlt | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_3, superAlt | Qt::ControlModifier, std::nullopt},
        {Qt::Key_3, Qt::AltModifier, std::nullopt},
        {Qt::Key_Minus, superAlt, std::nullopt},
        {Qt::Key_3, superAlt | Qt::KeypadModifier, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeyboardChords::boardItemIndex(row.key, row.modifiers), row.index) << row.key;
}

// ---------------------------------------------------------------------------
// Board hotkeys

class BoardHotkeys : public KeyboardMonitorTest {
protected:
    void SetUp() override
    {
        KeyboardMonitorTest::SetUp();
        board->setItems({boardText(QStringLiteral("first")), boardText(QStringLiteral("second")),
                         boardText(QStringLiteral("third"))});
        ASSERT_TRUE(monitor->startMonitoring());
    }
    QString clipboardText() const
    {
        const auto offer = server.current(ClipboardServer::Selection::clipboard);
        return offer ? offer->payload.plainText.value_or(QString()) : QString();
    }
    qsizetype writeCount() const { return server.offers(ClipboardServer::Selection::clipboard).size(); }
};

TEST_F(BoardHotkeys, SuperAltDigitPastesThatItemOfTheOpenBoard)
{
    board->start();
    press(kSuperAlt3);
    press(kSuperAlt3); // auto-repeat: no second paste
    release(kSuperAlt3);
    waitForTimers();
    EXPECT_EQ(clipboardText(), QStringLiteral("third"));
    EXPECT_EQ(writeCount(), 1);
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

TEST_F(BoardHotkeys, WithoutAnOpenBoardOrWithShiftTheKeysAreNotOurs)
{
    EXPECT_FALSE(keyboard.press(kSuperAlt3));
    board->start();
    EXPECT_FALSE(keyboard.press(kSuperAltShift3));
    waitForTimers();
    EXPECT_EQ(writeCount(), 0);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
}

TEST_F(BoardHotkeys, AnItemPastAnEmptySlotIsIgnored)
{
    board->start();
    press(Qt::META | Qt::ALT | Qt::Key_Z);
    release(Qt::META | Qt::ALT | Qt::Key_Z);
    waitForTimers();
    EXPECT_EQ(writeCount(), 0);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
}

// A board key pressed while a window of ours without a text field has the
// keyboard (the picker's list, the settings) pastes nowhere: the user's
// clipboard stays, nothing is typed, the user is told, and the keys typed
// after it reach that window.
TEST_F(BoardHotkeys, FromAWindowOfOursWithoutAFieldNothingIsPastedAndTheUserIsTold)
{
    board->start();
    keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{kPickerWindow, QCoreApplication::applicationPid(),
                                                            QStringLiteral("quorvane")});
    keyboard.typeWhileBusy(kSuperAlt3);
    keyboard.typeWhileBusy(KeyChord(Qt::Key_A));
    waitForTimers();
    EXPECT_EQ(writeCount(), 0);
    EXPECT_EQ(keyboard.windowGot, QList<KeyChord>{KeyChord(Qt::Key_A)});
    EXPECT_EQ(notices, QStringList{OwnWindowTargets::ownWindowNotice()});
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

// Every paste key read while the keyboard is on its way back to the program
// (a window of ours that went is still named by the display server, or no
// window has the keyboard yet), or while the board panel has it, pastes
// into that program once it has the keyboard, not into our window, and
// nothing is withheld.
TEST_F(KeyboardMonitorTest, EveryPasteKeyReadWhileTheKeyboardIsOnItsWayBackPastesIntoTheProgram)
{
    struct Kind {
        const char* name;
        KeyChord key;
        std::function<void()> setUp;
    };
    const QList<Kind> kinds = {
        {"a tap", kCtrlV, [] {}},
        {"Ctrl+Shift+V", kCtrlShiftV, [] {}},
        {"a board key", kSuperAlt3,
         [this] {
             board->setItems({boardText(QStringLiteral("1")), boardText(QStringLiteral("2")),
                              boardText(QStringLiteral("3"))});
             board->start();
         }},
        {"a queue step", kCtrlV, [this] { queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two"))}); }},
    };
    const QList<std::pair<const char*, GlobalKeyboard::FocusedWindow>> places = {
        {"in a window of ours that leads beneath",
         GlobalKeyboard::FocusedWindow{kPickerWindow, QCoreApplication::applicationPid(), QStringLiteral("quorvane")}},
        {"in no window", GlobalKeyboard::FocusedWindow{0, std::nullopt, QString()}},
    };
    ownWindowLeadsBeneath = true;
    for (const auto& [where, focused] : places)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " " + where);
            clock.advance(1000); // past the board key's bounce
            makeMonitor();
            ASSERT_TRUE(monitor->startMonitoring());
            line->setForeignText(QStringLiteral("copied"));
            kind.setUp();
            settle();
            keyboard.strokeWindows.clear();
            notices.clear();
            keyboard.setFocusedWindow(focused);
            press(kind.key);
            release(kind.key);
            // The window manager hands the keyboard back.
            keyboard.advance(2ms);
            focusProgram(QStringLiteral("TextEditor"));
            waitForTimers();
            EXPECT_EQ(keyboard.strokeWindows, QList<quint64>{kEditor});
            EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
            board->setActive(false);
            queue->stop();
            settle();
        }
}

// A window the manager gave the keyboard after a paste's stroke (one of ours
// just shown, then passed on) does not get the keys typed after the paste:
// they wait for the window the paste went to, and go there.
TEST_F(BoardHotkeys, KeysTypedAfterAPasteFollowItToItsWindow)
{
    board->start();
    keyboard.setStrokeWatcher([this](const KeyChord& chord) {
        if (chord == kCtrlV)
            keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{kPickerWindow, QCoreApplication::applicationPid(),
                                                                    QStringLiteral("quorvane")});
    });
    keyboard.strokeWindows.clear();
    keyboard.typeWhileBusy(kSuperAlt3);
    keyboard.typeWhileBusy(kA);
    settle();
    // The paste lands, then the manager hands the keyboard back.
    timers.advance(25ms, [] { settle(); });
    focusProgram(QStringLiteral("TextEditor"));
    waitForTimers();
    EXPECT_EQ(keyboard.strokeWindows, (QList<quint64>{kEditor, kEditor}));
    EXPECT_EQ(keyboard.windowGot, (QList<KeyChord>{kCtrlV, kA}));
}

// ---------------------------------------------------------------------------
// Paste queue steps

// Each Ctrl+V takes the next item as it is pressed, however soon after the
// one before: presses a few milliseconds apart paste every item once, in
// order, and none is lost while the one before it lands.
TEST_F(KeyboardMonitorTest, EachCtrlVOfTheQueuePastesTheNextItemHoweverFastTheyCome)
{
    ASSERT_TRUE(monitor->startMonitoring());
    queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two")), textItem(QStringLiteral("three"))});
    QStringList pasted;
    keyboard.setStrokeWatcher([&](const KeyChord& chord) {
        if (chord == kCtrlV)
            if (const auto offer = server.current(ClipboardServer::Selection::clipboard))
                pasted.append(offer->payload.plainText.value_or(QString()));
    });
    for (int i = 0; i < 3; ++i) {
        keyboard.press(kCtrlV);
        keyboard.release(kCtrlV);
        keyboard.advance(2ms);
    }
    waitForTimers();
    EXPECT_EQ(pasted, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(queueAdvanced, 2);
    EXPECT_EQ(queueCompleted, 1);
    EXPECT_FALSE(queue->isActiveThreadSafe());
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(taps, 0);

    // The queue is over: Ctrl+V is the gesture again.
    keyboard.clearPostedStrokes();
    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(taps, 1);
}

// The user stops a queue right after a step and starts another: the new
// queue's first item is neither skipped by the old step's timer nor is its
// first Ctrl+V swallowed as a second press of that step.
TEST_F(KeyboardMonitorTest, AStepOfAStoppedQueueLeavesTheNextQueueAlone)
{
    ASSERT_TRUE(monitor->startMonitoring());
    queue->start({textItem(QStringLiteral("old one")), textItem(QStringLiteral("old two"))});
    press(kCtrlV);
    release(kCtrlV);
    ASSERT_EQ(keyboard.postedStrokes().size(), 1);
    queue->stop();
    queue->start({textItem(QStringLiteral("new one")), textItem(QStringLiteral("new two"))});

    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes().size(), 2) << "the new queue's first Ctrl+V pastes";
    EXPECT_EQ(queueAdvanced, 1) << "moved on once, by the new queue's own step";
    EXPECT_EQ(queue->currentIndex(), 1);
    EXPECT_EQ(server.current(ClipboardServer::Selection::clipboard)->payload.plainText, QStringLiteral("new two"));
}

TEST_F(KeyboardMonitorTest, PlainTextPasteInTheQueueDoesNotMoveItOn)
{
    ASSERT_TRUE(monitor->startMonitoring());
    queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two"))});
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    waitForTimers();
    EXPECT_EQ(queue->currentIndex(), 0);
    EXPECT_EQ(queueAdvanced, 0);
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

// ---------------------------------------------------------------------------
// Plain-text paste

TEST_F(KeyboardMonitorTest, CtrlShiftVLeavesOnlyThePlainTextOnTheClipboard)
{
    ASSERT_TRUE(monitor->startMonitoring());
    // Another program's copy, with its formatting.
    line->setForeignText(richCopy(QStringLiteral("styled words")).text);
    press(kCtrlShiftV);
    release(kCtrlShiftV);

    const auto offer = server.current(ClipboardServer::Selection::clipboard);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->payload.types(),
              (QStringList{PasteboardWriter::plainTextUtf8Type(), PasteboardWriter::plainTextType()}));
    EXPECT_EQ(offer->payload.plainText, QStringLiteral("styled words"));
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

TEST_F(KeyboardMonitorTest, CtrlShiftVWithoutTextStillPastes)
{
    ASSERT_TRUE(monitor->startMonitoring());
    PasteboardContents image;
    image.types = {QStringLiteral("image/png")};
    image.image = QByteArray("png");
    image.imageType = QStringLiteral("image/png");
    pasteboard.simulateCopy(image);
    line->setForeignText(std::nullopt);
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    EXPECT_TRUE(server.offers(ClipboardServer::Selection::clipboard).isEmpty());
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

// ---------------------------------------------------------------------------
// Picker state healing and abandoned gestures

// The picker's window tells whether it is open: gone by a way the monitor
// never hears of (the window manager closed it), Ctrl+V is a tap again at
// once, and Escape reaches the program the user works in.
TEST_F(KeyboardMonitorTest, ThePickerIsOpenForAsLongAsItsWindowIs)
{
    ASSERT_TRUE(monitor->startMonitoring());
    openPickerByHold();
    focusProgram(QStringLiteral("TextEditor"));
    pickerWindowVisible = false;
    EXPECT_FALSE(monitor->isPickerMarkedVisible());

    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(hides, 0);

    // Escape was still grabbed for the picker: it is typed on.
    keyboard.clearPostedStrokes();
    press(kEscape);
    release(kEscape);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kEscape});
}

// A loaded desktop may take the main thread most of a second to put the
// picker on screen; V's repeats meanwhile find it on its way, not lost.
TEST_F(KeyboardMonitorTest, APickerSlowToShowIsNotTakenForALostOne)
{
    ASSERT_TRUE(monitor->startMonitoring());
    const std::function<void()> show = monitor->onShowPicker;
    monitor->onShowPicker = [&] {
        keyboard.advance(std::chrono::milliseconds(900));
        keyboard.press(kCtrlV); // a repeat of the V still held
        show();
    };
    press(kCtrlV);
    waitForTimers();
    release(kCtrlV);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(monitor->isPickerMarkedVisible());
    EXPECT_FALSE(log().contains(QStringLiteral("PICKER_STATE_SELFHEAL")));

    // And it is the picker a second hold closes.
    monitor->onShowPicker = show;
    press(kCtrlV);
    waitForTimers();
    release(kCtrlV);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
}

// The window switcher took the keyboard to another program, and the main
// thread has not yet heard of it: the picker's window is still up.
TEST_F(KeyboardMonitorTest, CtrlVInTheProgramThatTookTheKeyboardFromThePickerPastesThere)
{
    ASSERT_TRUE(monitor->startMonitoring());
    openPickerByHold();
    focusProgram(QStringLiteral("TextEditor"));
    ASSERT_TRUE(pickerWindowVisible.load());

    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
}

// The picker shows while Ctrl+V is still held, and a slow window manager
// has not yet handed it the keyboard: the key's repeats are that same hold,
// not a Ctrl+V in the program that still has the keyboard.
TEST_F(KeyboardMonitorTest, RepeatsOfTheHoldBeforeThePickerHasTheKeyboardLeaveItOpen)
{
    ASSERT_TRUE(monitor->startMonitoring());
    focusProgram(QStringLiteral("TextEditor"));
    // Shown, and the keyboard still on the program.
    monitor->onShowPicker = [this] {
        ++shows;
        pickerWindowVisible = true;
        monitor->pickerHoldsKeyboard(kPickerWindow);
    };
    press(kCtrlV);
    waitForTimers();
    ASSERT_EQ(shows, 1);
    ASSERT_TRUE(monitor->isPickerMarkedVisible());
    for (int i = 0; i < 3; ++i) {
        keyboard.deliverRepeat(kCtrlV);
        settle();
    }
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(monitor->isPickerMarkedVisible());
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(log().contains(QStringLiteral("keyboard-elsewhere")));
}

// A stroke of ours (a paste's, or a key typed on behind one) ends a Ctrl+V
// press still down: it waits until the press is read as a tap or a hold,
// so neither is lost.
struct PressCase {
    const char* name;
    bool keyTypedOn = false; // else the stroke is a paste's own
    enum Press { none, tap, hold } press = none;
    QList<KeyChord> windowGets;
    int shows = 0;
    int taps = 0;
    bool withheld = false; // the picker took the keyboard from the paste's window
};

std::ostream& operator<<(std::ostream& os, const PressCase& c) { return os << c.name; }

class StrokeDuringAPress : public KeyboardMonitorTest, public ::testing::WithParamInterface<PressCase> {
protected:
    // A paste of ours into the editor (a row of the board panel, say).
    void addRow()
    {
        PasteRequest row;
        row.kind = PasteRequest::Kind::panelRow;
        row.target = PasteDestination::program(kEditor, QStringLiteral("TextEditor"));
        row.content = []() -> PasteContent {
            PasteboardPayload payload;
            payload.setPlainText(QStringLiteral("row"));
            return payload;
        };
        line->add(std::move(row));
    }
};

TEST_P(StrokeDuringAPress, WaitsUntilThePressIsReadAndLosesNothing)
{
    const PressCase& c = GetParam();
    const KeyChord kA(Qt::Key_A);
    ASSERT_TRUE(monitor->startMonitoring());
    if (c.keyTypedOn) {
        addRow();
        line->typeOn(kA); // behind the row, which is still landing
        timers.advance(18ms, [] { settle(); }); // the row lands at 20 ms: the press comes just before
        ASSERT_EQ(keyboard.windowGot, QList<KeyChord>{kCtrlV});
    }
    if (c.press != PressCase::none)
        press(kCtrlV);
    if (!c.keyTypedOn) {
        addRow();
        if (c.press == PressCase::none)
            EXPECT_EQ(keyboard.windowGot, QList<KeyChord>{kCtrlV}) << "a stroke with no press down was held back";
    }
    if (c.press == PressCase::tap) {
        timers.advance(kHold / 2, [] { settle(); });
        keyboard.advance(kHold / 2);
        release(kCtrlV);
    } else if (c.press == PressCase::hold) {
        waitForTimers();
        release(kCtrlV);
    }
    waitForTimers();

    EXPECT_EQ(keyboard.windowGot, c.windowGets);
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(notices, c.withheld ? QStringList{PasteLine::withheldNotice()} : QStringList());
    EXPECT_EQ(server.current(ClipboardServer::Selection::clipboard)->payload.plainText, QStringLiteral("row"));
    EXPECT_FALSE(log().contains(QStringLiteral("GESTURE_ABANDONED")));
    if (c.shows == 0)
        EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Stroke, StrokeDuringAPress,
    ::testing::Values(
        PressCase{.name = "PasteWithNoPressGoesAtOnce", .windowGets = QList<KeyChord>{kCtrlV}},
        PressCase{.name = "TapPressedBeforeAPastesStrokeFollowsIt", .press = PressCase::tap,
                  .windowGets = QList<KeyChord>{kCtrlV, kCtrlV}, .taps = 1},
        // The picker has the keyboard by the time the press is read: the
        // paste leaves its item on the clipboard and says so.
        PressCase{.name = "HoldPressedBeforeAPastesStrokeOpensThePicker", .press = PressCase::hold,
                  .windowGets = {}, .shows = 1, .withheld = true},
        PressCase{.name = "KeyTypedOnWithNoPress", .keyTypedOn = true, .windowGets = {kCtrlV, KeyChord(Qt::Key_A)}},
        PressCase{.name = "TapPressedBeforeAKeyTypedOnFollowsIt", .keyTypedOn = true, .press = PressCase::tap,
                  .windowGets = {kCtrlV, KeyChord(Qt::Key_A), kCtrlV}, .taps = 1},
        PressCase{.name = "HoldPressedBeforeAKeyTypedOnOpensThePicker", .keyTypedOn = true,
                  .press = PressCase::hold, .windowGets = {kCtrlV, KeyChord(Qt::Key_A)}, .shows = 1}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// A Ctrl+V the open picker took, and the picker then closed by a pick (or
// another key of its own, or otherwise): the main thread came to the close
// while the press was down, or only after the whole tap. Pressed after the
// closing key, it was meant for the window beneath: a tap pastes there,
// after the pick, a hold opens the picker again. Pressed before it, it was
// the picker's.
struct PickThenPressCase {
    const char* name;
    enum Order {
        pressAfterPick,
        pressInThePicksMillisecond,
        pressAfterThePickerHid, // read once its window was gone, before the picker said so
        pressReadAsThePickerClosed, // read as the open picker's, and the picker closed meanwhile
        pressBeforePick,
        closedByAKeyWithoutAPick, // a board opened, a queue started
        noPick
    } order = pressAfterPick;
    enum Ctrl {
        stillDown,
        tappedWhileOpen,
        tappedOnceItsWindowWent,
        tappedAsThePickClosedIt, // its release read as the open picker's, the picker closing meanwhile
        heldOn
    } ctrl = stillDown;
    // None: not looked at (a pick still waiting when the picker takes the
    // keyboard again is withheld, with its notice).
    std::optional<QList<KeyChord>> windowGets;
    int taps = 0;
    int shows = 0;
};

std::ostream& operator<<(std::ostream& os, const PickThenPressCase& c) { return os << c.name; }

class PickThenPress : public KeyboardMonitorTest, public ::testing::WithParamInterface<PickThenPressCase> {};

TEST_P(PickThenPress, APressMadeAfterThePickIsTheWindowsBeneath)
{
    const PickThenPressCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openPickerForAPick());
    quint64 pickedAt = 0;
    bool picked = false;
    // The main thread gets to the pick: the keyboard goes back to the editor
    // (the line may type the pick's stroke from here on), then the picker
    // hides and says so.
    const auto pick = [&] {
        focusProgram(QStringLiteral("TextEditor"));
        if (c.order == PickThenPressCase::noPick || c.order == PickThenPressCase::closedByAKeyWithoutAPick
            || std::exchange(picked, true))
            return;
        joinPick();
    };
    // The picker hides and says so, once.
    bool closed = false;
    const auto close = [&] {
        if (std::exchange(closed, true))
            return;
        pick();
        pickerSaysItClosed(pickedAt);
    };
    if (c.order == PickThenPressCase::pressBeforePick) {
        press(kCtrlV);
        keyboard.advance(1ms);
        pickedAt = serverNow();
    } else {
        if (c.order != PickThenPressCase::noPick)
            pickedAt = serverNow();
        if (c.order != PickThenPressCase::pressInThePicksMillisecond)
            keyboard.advance(1ms);
        if (c.order == PickThenPressCase::pressAfterThePickerHid) {
            pick();
            pickerWindowVisible = false;
        }
        // The pick is made, and the picker says it closed while the keys
        // thread, having found it open, looks at where the keyboard is.
        if (c.order == PickThenPressCase::pressReadAsThePickerClosed) {
            pick();
            keyboard.onNextFocusRead(close);
        }
        press(kCtrlV);
    }
    if (c.ctrl == PickThenPressCase::tappedWhileOpen) {
        keyboard.advance(1ms);
        release(kCtrlV);
    }
    if (c.ctrl == PickThenPressCase::tappedAsThePickClosedIt) {
        keyboard.advance(1ms);
        afterNextVisibilityRead = close;
        release(kCtrlV);
    }
    if (c.ctrl == PickThenPressCase::tappedOnceItsWindowWent) {
        pick();
        pickerWindowVisible = false;
        keyboard.advance(1ms);
        release(kCtrlV);
    }
    close();
    settle();
    if (c.ctrl == PickThenPressCase::stillDown) {
        keyboard.advance(1ms);
        release(kCtrlV);
    } else if (c.ctrl == PickThenPressCase::heldOn) {
        waitForTimers();
        keyboard.advance(kHold * 2);
        release(kCtrlV);
    }
    // Typed before the pastes have landed: it follows them.
    keyboard.typeWhileBusy(KeyChord(Qt::Key_A));
    waitForTimers();
    if (c.windowGets)
        EXPECT_EQ(keyboard.windowGot, *c.windowGets);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(shows, c.shows);
    EXPECT_FALSE(log().contains(QStringLiteral("GESTURE_ABANDONED")));
}

INSTANTIATE_TEST_SUITE_P(
    Picker, PickThenPress,
    ::testing::Values(
        PickThenPressCase{.name = "StillDownWhenThePickerWentPastesAgainAfterThePick",
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "TappedBeforeTheMainThreadCameToThePickPastesAgainAfterIt",
                          .ctrl = PickThenPressCase::tappedWhileOpen, .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA},
                          .taps = 1},
        PickThenPressCase{.name = "PressedInThePicksMillisecondPastesAgainAfterIt",
                          .order = PickThenPressCase::pressInThePicksMillisecond,
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "PressedOnceThePickerHadGonePastesAgainAfterIt",
                          .order = PickThenPressCase::pressAfterThePickerHid,
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "ReadAsThePickersWhileThePickClosedItPastesAgainAfterIt",
                          .order = PickThenPressCase::pressReadAsThePickerClosed,
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "ReleasedAsThePickersWhileThePickClosedItPastesAgainAfterIt",
                          .ctrl = PickThenPressCase::tappedAsThePickClosedIt,
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "TappedOnceThePickersWindowWentPastesAgainAfterThePick",
                          .ctrl = PickThenPressCase::tappedOnceItsWindowWent,
                          .windowGets = QList<KeyChord>{kCtrlV, kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "HeldOnOpensThePickerAgain", .ctrl = PickThenPressCase::heldOn, .shows = 1},
        PickThenPressCase{.name = "StillDownButPressedBeforeThePickWasThePickers",
                          .order = PickThenPressCase::pressBeforePick, .windowGets = QList<KeyChord>{kCtrlV, kA}},
        PickThenPressCase{.name = "TappedBeforeThePickWasThePickers", .order = PickThenPressCase::pressBeforePick,
                          .ctrl = PickThenPressCase::tappedWhileOpen, .windowGets = QList<KeyChord>{kCtrlV, kA}},
        PickThenPressCase{.name = "TappedAfterAKeyThatClosedItWithoutAPickPastesThere",
                          .order = PickThenPressCase::closedByAKeyWithoutAPick, .ctrl = PickThenPressCase::tappedWhileOpen,
                          .windowGets = QList<KeyChord>{kCtrlV, kA}, .taps = 1},
        PickThenPressCase{.name = "TappedAndClosedWithoutAPickPastesNothing", .order = PickThenPressCase::noPick,
                          .ctrl = PickThenPressCase::tappedWhileOpen, .windowGets = QList<KeyChord>{kA}}),
    [](const ::testing::TestParamInfo<PickThenPressCase>& info) { return std::string(info.param.name); });

// A key other than a Ctrl+V tap, read while the picker is open, around a
// pick that closes it. Pressed after the pick's key, it is the program's,
// acted on after the pick, wherever the close comes: right after the keys
// thread found the picker open (Escape), while it looks at where the
// keyboard is, or once the key has been read (Ctrl+Shift+V). Pressed
// before the pick's key, it stays the picker's.
struct KeyAroundAPickCase {
    const char* name;
    KeyChord key;
    enum Close { atVisibilityRead, atFocusRead, afterTheKey, afterTheKeyPressedBeforeThePick } close;
    QList<KeyChord> windowGets;
};

std::ostream& operator<<(std::ostream& os, const KeyAroundAPickCase& c) { return os << c.name; }

class KeyAroundAPick : public KeyboardMonitorTest, public ::testing::WithParamInterface<KeyAroundAPickCase> {};

TEST_P(KeyAroundAPick, AKeyPressedAfterThePickReachesTheProgramAfterIt)
{
    const KeyAroundAPickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openPickerForAPick());
    quint64 pickedAt = 0;
    // The main thread comes to the pick, and the picker says it closed.
    const auto close = [&] {
        focusProgram(QStringLiteral("TextEditor"));
        joinPick();
        pickerSaysItClosed(pickedAt);
    };
    const auto tap = [&] {
        press(c.key);
        keyboard.advance(1ms);
        release(c.key);
    };
    if (c.close == KeyAroundAPickCase::afterTheKeyPressedBeforeThePick) {
        tap();
        keyboard.advance(1ms);
        pickedAt = serverNow();
    } else {
        pickedAt = serverNow();
        keyboard.advance(1ms);
        if (c.close == KeyAroundAPickCase::atVisibilityRead)
            afterNextVisibilityRead = close;
        else if (c.close == KeyAroundAPickCase::atFocusRead)
            keyboard.onNextFocusRead(close);
        tap();
    }
    if (c.close == KeyAroundAPickCase::afterTheKey || c.close == KeyAroundAPickCase::afterTheKeyPressedBeforeThePick)
        close();
    keyboard.typeWhileBusy(KeyChord(Qt::Key_A));
    waitForTimers();
    EXPECT_EQ(keyboard.windowGot, c.windowGets);
    EXPECT_EQ(hides, 0) << "the picker had closed already";
}

INSTANTIATE_TEST_SUITE_P(
    Picker, KeyAroundAPick,
    ::testing::Values(
        KeyAroundAPickCase{"EscapeActedOnOnceThePickerClosed", kEscape, KeyAroundAPickCase::atVisibilityRead,
                           {kCtrlV, kEscape, kA}},
        KeyAroundAPickCase{"CtrlShiftVThePickerClosedUnder", kCtrlShiftV, KeyAroundAPickCase::atFocusRead,
                           {kCtrlV, kCtrlV, kA}},
        KeyAroundAPickCase{"CtrlShiftVReadBeforeThePickCameToTheMainThread", kCtrlShiftV,
                           KeyAroundAPickCase::afterTheKey, {kCtrlV, kCtrlV, kA}},
        KeyAroundAPickCase{"CtrlShiftVPressedBeforeThePickStaysThePickers", kCtrlShiftV,
                           KeyAroundAPickCase::afterTheKeyPressedBeforeThePick, {kCtrlV, kA}}),
    [](const ::testing::TestParamInfo<KeyAroundAPickCase>& info) { return std::string(info.param.name); });

// A press the stroke must not wait for past the hold (the main thread never
// gets to read it): the stroke goes, and the press ends with it.
TEST_F(KeyboardMonitorTest, AStrokeWaitsForAnUnreadPressNoLongerThanAHold)
{
    ASSERT_TRUE(monitor->startMonitoring());
    keyboard.press(kCtrlV); // the hold's timer is never started: the main thread is busy
    PasteRequest row;
    row.kind = PasteRequest::Kind::panelRow;
    row.target = PasteDestination::program(kEditor, QStringLiteral("TextEditor"));
    line->add(std::move(row));
    timers.advance(15ms, [] {});
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(log().contains(QStringLiteral("GESTURE_ABANDONED")));
    settle();
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(taps, 0);
}

// ---------------------------------------------------------------------------
// Our own text fields

class OwnTextField : public KeyboardMonitorTest {
protected:
    void SetUp() override
    {
        KeyboardMonitorTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
        QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
        // The display server says so too: our window has the keyboard.
        keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{quint64(window.winId()), QCoreApplication::applicationPid(),
                                                                QStringLiteral("quorvane")});
    }
    void focusField()
    {
        field.setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &field; }));
    }

    QWidget window;
    QLineEdit field;
};

TEST_F(OwnTextField, FocusedFieldGetsThePasteInsteadOfAStroke)
{
    focusField();
    // The user's quick tap pastes there, as Ctrl+V does in a field.
    ASSERT_TRUE(monitor->startMonitoring());
    press(kCtrlV);
    release(kCtrlV);
    ASSERT_TRUE(test::waitUntil([&] { return !field.text().isEmpty(); }));
    EXPECT_EQ(field.text(), QStringLiteral("from the clipboard"));
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_EQ(taps, 1);
}

TEST_F(OwnTextField, AReadOnlyFieldGetsTheStroke)
{
    // Read-only when it takes the focus.
    field.clearFocus();
    field.setReadOnly(true);
    focusField();
    ASSERT_TRUE(monitor->startMonitoring());
    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(field.text().isEmpty());
}

TEST_F(OwnTextField, WithPickerOpenAndFieldFocusedCtrlVGoesToTheField)
{
    ASSERT_TRUE(monitor->startMonitoring());
    openPickerByHold();
    focusField();
    press(kCtrlV);
    waitForTimers();
    release(kCtrlV);
    // Typed on into our field, and no close was started.
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(monitor->isPickerMarkedVisible());
    EXPECT_EQ(hides, 0);
}

// The hold that opened the picker was let go of while a field of ours had
// the focus, so its release did not make the picker ready to close. Out of
// the field, a fresh Ctrl+V is the user's all the same: held, it closes the
// picker; only the opening hold's repeats never do.
TEST_F(OwnTextField, AFreshCtrlVOutOfTheFieldCountsHoweverTheOpeningHoldEnded)
{
    ASSERT_TRUE(monitor->startMonitoring());
    focusField();
    press(kCtrlV);
    waitForTimers();
    ASSERT_EQ(shows, 1);
    keyboard.deliverRepeat(kCtrlV);
    settle();
    release(kCtrlV);
    field.clearFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != &field; }));
    keyboard.deliverRepeat(kCtrlV); // a late repeat of the opening hold
    settle();
    waitForTimers();
    EXPECT_EQ(hides, 0);
    press(kCtrlV);
    waitForTimers();
    release(kCtrlV);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
}

// In a field of ours, the board panel's included, a board key pastes
// nothing and types nothing: the field would take its digit for text.
TEST_F(OwnTextField, BoardKeysInAFieldOfOursDoNothing)
{
    ASSERT_TRUE(monitor->startMonitoring());
    board->setItems({boardText(QStringLiteral("a")), boardText(QStringLiteral("b")), boardText(QStringLiteral("c"))});
    board->start();
    focusField();
    press(kSuperAlt3);
    release(kSuperAlt3);
    waitForTimers();
    EXPECT_TRUE(server.offers(ClipboardServer::Selection::clipboard).isEmpty());
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

// ---------------------------------------------------------------------------
// Where the typed stroke goes

struct FrontCase {
    const char* wmClass;
    KeyChord stroke;
};

PasteboardPayload plainPayload(const QString& text)
{
    PasteboardPayload payload;
    payload.setPlainText(text);
    return payload;
}

std::ostream& operator<<(std::ostream& os, const FrontCase& c) { return os << (c.wmClass ? c.wmClass : "none"); }

class PasteStrokeByWindow : public KeyboardMonitorTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(PasteStrokeByWindow, EachWindowGetsTheKeyThatPastesTheClipboardThere)
{
    const FrontCase& c = GetParam();
    ASSERT_TRUE(monitor->startMonitoring());
    server.offer(ClipboardServer::Selection::clipboard, plainPayload(QStringLiteral("picked text")));
    focusProgram(QString::fromLatin1(c.wmClass));
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{c.stroke});
    // Only Shift+Insert pastes PRIMARY, so only for it is the text put there.
    const QList<ClipboardServer::Offer> lent = server.offers(ClipboardServer::Selection::primary);
    EXPECT_EQ(!lent.isEmpty() && lent.first().payload.plainText == QStringLiteral("picked text"), c.stroke == kShiftInsert);
}

INSTANTIATE_TEST_SUITE_P(
    FrontWindow, PasteStrokeByWindow,
    ::testing::Values(FrontCase{"XTerm", kShiftInsert}, FrontCase{"UXTerm", kShiftInsert},
                      FrontCase{"URxvt", kShiftInsert}, FrontCase{"xterm", kShiftInsert},
                      FrontCase{"Gnome-terminal", kCtrlShiftV}, FrontCase{"gnome-terminal-server", kCtrlShiftV},
                      FrontCase{"konsole", kCtrlShiftV}, FrontCase{"Alacritty", kCtrlShiftV},
                      FrontCase{"kitty", kCtrlShiftV}, FrontCase{"xfce4-terminal", kCtrlShiftV},
                      FrontCase{"st-256color", kCtrlShiftV}, FrontCase{"firefox", kCtrlV},
                      FrontCase{"qvpastetarget", kCtrlV}, FrontCase{"Konsole-like", kCtrlV},
                      FrontCase{"", kCtrlV}),
    [](const ::testing::TestParamInfo<FrontCase>& info) {
        QString name = *info.param.wmClass ? QString::fromLatin1(info.param.wmClass) : QStringLiteral("NoClass");
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(KeyboardMonitorTest, WithoutTextOnTheClipboardNothingIsTypedIntoXterm)
{
    // Shift+Insert would paste whatever was selected last, not the clipboard.
    PasteboardPayload picture;
    picture.set(QStringLiteral("image/png"), QByteArray("png"));
    ASSERT_TRUE(monitor->startMonitoring());
    server.offer(ClipboardServer::Selection::clipboard, picture);
    focusProgram(QStringLiteral("XTerm"));
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    waitForTimers();
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_TRUE(server.offers(ClipboardServer::Selection::primary).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("SYNTH_PASTE | kind=plain reason=no-text route=external stroke=shift-insert typed=no")))
        << log().toStdString();
    // Otherwise nothing would happen without a word.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Couldn't paste the picture \u2014 This terminal takes text only")});
}

// In a terminal, Ctrl+V is the program's own key: vim's block select, the
// shell's literal next, a raw ^V byte. The user's quick tap reaches it as
// that Ctrl+V; only our own pastes (a queue step, the plain-text paste, a
// pick, a board key) take the key that pastes the clipboard there.
struct TerminalCase {
    const char* wmClass;
    KeyChord ownPaste; // the key our own pastes type there
};

std::ostream& operator<<(std::ostream& os, const TerminalCase& c) { return os << c.wmClass; }

class PasteInTerminal : public KeyboardMonitorTest, public ::testing::WithParamInterface<TerminalCase> {
protected:
    void SetUp() override
    {
        KeyboardMonitorTest::SetUp();
        ASSERT_TRUE(monitor->startMonitoring());
        focusProgram(QString::fromLatin1(GetParam().wmClass));
        // Another program's copy, which we never wrote.
        line->setForeignText(QStringLiteral("copied elsewhere"));
    }
    // What our pastes lent as PRIMARY, in order.
    QStringList lent() const
    {
        QStringList texts;
        for (const ClipboardServer::Offer& offer : server.offers(ClipboardServer::Selection::primary))
            if (offer.id != 0)
                texts.append(offer.payload.plainText.value_or(QString()));
        return texts;
    }
};

TEST_P(PasteInTerminal, AQuickTapIsTypedOnAsTheCtrlVItWas)
{
    // Ctrl held across two taps, then a key typed before V came up.
    press(kCtrlV);
    release(kCtrlV);
    press(kCtrlV);
    release(kCtrlV);
    press(kCtrlV);
    press(Qt::CTRL | Qt::Key_A);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), (QList<KeyChord>{kCtrlV, kCtrlV, kCtrlV, Qt::CTRL | Qt::Key_A}));
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(shows, 0);
    // The user's own selection is left alone: nothing of ours was pasted.
    EXPECT_TRUE(lent().isEmpty());
    EXPECT_TRUE(server.offers(ClipboardServer::Selection::clipboard).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("SYNTH_PASTE | kind=tap route=external stroke=ctrl-v typed=yes")))
        << qPrintable(log());
}

TEST_P(PasteInTerminal, OurOwnPastesTypeTheTerminalsPasteKey)
{
    const KeyChord key = GetParam().ownPaste;

    // A pick from the picker.
    PasteRequest pick;
    pick.kind = PasteRequest::Kind::pick;
    pick.target = PasteDestination::program(kEditor, QString::fromLatin1(GetParam().wmClass));
    pick.content = []() -> PasteContent { return plainPayload(QStringLiteral("picked")); };
    pick.generation = line->schedulePendingPaste();
    line->add(std::move(pick));
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{key});

    // The plain-text paste.
    keyboard.clearPostedStrokes();
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{key});

    // A step of the paste queue: Ctrl+V is the queue's while it runs.
    keyboard.clearPostedStrokes();
    queue->start({textItem(QStringLiteral("queued one")), textItem(QStringLiteral("queued two"))});
    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{key});
    EXPECT_EQ(taps, 0);
    queue->stop();

    // A board key.
    keyboard.clearPostedStrokes();
    board->setItems({boardText(QStringLiteral("from the board"))});
    board->start();
    press(Qt::META | Qt::ALT | Qt::Key_1);
    release(Qt::META | Qt::ALT | Qt::Key_1);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{key});
    // PRIMARY is lent for the pastes that need it, each its own text.
    if (key == kShiftInsert)
        // The plain-text paste pastes what the pick left on the clipboard.
        EXPECT_EQ(lent(), (QStringList{QStringLiteral("picked"), QStringLiteral("picked"),
                                       QStringLiteral("queued one"), QStringLiteral("from the board")}));
    else
        EXPECT_TRUE(lent().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FrontWindow, PasteInTerminal,
                         ::testing::Values(TerminalCase{"XTerm", kShiftInsert}, TerminalCase{"URxvt", kShiftInsert},
                                           TerminalCase{"Alacritty", kCtrlShiftV},
                                           TerminalCase{"gnome-terminal-server", kCtrlShiftV},
                                           TerminalCase{"firefox", kCtrlV}),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                             QString name = QString::fromLatin1(info.param.wmClass);
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// ---------------------------------------------------------------------------
// Keys typed right after a paste of ours asked for

struct PasteOrderCase {
    const char* name;
    bool queueStep = false;  // Ctrl+V of a running queue, else Super+Alt+1 of the board
    bool plainText = false;  // else Ctrl+Shift+V
    int boardItems = 1;      // the board key asks for item 1: none when 0
    bool programReads = true; // the window reads the clipboard after the stroke
    QList<KeyChord> windowGets;
};

std::ostream& operator<<(std::ostream& os, const PasteOrderCase& c) { return os << c.name; }

class KeysAfterAPaste : public KeyboardMonitorTest, public ::testing::WithParamInterface<PasteOrderCase> {};

// The paste is asked for while the main thread is busy, and the user types
// on at once: the window gets the item first, then the keys, in order, and
// the keyboard is the window's again afterwards.
TEST_P(KeysAfterAPaste, ReachTheWindowAfterThePasteInTheOrderTyped)
{
    const PasteOrderCase& c = GetParam();
    const KeyChord kA = KeyChord(Qt::Key_A);
    const KeyChord kShiftB = Qt::SHIFT | Qt::Key_B;
    ASSERT_TRUE(monitor->startMonitoring());
    if (c.queueStep) {
        queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two"))});
    } else {
        QList<BoardItem> items;
        for (int i = 0; i < c.boardItems; ++i)
            items.append(boardText(QStringLiteral("item %1").arg(i + 1)));
        board->setItems(items);
        board->start();
    }
    settle();
    const KeyChord asked = c.plainText ? kCtrlShiftV : c.queueStep ? kCtrlV : KeyChord(Qt::META | Qt::ALT | Qt::Key_1);
    ASSERT_TRUE(keyboard.holdingChords().contains(asked));

    keyboard.typeWhileBusy(asked);
    keyboard.typeWhileBusy(kA);
    keyboard.typeWhileBusy(kShiftB);
    keyboard.typeWhileBusy(Qt::Key_Return);
    // The paste goes at once, main thread or not; the keys wait for it
    // (when no paste was asked for, they were never held).
    EXPECT_EQ(keyboard.windowGot, c.boardItems == 0 ? c.windowGets : c.windowGets.mid(0, 1));

    if (c.programReads)
        server.deliver(QStringLiteral("UTF8_STRING"));
    waitForTimers();
    EXPECT_EQ(keyboard.windowGot, c.windowGets);
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
    EXPECT_FALSE(keyboard.isHoldingKeyboard());

    // With the paste landed, keys go their own way again.
    keyboard.windowGot.clear();
    keyboard.typeWhileBusy(kA);
    EXPECT_EQ(keyboard.windowGot, QList<KeyChord>{kA});
}

INSTANTIATE_TEST_SUITE_P(
    Paste, KeysAfterAPaste,
    ::testing::Values(
        PasteOrderCase{.name = "BoardKeyTheWindowReads",
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}},
        PasteOrderCase{.name = "BoardKeyTheWindowNeverReads", .programReads = false,
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}},
        PasteOrderCase{.name = "BoardKeyWithoutItsItem", .boardItems = 0, .programReads = false,
                       .windowGets = {KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}},
        PasteOrderCase{.name = "PlainTextPaste", .plainText = true, .programReads = false,
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}},
        PasteOrderCase{.name = "QueueStep", .queueStep = true,
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}}),
    [](const ::testing::TestParamInfo<PasteOrderCase>& info) { return std::string(info.param.name); });

// A board key held down until it repeats asks for one paste.
TEST_F(KeyboardMonitorTest, ARepeatingBoardKeyPastesOnce)
{
    startWithABoard();
    keyboard.press(Qt::META | Qt::ALT | Qt::Key_1);
    keyboard.deliverRepeat(Qt::META | Qt::ALT | Qt::Key_1); // a repeat asks for nothing
    keyboard.release(Qt::META | Qt::ALT | Qt::Key_1);
    server.deliver(QStringLiteral("UTF8_STRING"));
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

// ---------------------------------------------------------------------------
// Starting

TEST_F(KeyboardMonitorTest, NoKeyboardMeansNoStart)
{
    keyboard.setUnavailable(QStringLiteral("The desktop session is not an X11 session."));
    EXPECT_FALSE(monitor->startMonitoring());
    EXPECT_EQ(monitor->startFailure(), KeyboardMonitor::StartFailure::KeyboardUnavailable);
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_TRUE(keyboard.grabbedChords().isEmpty());
}

TEST_F(KeyboardMonitorTest, CtrlVHeldByAnotherProgramIsReportedAsTaken)
{
    keyboard.setGrabOutcome(kCtrlV, GrabStatus::TakenByAnotherProgram);
    EXPECT_FALSE(monitor->startMonitoring());
    EXPECT_EQ(monitor->startFailure(), KeyboardMonitor::StartFailure::ShortcutTaken);
    EXPECT_TRUE(monitor->startFailureMessage().startsWith(QStringLiteral("Ctrl+V is taken by another program")));
    EXPECT_TRUE(keyboard.grabbedChords().isEmpty()); // Ctrl+Shift+V is given back too
    settle();
    ASSERT_EQ(takenMessages.size(), 1);
    EXPECT_EQ(takenMessages.first(), monitor->startFailureMessage());
    EXPECT_TRUE(log().contains(QStringLiteral("SHORTCUT_TAKEN | chord=Ctrl+V")));
}

TEST_F(KeyboardMonitorTest, CtrlShiftVTakenLeavesTheGestureWorking)
{
    keyboard.setGrabOutcome(kCtrlShiftV, GrabStatus::TakenByAnotherProgram);
    EXPECT_TRUE(monitor->startMonitoring());
    press(kCtrlV);
    release(kCtrlV);
    EXPECT_EQ(taps, 1);
    settle();
    EXPECT_TRUE(takenMessages.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("SHORTCUT_TAKEN | chord=Ctrl+Shift+V")));
}

TEST_F(KeyboardMonitorTest, CtrlVLostAfterALayoutChangeStopsTheMonitor)
{
    ASSERT_TRUE(monitor->startMonitoring());
    keyboard.setGrabOutcome(kCtrlV, GrabStatus::TakenByAnotherProgram);
    keyboard.changeLayout();
    settle();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_EQ(takenMessages.size(), 1);
    EXPECT_TRUE(keyboard.grabbedChords().isEmpty());
}

TEST_F(KeyboardMonitorTest, StoppedMonitorReleasesEverythingAndHearsNothing)
{
    ASSERT_TRUE(monitor->startMonitoring());
    board->start();
    monitor->stopMonitoring();
    EXPECT_TRUE(keyboard.grabbedChords().isEmpty());
    keyboard.deliverPress(kCtrlV); // a key already on its way
    settle();
    waitForTimers();
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
}

} // namespace

// The keyboard gesture and key routing, driven through the in-memory
// keyboard: what each sequence of keys does, which chords are grabbed when,
// the delayed paste's generations, and where a synthetic paste goes.
#include "TestEnvironment.h"
#include "app/KeyboardMonitor.h"
#include "app/PasteQueue.h"
#include "picker/PickerDialogState.h"
#include "boards/BoardSession.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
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
const KeyChord kSuperAltShift3 = Qt::META | Qt::ALT | Qt::SHIFT | Qt::Key_3;

// The in-memory keyboard, plus a way to hand the monitor an event the real
// grabs would never produce, to show what the routing itself decides.
class TestKeyboard : public FakeGlobalKeyboard {
public:
    void setEventHandler(EventHandler handler) override
    {
        m_direct = handler;
        FakeGlobalKeyboard::setEventHandler(std::move(handler));
    }
    void deliverPress(const KeyChord& chord)
    {
        KeyEvent event;
        event.key = chord.key();
        event.modifiers = chord.keyboardModifiers();
        event.receivedAt = now();
        if (m_direct)
            m_direct(event);
    }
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
        return FakeGlobalKeyboard::postStroke(chord);
    }
    // What the focused window received, keys typed past us and our
    // strokes, in the order it received them.
    QList<KeyChord> windowGot;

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
        board = std::make_unique<BoardSession>(store.get(), &clock);
        board->setTimings({.debounceMs = 250, .pasteDelayMs = 0});
        front.setFrontmost(FrontApp{7, QStringLiteral("Editor"), QStringLiteral("TextEditor"), QStringLiteral("texteditor"), 70});
        makeMonitor();
    }

    void TearDown() override
    {
        monitor.reset();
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
        services.frontApplication = &front;
        services.clipboardManager = store.get();
        services.pasteQueue = queue.get();
        services.boardSession = board.get();
        services.dialogState = &dialog;
        services.pickerWindowVisible = [this] { return pickerWindowVisible.load(); };
        services.timings = {.hold = kHold,
                            .queueAdvance = kHold,
                            .healAfter = 500ms,
                            .recentActivity = 2000ms,
                            .pasteRead = 20ms,
                            .pasteLanding = 60ms};
        services.clock = [this] { return keyboard.now(); };
        services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            timers.start(delay, std::move(fire));
        };
        timers.clear();
        monitor = std::make_unique<KeyboardMonitor>(services);
        monitor->onShowPicker = [this] { ++shows; };
        monitor->onHidePicker = [this] { ++hides; };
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

    QString log()
    {
        return quorvane::test::loggedText();
    }

    QTemporaryDir m_dir;
    TestKeyboard keyboard;
    FakeFrontApplication front;
    FakePasteboard pasteboard;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<PasteQueue> queue;
    std::unique_ptr<BoardSession> board;
    PickerDialogState dialog;
    std::atomic<bool> pickerWindowVisible{true};
    ManualTimers timers;
    std::unique_ptr<KeyboardMonitor> monitor;

    int shows = 0, hides = 0, taps = 0, dismissedDialogs = 0;
    int queueAdvanced = 0, queueCompleted = 0, queueStopped = 0, revoked = 0;
    QStringList takenMessages;
};

// ---------------------------------------------------------------------------
// The decision table

struct Step {
    enum Kind { Down, Up, Wait } kind;
    KeyChord chord = {};
};
Step down(KeyChord c) { return {Step::Down, c}; }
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
                    .steps = {down(kCtrlShiftV), down(kCtrlShiftV), up(kCtrlShiftV)},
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

class BusyMainThread : public KeyboardMonitorTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    void SetUp() override
    {
        KeyboardMonitorTest::SetUp();
        // The picker's window is on screen only once the main thread has
        // shown it.
        pickerWindowVisible = false;
        monitor->onShowPicker = [this] {
            ++shows;
            pickerWindowVisible = true;
        };
        monitor->onHidePicker = [this] {
            ++hides;
            pickerWindowVisible = false;
        };
    }
};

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
        BusyCase{.name = "KeyTypedBeforeVIsReleasedFollowsTheTap",
                 .steps = {busyDown(kCtrlV), later(1ms), busyDown(Qt::CTRL | Qt::Key_A), busyUp(kCtrlV)},
                 .typedWhileBusy = {kCtrlV, Qt::CTRL | Qt::Key_A}, .strokes = {kCtrlV, Qt::CTRL | Qt::Key_A},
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
    for (const KeyChord& chord : KeyboardMonitor::boardChords())
        EXPECT_TRUE(keyboard.isGrabbed(chord)) << qPrintable(chordName(chord));
    EXPECT_EQ(KeyboardMonitor::boardChords().size(), 36);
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
        EXPECT_EQ(KeyboardMonitor::boardItemIndex(row.key, row.modifiers), row.index) << row.key;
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
        const auto written = pasteboard.lastWritten();
        return written ? QString::fromUtf8(written->value(PasteboardWriter::plainTextType()).value_or(QByteArray()))
                       : QString();
    }
};

TEST_F(BoardHotkeys, SuperAltDigitPastesThatItemOfTheOpenBoard)
{
    board->start();
    press(kSuperAlt3);
    press(kSuperAlt3); // auto-repeat: no second paste
    release(kSuperAlt3);
    waitForTimers();
    EXPECT_EQ(clipboardText(), QStringLiteral("third"));
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
}

TEST_F(BoardHotkeys, WithoutAnOpenBoardOrWithShiftTheKeysAreNotOurs)
{
    EXPECT_FALSE(keyboard.press(kSuperAlt3));
    board->start();
    EXPECT_FALSE(keyboard.press(kSuperAltShift3));
    waitForTimers();
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
}

TEST_F(BoardHotkeys, AnItemPastAnEmptySlotIsIgnored)
{
    board->start();
    press(Qt::META | Qt::ALT | Qt::Key_Z);
    release(Qt::META | Qt::ALT | Qt::Key_Z);
    waitForTimers();
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
}

// ---------------------------------------------------------------------------
// Paste queue steps

TEST_F(KeyboardMonitorTest, EachCtrlVOfTheQueuePastesThenMovesOn)
{
    ASSERT_TRUE(monitor->startMonitoring());
    queue->start({textItem(QStringLiteral("one")), textItem(QStringLiteral("two")), textItem(QStringLiteral("three"))});
    const auto onClipboard = [this] {
        return QString::fromUtf8(pasteboard.lastWritten()->value(PasteboardWriter::plainTextType()).value_or(QByteArray()));
    };
    ASSERT_EQ(onClipboard(), QStringLiteral("one"));

    press(kCtrlV);
    EXPECT_EQ(keyboard.postedStrokes().size(), 1);
    // Another Ctrl+V before the queue moved on is swallowed.
    press(kCtrlV);
    release(kCtrlV);
    EXPECT_EQ(keyboard.postedStrokes().size(), 1);
    waitForTimers();
    EXPECT_EQ(onClipboard(), QStringLiteral("two"));
    EXPECT_EQ(queueAdvanced, 1);

    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(onClipboard(), QStringLiteral("three"));

    press(kCtrlV);
    release(kCtrlV);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), (QList<KeyChord>{kCtrlV, kCtrlV, kCtrlV}));
    EXPECT_EQ(queueAdvanced, 2);
    EXPECT_EQ(queueCompleted, 1);
    EXPECT_FALSE(queue->isActiveThreadSafe());
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(taps, 0);

    // The queue is over: Ctrl+V is the gesture again.
    keyboard.clearPostedStrokes();
    press(kCtrlV);
    release(kCtrlV);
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
    EXPECT_EQ(keyboard.postedStrokes().size(), 2) << "the new queue's first Ctrl+V pastes";
    waitForTimers();
    EXPECT_EQ(queueAdvanced, 1) << "moved on once, by the new queue's own step";
    EXPECT_EQ(queue->currentIndex(), 1);
    EXPECT_EQ(QString::fromUtf8(pasteboard.lastWritten()->value(PasteboardWriter::plainTextType()).value_or(QByteArray())),
              QStringLiteral("new two"));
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
    pasteboard.simulateCopy(richCopy(QStringLiteral("styled words")));
    press(kCtrlShiftV);
    release(kCtrlShiftV);

    ASSERT_TRUE(pasteboard.lastWritten());
    EXPECT_EQ(pasteboard.lastWritten()->types(),
              (QStringList{PasteboardWriter::plainTextUtf8Type(), PasteboardWriter::plainTextType()}));
    EXPECT_EQ(pasteboard.contents().text, QStringLiteral("styled words"));
    EXPECT_FALSE(pasteboard.contents().html);
    // Our own rewrite is not captured as a new copy.
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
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
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    EXPECT_EQ(pasteboard.writeCount(), 0);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

// Under load the stroke used to be typed while the user let go of Ctrl and
// Shift, and a release in the middle of it turned Ctrl+V into a bare V. The
// paste waits until every modifier is up, as a pick from the picker does,
// and pastes anyway once the wait is over.
TEST_F(KeyboardMonitorTest, CtrlShiftVPastesOnceItsModifiersAreUp)
{
    ASSERT_TRUE(monitor->startMonitoring());
    const auto poll = KeyboardMonitor::Timings().modifiersUpPoll;
    const auto limit = KeyboardMonitor::Timings().modifiersUpLimit;
    pasteboard.simulateCopy(richCopy(QStringLiteral("styled words")));
    keyboard.setHeldModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    EXPECT_EQ(pasteboard.contents().text, QStringLiteral("styled words")) << "the clipboard is plain at once";
    EXPECT_FALSE(pasteboard.contents().html);
    timers.advance(5 * poll, [] { settle(); });
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty()) << "Ctrl and Shift still down";
    keyboard.setHeldModifiers(Qt::ShiftModifier);
    timers.advance(5 * poll, [] { settle(); });
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty()) << "Shift still down";
    keyboard.setHeldModifiers({});
    timers.advance(poll, [] { settle(); });
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(log().contains(QStringLiteral("keysUpAfterMs="))) << qPrintable(log());

    // A modifier that never comes up holds the paste back only so long.
    keyboard.clearPostedStrokes();
    keyboard.setHeldModifiers(Qt::MetaModifier);
    press(kCtrlShiftV);
    release(kCtrlShiftV);
    timers.advance(limit - poll, [] { settle(); });
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    timers.advance(2 * poll, [] { settle(); });
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(log().contains(QStringLiteral("stillHeld=1"))) << qPrintable(log());
    timers.advance(limit, [] { settle(); });
    EXPECT_EQ(keyboard.postedStrokes().size(), 1) << "pasted once";
}

// A pick from the picker waits the same way, and a later schedule or a
// cancel still supersedes a paste that waits for the keys.
TEST_F(KeyboardMonitorTest, AScheduledPasteWaitsForTheModifiersAndCanBeSuperseded)
{
    ASSERT_TRUE(monitor->startMonitoring());
    const auto poll = KeyboardMonitor::Timings().modifiersUpPoll;
    keyboard.setHeldModifiers(Qt::ControlModifier);
    monitor->schedulePendingPaste(10ms);
    timers.advance(10ms + 3 * poll, [] { settle(); });
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    monitor->cancelPendingPaste();
    keyboard.setHeldModifiers({});
    timers.advance(3 * poll, [] { settle(); });
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty()) << "cancelled while it waited";

    keyboard.setHeldModifiers(Qt::ControlModifier);
    monitor->schedulePendingPaste(10ms);
    timers.advance(10ms + poll, [] { settle(); });
    keyboard.setHeldModifiers({});
    timers.advance(poll, [] { settle(); });
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
}

// ---------------------------------------------------------------------------
// Picker state healing and abandoned gestures

TEST_F(KeyboardMonitorTest, StalePickerFlagHealsAndLetsThatCtrlVThrough)
{
    ASSERT_TRUE(monitor->startMonitoring());
    openPickerByHold();
    pickerWindowVisible = false; // the window went away without telling us

    // Too soon after the hold: still treated as open (a second hold closes).
    keyboard.advance(100ms);
    press(kCtrlV);
    release(kCtrlV);
    EXPECT_TRUE(monitor->isPickerMarkedVisible());
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());

    keyboard.advance(600ms);
    press(kCtrlV);
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_STATE_SELFHEAL")));
}

TEST_F(KeyboardMonitorTest, OurOwnStrokeDuringAHoldAbandonsItWithoutAPaste)
{
    ASSERT_TRUE(monitor->startMonitoring());
    press(kCtrlV);
    monitor->postSyntheticPaste(true); // a board paste lands while V is down
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV}); // only the forced one
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(taps, 0);

    keyboard.clearPostedStrokes();
    press(kCtrlV);
    release(kCtrlV);
    EXPECT_EQ(taps, 1);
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
    monitor->postSyntheticPaste(false);
    ASSERT_TRUE(test::waitUntil([&] { return !field.text().isEmpty(); }));
    EXPECT_EQ(field.text(), QStringLiteral("from the clipboard"));
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());

    // The user's quick tap pastes there too, as Ctrl+V does in a field.
    field.clear();
    ASSERT_TRUE(monitor->startMonitoring());
    press(kCtrlV);
    release(kCtrlV);
    ASSERT_TRUE(test::waitUntil([&] { return !field.text().isEmpty(); }));
    EXPECT_EQ(field.text(), QStringLiteral("from the clipboard"));
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_EQ(taps, 1);
}

TEST_F(OwnTextField, ForcedOrReadOnlyTypesTheStroke)
{
    focusField();
    monitor->postSyntheticPaste(true);
    settle();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kCtrlV});

    keyboard.clearPostedStrokes();
    field.setReadOnly(true);
    monitor->postSyntheticPaste(false);
    settle();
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

TEST_F(OwnTextField, BoardKeysTypeIntoAFocusedFieldOfOursButPasteFromTheBoardPanels)
{
    ASSERT_TRUE(monitor->startMonitoring());
    board->setItems({boardText(QStringLiteral("a")), boardText(QStringLiteral("b")), boardText(QStringLiteral("c"))});
    board->start();
    focusField();
    {
        SCOPED_TRACE("a field of another window of ours");
        press(kSuperAlt3);
        release(kSuperAlt3);
        waitForTimers();
        EXPECT_EQ(pasteboard.writeCount(), 0);
        EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{kSuperAlt3});
    }
    {
        // The field's window is the board panel now: its search, say.
        SCOPED_TRACE("a field of the board panel");
        keyboard.clearPostedStrokes();
        monitor->setBoardPanelWindow(&window);
        press(kSuperAlt3);
        release(kSuperAlt3);
        waitForTimers();
        EXPECT_EQ(pasteboard.writeCount(), 1);
        EXPECT_TRUE(field.text().isEmpty());
        EXPECT_FALSE(keyboard.postedStrokes().contains(kSuperAlt3));
        monitor->setBoardPanelWindow(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Where the typed stroke goes

struct FrontCase {
    const char* wmClass;
    KeyChord stroke;
};

std::ostream& operator<<(std::ostream& os, const FrontCase& c) { return os << (c.wmClass ? c.wmClass : "none"); }

class PasteStrokeByWindow : public KeyboardMonitorTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(PasteStrokeByWindow, EachWindowGetsTheKeyThatPastesTheClipboardThere)
{
    const FrontCase& c = GetParam();
    PasteboardPayload picked;
    picked.set(QStringLiteral("text/plain"), "picked text");
    pasteboard.write(picked);
    if (c.wmClass)
        front.setFrontmost(FrontApp{9, QString(), QString::fromLatin1(c.wmClass), QString(), std::nullopt});
    else
        front.setFrontmost(std::nullopt);
    monitor->postSyntheticPaste(false);
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{c.stroke});
    // Only Shift+Insert pastes PRIMARY, so only for it is the text put there.
    EXPECT_EQ(pasteboard.primarySelection(),
              c.stroke == kShiftInsert ? std::optional<QString>(QStringLiteral("picked text")) : std::nullopt);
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
                      FrontCase{nullptr, kCtrlV}),
    [](const ::testing::TestParamInfo<FrontCase>& info) {
        QString name = info.param.wmClass ? QString::fromLatin1(info.param.wmClass) : QStringLiteral("NoFrontWindow");
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(KeyboardMonitorTest, WithoutTextOnTheClipboardNothingIsTypedIntoXterm)
{
    // Shift+Insert would paste whatever was selected last, not the clipboard.
    PasteboardContents picture;
    picture.types = {QStringLiteral("image/png")};
    picture.image = QByteArray("png");
    picture.imageType = QStringLiteral("image/png");
    pasteboard.simulateCopy(picture);
    front.setFrontmost(FrontApp{9, QStringLiteral("Terminal"), QStringLiteral("XTerm"), QStringLiteral("xterm"), 1});
    QStringList told;
    monitor->onPasteRefused = [&](const QString& notice) { told << notice; };
    monitor->postSyntheticPaste(false);
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    EXPECT_FALSE(pasteboard.primarySelection());
    EXPECT_TRUE(log().contains(QStringLiteral("SYNTH_PASTE | reason=no-text route=external stroke=shift-insert typed=no")))
        << log().toStdString();
    // A board key or a pick would otherwise do nothing without a word.
    EXPECT_EQ(told, QStringList{QStringLiteral("Couldn't paste the picture \u2014 Terminal takes text only")});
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
        front.setFrontmost(FrontApp{9, QStringLiteral("Terminal"), QString::fromLatin1(GetParam().wmClass),
                                    QStringLiteral("terminal"), 1});
        // Another program's copy, which we never wrote.
        PasteboardContents copy;
        copy.types = {QStringLiteral("text/plain")};
        copy.text = QStringLiteral("copied elsewhere");
        pasteboard.simulateCopy(copy);
    }
    QString primaryAfterOwnPaste() const
    {
        return GetParam().ownPaste == kShiftInsert ? QStringLiteral("copied elsewhere") : QString();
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
    EXPECT_FALSE(pasteboard.primarySelection());
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("SYNTH_PASTE | origin=tap route=external stroke=ctrl-v typed=yes")))
        << qPrintable(log());
}

TEST_P(PasteInTerminal, OurOwnPastesTypeTheTerminalsPasteKey)
{
    const KeyChord key = GetParam().ownPaste;

    // A pick from the picker.
    monitor->schedulePendingPaste(1ms);
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{key});
    EXPECT_EQ(pasteboard.primarySelection().value_or(QString()), primaryAfterOwnPaste());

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
    if (key == kShiftInsert)
        EXPECT_EQ(pasteboard.primarySelection(), QStringLiteral("from the board"));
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
    EXPECT_EQ(keyboard.windowGot, QList<KeyChord>{}) << "nothing may reach the window before the main thread pastes";

    settle();
    if (c.programReads)
        Q_EMIT pasteboard.readByAnotherProgram();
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
        PasteOrderCase{.name = "PlainTextPaste", .plainText = true,
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}},
        PasteOrderCase{.name = "QueueStep", .queueStep = true,
                       .windowGets = {kCtrlV, KeyChord(Qt::Key_A), Qt::SHIFT | Qt::Key_B, KeyChord(Qt::Key_Return)}}),
    [](const ::testing::TestParamInfo<PasteOrderCase>& info) { return std::string(info.param.name); });

// A paste that never lands (the main thread stuck) keeps the keyboard from
// the user no longer than the keyboard's limit.
TEST_F(KeyboardMonitorTest, KeysHeldForAPasteThatNeverLandsGoOnByTheLimit)
{
    startWithABoard();
    keyboard.typeWhileBusy(Qt::META | Qt::ALT | Qt::Key_1);
    keyboard.typeWhileBusy(KeyChord(Qt::Key_A));
    EXPECT_FALSE(keyboard.keysHeld().isEmpty());
    keyboard.advance(GlobalKeyboard::keysHeldLimit);
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
    EXPECT_FALSE(keyboard.isHoldingKeyboard());
    keyboard.typeWhileBusy(KeyChord(Qt::Key_B));
    EXPECT_EQ(keyboard.windowGot, QList<KeyChord>{KeyChord(Qt::Key_B)});
}

// A board key held down until it repeats asks for one paste and holds the
// keys once.
TEST_F(KeyboardMonitorTest, ARepeatingBoardKeyHoldsTheKeysOnce)
{
    startWithABoard();
    keyboard.press(Qt::META | Qt::ALT | Qt::Key_1);
    keyboard.press(Qt::META | Qt::ALT | Qt::Key_1); // a repeat asks for nothing
    keyboard.release(Qt::META | Qt::ALT | Qt::Key_1);
    EXPECT_EQ(keyboard.keysHeld().size(), 1);
    settle();
    Q_EMIT pasteboard.readByAnotherProgram();
    waitForTimers();
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

// ---------------------------------------------------------------------------
// The delayed paste and its generations

struct GenerationCase {
    const char* name;
    const char* ops; // S schedule, C cancel, T quick tap of Ctrl+V
    int pastes;
};

std::ostream& operator<<(std::ostream& os, const GenerationCase& c) { return os << c.name; }

class PendingPaste : public KeyboardMonitorTest, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(PendingPaste, OnlyTheLatestScheduleFires)
{
    ASSERT_TRUE(monitor->startMonitoring());
    for (const char* op = GetParam().ops; *op; ++op) {
        switch (*op) {
        case 'S':
            monitor->schedulePendingPaste(30ms);
            break;
        case 'C':
            monitor->cancelPendingPaste();
            break;
        case 'T':
            press(kCtrlV);
            release(kCtrlV);
            break;
        }
    }
    waitForTimers();
    EXPECT_EQ(keyboard.postedStrokes().size(), GetParam().pastes);
}

INSTANTIATE_TEST_SUITE_P(
    Generations, PendingPaste,
    ::testing::Values(GenerationCase{"OneSchedule", "S", 1}, GenerationCase{"TwoSchedulesPasteOnce", "SS", 1},
                      GenerationCase{"CancelStopsIt", "SC", 0}, GenerationCase{"RescheduleAfterCancel", "SCS", 1},
                      GenerationCase{"QuickTapReplacesThePickersPaste", "ST", 1}),
    [](const ::testing::TestParamInfo<GenerationCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardMonitorTest, SupersededPasteIsLoggedAsSkipped)
{
    monitor->schedulePendingPaste(10ms);
    monitor->schedulePendingPaste(10ms);
    waitForTimers();
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("PASTE_SKIP | gen=1 reason=superseded"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("PASTE_FIRE | gen=2"))) << qPrintable(text);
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

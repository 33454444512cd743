// The gesture against a real X server: keys typed by xdotool, the clipboard
// owned by xclip, and the paste landing in a Qt line edit of another process.
#include "app/KeyboardMonitor.h"
#include "app/PasteLineHost.h"
#include "app/PasteQueue.h"
#include "boards/BoardSession.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "PasteTarget.h"
#include "RawXterm.h"
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;

BoardItem boardText(const QString& text)
{
    BoardItem item;
    item.content = text;
    item.label = text;
    return item;
}

unsigned lockedModifiers()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 0;
    XkbStateRec state;
    XkbGetState(dpy, XkbUseCoreKbd, &state);
    XCloseDisplay(dpy);
    return state.locked_mods;
}


// xclip owns the clipboard with `text` until it ends.
std::unique_ptr<ForeignClient> ownClipboard(const QByteArray& text)
{
    const QStringList selection{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    auto owner = std::make_unique<ForeignClient>(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-i")},
                                                 text);
    waitUntil([&] { return runTool(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-o")}) == text; },
              60000);
    return owner;
}

// Generous: keys typed by another process, on a machine that may be busy.
constexpr int kWaitMs = 60000;

// Waits for `pred` without running the event loop, as a main thread busy
// with something long would.
template <typename Pred>
bool waitWithoutEventLoop(Pred pred)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `work` on the main thread as a step of its event loop that holds it
// for as long as `work` takes: nothing else queued for it runs meanwhile.
template <typename Work>
void holdTheMainThreadFor(Work work)
{
    bool done = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            work();
            done = true;
        },
        Qt::QueuedConnection);
    waitUntil([&] { return done; }, kWaitMs);
}

// Our store on the real clipboard, with a paste queue and a board holding
// one item, for the monitor to paste from.
struct StoreOnTheClipboard {
    StoreOnTheClipboard(const QTemporaryDir& dir, X11Pasteboard& pasteboard, FrontApplication& front,
                        const QString& boardItem)
        : defaults(dir.filePath(QStringLiteral("settings.json")))
        , store({&pasteboard, &front, &defaults, nullptr, dir.path(), timings()})
        , queue(store)
    {
        board.setItems({boardText(boardItem)});
    }
    void serve(KeyboardMonitor::Services& services)
    {
        services.pasteQueue = &queue;
        services.boardSession = &board;
    }
    static ClipboardManager::Timings timings()
    {
        ClipboardManager::Timings t;
        t.pollMs = 3600 * 1000;
        t.screenshotScanMs = 0;
        return t;
    }

    UserDefaults defaults;
    ClipboardManager store;
    PasteQueue queue;
    BoardSession board;
};

class KeyboardMonitorX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        ASSERT_TRUE(keyboard.isAvailable()) << qPrintable(keyboard.unavailableReason());
        services.keyboard = &keyboard;
        services.pasteLine = &pastes.line();
        makeMonitor();
    }

    void makeMonitor()
    {
        monitor = std::make_unique<KeyboardMonitor>(services);
        monitor->onShowPicker = [this] { ++shows; };
        monitor->onHidePicker = [this] { ++hides; };
        monitor->onCmdVTap = [this] { ++taps; };
        monitor->onQuickWipe = [this] { ++wipes; };
        monitor->onShortcutTaken = [this](const QString& message) { taken.append(message); };
    }

    // However slowly the keys come, a press and release is a tap: the 0.3 s
    // rule itself is the in-memory tests' business.
    void tapsOnly()
    {
        services.timings.hold = std::chrono::minutes(1);
        makeMonitor();
    }

    void TearDown() override
    {
        monitor.reset();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("v")});
        const unsigned locked = lockedModifiers();
        if (locked & LockMask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")});
        if (locked & Mod2Mask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
    }

    // Escape, which is ours while the picker is open, closes it. Keys are
    // handled in the order they were typed and their effects handed to
    // the main thread in that order, so once the picker is closed the
    // keys before Escape have done all they were going to.
    void escapeClosesThePicker()
    {
        const int before = hides;
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        EXPECT_TRUE(waitUntil([&] { return hides == before + 1; }, kWaitMs));
        EXPECT_FALSE(monitor->isPickerMarkedVisible());
    }

    // The paste under way has ended: keys pressed before that are keys
    // typed after the paste, which the line types on once it lands (the
    // paste table tries those), not chords of their own.
    bool lineIsDone()
    {
        return waitUntil([&] { return !pastes.line().isBusy(); }, kWaitMs);
    }

    // Holds Ctrl+V until the picker is asked for (the main thread must run
    // meanwhile for the hold to fire).
    bool holdCtrlVUntilThePickerOpens()
    {
        const int before = shows;
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        const bool opened = waitUntil([&] { return shows > before; }, kWaitMs);
        xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        return opened;
    }

    QTemporaryDir m_dir;
    X11GlobalKeyboard keyboard;
    X11FrontApplication front;
    // Our clipboard, and the line every paste goes through, as in the program.
    X11Pasteboard pasteboard;
    PasteLineHost pastes{keyboard, pasteboard};
    KeyboardMonitor::Services services;
    std::unique_ptr<KeyboardMonitor> monitor;
    int shows = 0, hides = 0, taps = 0, wipes = 0;
    QStringList taken;
};

TEST_F(KeyboardMonitorX11Test, QuickCtrlVPastesTheClipboardIntoTheFocusedWindow)
{
    tapsOnly();
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), kWaitMs));
    const auto owner = ownClipboard("pasted by a tap");
    ASSERT_TRUE(monitor->startMonitoring()) << qPrintable(monitor->startFailureMessage());

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text pasted by a tap"), kWaitMs))
        << qPrintable(target.lines().join(QLatin1Char('|')));
    EXPECT_TRUE(waitUntil([&] { return taps == 1; }, kWaitMs)) << qPrintable(loggedText());
    EXPECT_EQ(shows, 0);
}

TEST_F(KeyboardMonitorX11Test, KeyTypedBeforeVIsReleasedLandsAfterThePaste)
{
    tapsOnly();
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), kWaitMs));
    const auto owner = ownClipboard("rolled");
    ASSERT_TRUE(monitor->startMonitoring());

    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v"), QStringLiteral("keyup"), QStringLiteral("ctrl"),
             QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("keyup"), QStringLiteral("v")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text rolledb"), kWaitMs))
        << qPrintable(target.lines().join(QLatin1Char('|')));
    EXPECT_EQ(target.texts().first(), QStringLiteral("text rolled"));
    EXPECT_EQ(shows, 0);
}

TEST_F(KeyboardMonitorX11Test, HoldAsksForThePickerAndPastesNothing)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), kWaitMs));
    const auto owner = ownClipboard("must not appear");
    ASSERT_TRUE(monitor->startMonitoring());

    ASSERT_TRUE(holdCtrlVUntilThePickerOpens());
    EXPECT_TRUE(monitor->isPickerMarkedVisible());
    escapeClosesThePicker();
    EXPECT_EQ(taps, 0) << "the hold's release was taken for a tap";
    EXPECT_TRUE(target.texts().isEmpty()) << qPrintable(target.lines().join(QLatin1Char('|')));
}

// Each kind of chord, typed with Caps Lock and Num Lock both on.
TEST_F(KeyboardMonitorX11Test, EveryChordWorksWithCapsLockAndNumLockOn)
{
    StoreOnTheClipboard clipboard(m_dir, pasteboard, front, QStringLiteral(" and the board"));
    ClipboardManager& store = clipboard.store;
    BoardSession& board = clipboard.board;
    clipboard.serve(services);
    makeMonitor();
    monitor->setQuickWipeWatched(true);
    ASSERT_TRUE(monitor->startMonitoring());

    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), kWaitMs));
    store.paste(ClipboardItem::makeText(QStringLiteral("locks")));
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ASSERT_EQ(lockedModifiers() & (LockMask | Mod2Mask), unsigned(LockMask | Mod2Mask));

    // Plain-text paste.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
    EXPECT_TRUE(target.waitForText(QStringLiteral("locks"), kWaitMs)) << qPrintable(target.lines().join(QLatin1Char('|')));
    ASSERT_TRUE(lineIsDone());

    // Quick wipe.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+BackSpace")});
    EXPECT_TRUE(waitUntil([&] { return wipes == 1; }, kWaitMs));

    // Board chord: the item is pasted into the focused window.
    board.start();
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+1")});
    EXPECT_TRUE(target.waitForText(QStringLiteral("locks and the board"), kWaitMs))
        << qPrintable(target.lines().join(QLatin1Char('|')));
    ASSERT_TRUE(lineIsDone());
    board.setActive(false);

    // The gesture: a hold asks for the picker, and pastes nothing.
    const qsizetype textsBefore = target.texts().size();
    EXPECT_TRUE(holdCtrlVUntilThePickerOpens());
    escapeClosesThePicker();
    EXPECT_EQ(taps, 0) << "the hold's release was taken for a tap";
    EXPECT_EQ(target.texts().size(), textsBefore);
}

// In an xterm, Ctrl+V is the terminal's own ^V: the user's tap must reach
// it as that byte, before, during and after our own pastes there, which go
// through the xterm's paste key (Shift+Insert, of PRIMARY).
TEST_F(KeyboardMonitorX11Test, InAnXtermATapStaysCtrlVWhileQueueStepsAndBoardKeysPaste)
{
    StoreOnTheClipboard clipboard(m_dir, pasteboard, front, QStringLiteral("[board]"));
    ClipboardManager& store = clipboard.store;
    PasteQueue& queue = clipboard.queue;
    BoardSession& board = clipboard.board;
    clipboard.serve(services);
    tapsOnly(); // every Ctrl+V here is a tap
    int queueSteps = 0;
    monitor->onQueueAdvanced = [&] { ++queueSteps; };
    monitor->onQueueCompleted = [&] { ++queueSteps; };
    ASSERT_TRUE(monitor->startMonitoring());
    store.paste(ClipboardItem::makeText(QStringLiteral("on the clipboard")));

    RawXterm xterm;
    ASSERT_TRUE(xterm.waitFocused());
    QByteArray expected;
    const auto arrives = [&](const QByteArray& bytes) {
        expected += bytes;
        return xterm.waitBytes(expected);
    };
    const auto seen = [&] { return xterm.bytes().toHex(' ') + '\n' + loggedText().toUtf8(); };

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(arrives("\x16")) << seen().constData();

    // Each Ctrl+V of the queue pastes the next item; once it is over, a tap
    // is the terminal's again.
    queue.start({ClipboardItem::makeText(QStringLiteral("[one]")), ClipboardItem::makeText(QStringLiteral("[two]"))});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(arrives("[one]")) << seen().constData();
    ASSERT_TRUE(waitUntil([&] { return queueSteps == 1; }, kWaitMs));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(arrives("[two]")) << seen().constData();
    ASSERT_TRUE(waitUntil([&] { return queueSteps == 2 && !queue.isActive(); }, kWaitMs));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(arrives("\x16")) << seen().constData();

    board.start();
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+1")});
    ASSERT_TRUE(arrives("[board]")) << seen().constData();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(arrives("\x16")) << seen().constData();
    // Told on the main thread, after the keyboard thread typed the tap.
    EXPECT_TRUE(waitUntil([&] { return taps == 3; }, kWaitMs)) << taps;
}

// A long copy holds the main thread for seconds. A tap typed meanwhile,
// then more keys: the tap's ^V reaches the terminal first, as it was typed.
TEST_F(KeyboardMonitorX11Test, TapWhileTheMainThreadIsBusyReachesAnXtermBeforeTheKeysTypedAfterIt)
{
    tapsOnly();
    ASSERT_TRUE(monitor->startMonitoring());
    RawXterm xterm;
    ASSERT_TRUE(xterm.waitFocused());

    holdTheMainThreadFor([&] {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        xdotool({QStringLiteral("type"), QStringLiteral("abc")});
        EXPECT_TRUE(waitWithoutEventLoop([&] { return xterm.bytes().contains('c'); }))
            << xterm.describeFocus().constData();
    });
    EXPECT_TRUE(waitUntil([&] { return xterm.bytes().size() >= 4; }, kWaitMs))
        << xterm.describeFocus().constData() << '\n' << qPrintable(loggedText());
    EXPECT_EQ(xterm.bytes(), QByteArray("\x16" "abc")) << xterm.bytes().toHex(' ').constData();
    EXPECT_TRUE(waitUntil([&] { return taps == 1; }, kWaitMs));
}

// A board key, a queue step or the plain-text paste, then more keys, while
// the main thread is busy: the keys wait for the item, so the terminal reads
// them after it, as they were typed.
TEST_F(KeyboardMonitorX11Test, PasteAskedForWhileTheMainThreadIsBusyLandsBeforeTheKeysTypedAfterIt)
{
    StoreOnTheClipboard clipboard(m_dir, pasteboard, front, QStringLiteral("[board]"));
    ClipboardManager& store = clipboard.store;
    PasteQueue& queue = clipboard.queue;
    BoardSession& board = clipboard.board;
    clipboard.serve(services);
    tapsOnly();
    ASSERT_TRUE(monitor->startMonitoring());

    RawXterm xterm;
    ASSERT_TRUE(xterm.waitFocused());
    struct Case {
        const char* keys;
        QByteArray item;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"super+alt+1", "[board]", [&] { board.start(); }},
        {"ctrl+v", "[one]",
         [&] {
             board.setActive(false);
             queue.start({ClipboardItem::makeText(QStringLiteral("[one]")),
                          ClipboardItem::makeText(QStringLiteral("[two]"))});
         }},
        {"ctrl+shift+v", "[plain]",
         [&] {
             queue.stop();
             store.paste(ClipboardItem::makeText(QStringLiteral("[plain]")));
         }},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        c.before();
        holdTheMainThreadFor([&] {
            xdotool({QStringLiteral("key"), QString::fromLatin1(c.keys)});
            xdotool({QStringLiteral("type"), QStringLiteral("abc")});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        });
        expected += c.item + "abc\r";
        EXPECT_TRUE(waitUntil([&] { return xterm.bytes().size() >= expected.size(); }, kWaitMs))
            << c.keys << ' ' << xterm.bytes().toHex(' ').constData() << '\n' << qPrintable(loggedText());
        EXPECT_EQ(xterm.bytes(), expected) << c.keys << ' ' << xterm.bytes().toHex(' ').constData();

        // Then the keyboard is the terminal's again.
        xdotool({QStringLiteral("type"), QStringLiteral("d")});
        expected += "d";
        EXPECT_TRUE(xterm.waitBytes(expected)) << c.keys << ' ' << xterm.bytes().toHex(' ').constData();
    }
}

// A hold while the main thread is busy: the picker opens once that thread
// runs again, nothing is pasted, and a second hold closes it.
TEST_F(KeyboardMonitorX11Test, HoldWhileTheMainThreadIsBusyOpensThePickerOnceItRuns)
{
    std::atomic<bool> pickerOnScreen{false};
    services.pickerWindowVisible = [&] { return pickerOnScreen.load(); };
    makeMonitor();
    monitor->onShowPicker = [&] {
        ++shows;
        pickerOnScreen = true;
    };
    monitor->onHidePicker = [&] {
        ++hides;
        pickerOnScreen = false;
    };
    ASSERT_TRUE(monitor->startMonitoring());
    RawXterm xterm;
    ASSERT_TRUE(xterm.waitFocused());

    holdTheMainThreadFor([&] {
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        // Held until the keyboard's own repeat, well past the hold time,
        // has told the monitor so: the main thread cannot run its timer.
        EXPECT_TRUE(waitWithoutEventLoop([&] { return monitor->isPickerMarkedVisible(); }));
        xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        EXPECT_EQ(shows, 0);
    });
    EXPECT_TRUE(waitUntil([&] { return shows == 1; }, kWaitMs));
    // A key typed after the hold lands after anything the hold typed.
    xdotool({QStringLiteral("type"), QStringLiteral("z")});
    EXPECT_TRUE(xterm.waitBytes("z")) << xterm.bytes().toHex(' ').constData();
    EXPECT_EQ(taps, 0) << "the hold's release was taken for a tap";

    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(waitUntil([&] { return hides == 1; }, kWaitMs));
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_FALSE(monitor->isPickerMarkedVisible());
    xdotool({QStringLiteral("type"), QStringLiteral("y")});
    EXPECT_TRUE(xterm.waitBytes("zy")) << xterm.bytes().toHex(' ').constData();
    EXPECT_EQ(shows, 1);
}

TEST_F(KeyboardMonitorX11Test, CtrlVHeldByAnotherProgramIsReportedAsTaken)
{
    // Another X client, as a second clipboard tool would be.
    X11GlobalKeyboard other;
    ASSERT_EQ(other.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));

    EXPECT_FALSE(monitor->startMonitoring());
    EXPECT_EQ(monitor->startFailure(), KeyboardMonitor::StartFailure::ShortcutTaken);
    EXPECT_TRUE(waitUntil([&] { return taken.size() == 1; }, kWaitMs));
    EXPECT_TRUE(taken.value(0).startsWith(QStringLiteral("Ctrl+V is taken by another program")));

    // Once the other program lets go, a new start succeeds.
    other.setGrabs({});
    EXPECT_TRUE(monitor->startMonitoring());
}

} // namespace

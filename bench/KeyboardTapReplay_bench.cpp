// How long a quick Ctrl+V tap waits before it is typed again as a real
// paste: from the release of V to the replayed stroke having been posted.
// The tap comes through XTest from a second connection, like a keyboard; the
// benchmark runs its own Xvfb. Measured with one grabbed chord (Ctrl+V
// alone) and with the 37 of an open board (Ctrl+V and Super+Alt+0-9, A-Z),
// which all have to be lifted and taken again around the stroke; and
// through the whole keyboard monitor while the main thread is busy (it
// runs no event loop during the tap), as during a long copy: keys typed
// after the tap reach their window at once, so the tap must not wait for
// that thread. There is no event loop at all here: what the monitor hands
// to the main thread never runs.
#include "app/KeyboardMonitor.h"
#include "app/PasteLine.h"
#include "platform/fake/FakeClipboardServer.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "store/DiagnosticLogger.h"

#include "XvfbServer.h"

#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quorvane;
using Clock = std::chrono::steady_clock;

namespace {

// When another thread last did something, waited for by the benchmark's
// thread one time at a time, without an event loop.
class TimeMarks {
public:
    void mark(Clock::time_point at)
    {
        std::lock_guard lock(m_mutex);
        m_at = at;
        ++m_marks;
        m_done.notify_one();
    }

    // Waits for the next mark and returns its time.
    bool waitForNext(Clock::time_point* at)
    {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(2), [&] { return m_marks > m_seen; }))
            return false;
        m_seen = m_marks;
        *at = m_at;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    Clock::time_point m_at;
    int m_marks = 0;
    int m_seen = 0;
};

// Taps Ctrl+V through XTest once an iteration, from a connection of its own
// as a keyboard would, and times each from the release of V to the next of
// `answers`.
void timeTaps(benchmark::State& state, TimeMarks& answers, const char* missed)
{
    Display* typist = XOpenDisplay(nullptr);
    const KeyCode ctrl = XKeysymToKeycode(typist, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(typist, XK_v);
    for (auto _ : state) {
        XTestFakeKeyEvent(typist, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(typist, v, True, CurrentTime);
        XSync(typist, False);
        const Clock::time_point released = Clock::now();
        XTestFakeKeyEvent(typist, v, False, CurrentTime);
        XTestFakeKeyEvent(typist, ctrl, False, CurrentTime);
        XFlush(typist);
        Clock::time_point answered;
        if (!answers.waitForNext(&answered)) {
            state.SkipWithError(missed);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(answered - released).count());
    }
    XCloseDisplay(typist);
}

// The part of the gesture that a tap takes: a release of V soon after its
// press is replayed as Ctrl+V, on the keyboard thread.
class TapReplayer {
public:
    explicit TapReplayer(GlobalKeyboard& keyboard) : m_keyboard(keyboard)
    {
        keyboard.setEventHandler([this](const KeyEvent& e) { handle(e); });
    }

    TimeMarks posted; // each replay, once posted

private:
    void handle(const KeyEvent& e)
    {
        if (e.key != Qt::Key_V || e.endedByStroke)
            return;
        if (e.isPress()) {
            if (!e.isAutoRepeat)
                m_pressedAt = e.receivedAt;
            return;
        }
        if (e.receivedAt - m_pressedAt >= std::chrono::milliseconds(300))
            return;
        m_keyboard.postPaste(PasteStroke::CtrlV);
        posted.mark(Clock::now());
    }

    GlobalKeyboard& m_keyboard;
    Clock::time_point m_pressedAt;
};

QList<KeyChord> grabsOfAnOpenBoard()
{
    QList<KeyChord> chords{Qt::CTRL | Qt::Key_V};
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        chords.append(Qt::META | Qt::ALT | Qt::Key(k));
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        chords.append(Qt::META | Qt::ALT | Qt::Key(k));
    return chords;
}

void BM_TapReplay(benchmark::State& state)
{
    quorvane::test::XvfbServer server;
    if (!server.start(/*withWindowManager=*/false)) {
        state.SkipWithError("Xvfb is not installed or did not start: nothing to measure");
        return;
    }
    {
        X11GlobalKeyboard keyboard;
        if (!keyboard.isAvailable()) {
            state.SkipWithError(keyboard.unavailableReason().toStdString().c_str());
            return;
        }
        keyboard.setGrabs(state.range(0) > 1 ? grabsOfAnOpenBoard() : QList<KeyChord>{Qt::CTRL | Qt::Key_V});
        TapReplayer replayer(keyboard);
        timeTaps(state, replayer.posted, "the tap was not replayed");
    }
}

// The session keyboard, noting when each stroke it was asked for has been
// typed.
class StrokeClock : public GlobalKeyboard {
public:
    explicit StrokeClock(GlobalKeyboard& keyboard) : m_keyboard(keyboard) {}

    bool isAvailable() const override { return m_keyboard.isAvailable(); }
    QString unavailableReason() const override { return m_keyboard.unavailableReason(); }
    void setEventHandler(EventHandler handler) override { m_keyboard.setEventHandler(std::move(handler)); }
    using GlobalKeyboard::setGrabs;
    QList<GrabResult> setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys) override
    {
        return m_keyboard.setGrabs(chords, holdingKeys);
    }
    quint64 holdKeys() override { return m_keyboard.holdKeys(); }
    std::vector<quint64> pressesBeforeHold(quint64 keysHeld, quint64 since) override
    {
        return m_keyboard.pressesBeforeHold(keysHeld, since);
    }
    void letGoOfKeys(quint64 keysHeld) override { m_keyboard.letGoOfKeys(keysHeld); }
    QList<GrabResult> grabs() const override { return m_keyboard.grabs(); }
    std::optional<bool> otherWindowHoldsKeyboardGrab() override { return m_keyboard.otherWindowHoldsKeyboardGrab(); }
    Qt::KeyboardModifiers heldModifiers() override { return m_keyboard.heldModifiers(); }
    std::optional<FocusedWindow> focusedWindow() override { return m_keyboard.focusedWindow(); }
    bool postStroke(const KeyChord& chord) override
    {
        const bool wasTyped = m_keyboard.postStroke(chord);
        typed.mark(Clock::now());
        return wasTyped;
    }

    TimeMarks typed; // each stroke, once typed

private:
    GlobalKeyboard& m_keyboard;
};

void BM_TapWhileTheMainThreadIsBusy(benchmark::State& state)
{
    quorvane::test::XvfbServer server;
    if (!server.start(/*withWindowManager=*/false)) {
        state.SkipWithError("Xvfb is not installed or did not start: nothing to measure");
        return;
    }
    QTemporaryDir logs;
    DiagnosticLogger::shared().setLogDirectory(logs.path());
    {
        X11GlobalKeyboard x11;
        if (!x11.isAvailable()) {
            state.SkipWithError(x11.unavailableReason().toStdString().c_str());
            return;
        }
        StrokeClock keyboard(x11);
        // The taps paste another program's clipboard: nothing of ours is
        // served. The line runs on a thread of its own, as in the program.
        FakeClipboardServer clipboard;
        PasteLine::Services lineServices;
        lineServices.keyboard = &keyboard;
        lineServices.server = &clipboard;
        PasteLine line(lineServices);
        QThread lineThread;
        line.moveToThread(&lineThread);
        lineThread.start();
        KeyboardMonitor::Services services;
        services.keyboard = &keyboard;
        services.pasteLine = &line;
        KeyboardMonitor monitor(services);
        if (!monitor.startMonitoring()) {
            state.SkipWithError(monitor.startFailureMessage().toStdString().c_str());
            lineThread.quit();
            lineThread.wait();
            return;
        }
        timeTaps(state, keyboard.typed, "the tap was not typed while the main thread was busy");
        monitor.stopMonitoring();
        lineThread.quit();
        lineThread.wait();
    }
    DiagnosticLogger::shared().flush();
}

} // namespace

BENCHMARK(BM_TapReplay)->Arg(1)->Arg(37)->ArgName("grabs")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapWhileTheMainThreadIsBusy)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// How soon a copy made in another program is in the history: from the
// owner's write to the new item at the top of the store's list. The whole
// path is real (X server, our own X connection and reader, the store),
// against an Xvfb of its own; only the history file is left out, as it is
// measured on its own. front_requests counts what tracing a copy to its
// program asked of the X server on the GUI thread.
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/StoreSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "support/X11BenchDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace quorvane;

namespace {

ClipboardManager* g_store = nullptr;
X11FrontApplication* g_front = nullptr;

bool topIsText(const QString& text)
{
    const auto& items = g_store->items();
    return !items.isEmpty() && items.first().content == text;
}

// Runs the event loop until `text` is the newest item; the time it took.
std::optional<double> secondsUntilTop(const QString& text, const QElapsedTimer& timer)
{
    QEventLoop loop;
    QObject::connect(g_store, &ClipboardManager::itemsChanged, &loop, [&] {
        if (topIsText(text))
            loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!topIsText(text))
        loop.exec();
    if (!topIsText(text))
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The median and longest time, and what tracing a copy to its program
// asked of the X server on the GUI thread, a copy.
void reportMedian(benchmark::State& state, std::vector<double> samples, const std::vector<double>& requests)
{
    if (samples.empty())
        return;
    state.counters["median_ms"] = median(samples);
    state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
    state.counters["front_requests"] = median(requests);
}

// Other programs' windows, open for as long as it lives: the desktop a
// copy is traced on.
class OtherWindows {
public:
    explicit OtherWindows(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* window = new QProcess;
            m_windows.emplace_back(window);
            const QString name = QStringLiteral("QvOther%1").arg(i);
            window->start(quorvane::test::helperPath(QStringLiteral("qvwindow")),
                          {QStringLiteral("--title"), name, QStringLiteral("--class"), name});
            QByteArray out;
            while (!out.contains("window ") && window->waitForReadyRead(10000))
                out += window->readAllStandardOutput();
        }
    }
    ~OtherWindows()
    {
        for (const auto& window : m_windows) {
            window->closeWriteChannel();
            if (!window->waitForFinished(5000))
                window->kill();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

// A Qt program that copies a new text whenever it is told to: the clock
// starts as the line reaches it, so what is measured is its own write, our
// notice of it, the transfer and the store's insert. With a window of its
// own (state.range(0)) the copy is traced to that window, among as many
// other programs' windows as state.range(1).
void BM_TextCopyToHistoryItem_QtOwner(benchmark::State& state)
{
    const OtherWindows others(int(state.range(1)));
    QProcess owner;
    QStringList args{QStringLiteral("--text"), QStringLiteral("start")};
    if (state.range(0))
        args << QStringLiteral("--window") << QStringLiteral("QvEditor");
    owner.start(quorvane::test::helperPath(QStringLiteral("qvclipowner")), args);
    QByteArray out;
    while (!out.contains("ready") && owner.waitForReadyRead(10000))
        out += owner.readAllStandardOutput();
    if (!out.contains("ready")) {
        state.SkipWithError("qvclipowner did not start");
        return;
    }
    std::vector<double> samples;
    std::vector<double> requests;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("copied by a Qt program %1").arg(++n);
        const quint64 requestsBefore = g_front->requestsSent();
        QElapsedTimer timer;
        timer.start();
        owner.write("copy " + text.toUtf8() + "\n");
        owner.waitForBytesWritten(1000);
        const auto seconds = secondsUntilTop(text, timer);
        if (!seconds) {
            state.SkipWithError("the copy did not reach the history");
            break;
        }
        state.SetIterationTime(*seconds);
        samples.push_back(*seconds * 1000.0);
        requests.push_back(double(g_front->requestsSent() - requestsBefore));
    }
    reportMedian(state, samples, requests);
    // On its way out a Qt owner hands its clipboard to the manager, which
    // is us: the event loop must run meanwhile.
    QEventLoop loop;
    QObject::connect(&owner, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    owner.closeWriteChannel();
    loop.exec();
}
BENCHMARK(BM_TextCopyToHistoryItem_QtOwner)
    ->ArgNames({"window", "others"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// xclip is started and given the text first; it takes the clipboard once
// its input ends, which is when the clock starts. Its own start-up is left
// out, its reading to the end of its input and its taking the clipboard
// are not.
void BM_TextCopyToHistoryItem_Xclip(benchmark::State& state)
{
    std::vector<double> samples;
    std::vector<double> requests;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("copied text number %1").arg(++n);
        QProcess owner;
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        if (!owner.waitForStarted(5000)) {
            state.SkipWithError("xclip did not start");
            break;
        }
        owner.write(text.toUtf8());
        while (owner.bytesToWrite() > 0)
            owner.waitForBytesWritten(10000);

        const quint64 requestsBefore = g_front->requestsSent();
        QElapsedTimer timer;
        timer.start();
        owner.closeWriteChannel();
        const auto seconds = secondsUntilTop(text, timer);
        if (!seconds) {
            state.SkipWithError("the copy did not reach the history");
            break;
        }
        state.SetIterationTime(*seconds);
        samples.push_back(*seconds * 1000.0);
        requests.push_back(double(g_front->requestsSent() - requestsBefore));
        owner.kill();
        owner.waitForFinished(2000);
    }
    reportMedian(state, samples, requests);
}
BENCHMARK(BM_TextCopyToHistoryItem_Xclip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bench::X11BenchDisplay dir("CaptureLatency_bench", argv[0], /*withWindowManager=*/true);
    if (!dir.ready())
        return 0;
    {
        QApplication app(argc, argv);
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        X11Pasteboard pasteboard;
        X11FrontApplication front;
        if (!pasteboard.isAvailable()) {
            std::printf("CaptureLatency_bench skipped: the X11 clipboard is not available.\n");
            return 0;
        }
        UserDefaults defaults;
        StoreSettings settings;
        settings.saveHistoryToDisk = false;
        settings.save(defaults);
        ClipboardManager::Timings timings;
        timings.screenshotScanMs = 0;
        ClipboardManager store({&pasteboard, &front, &defaults, &Clock::system(), dir.path(), timings});
        g_store = &store;
        g_front = &front;
        benchmark::RunSpecifiedBenchmarks();
        g_store = nullptr;
        g_front = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

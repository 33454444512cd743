// What the store holds in memory after taking in 50 4K screenshots, against
// what it holds after a restart that loads the same history: the pictures
// should wait in their files, not in memory, either way (goal: within
// 1.3x). Each side runs in a process of its own, so that neither inherits
// the other's heap.
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/Screenshots.h"
#include "platform/HeapPolicy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace quorvane;

namespace {

constexpr int screenshotCount = 50;

// The history of a user who keeps more than the screenshots, saved as
// each copy comes in.
bench::QuietStore::Options storeIn(const QString& supportDir, const Clock* clock)
{
    bench::QuietStore::Options options;
    options.clock = clock;
    options.supportDir = supportDir;
    options.delayedSaves = true;
    options.presets = [](UserDefaults& defaults) { defaults.set(QStringLiteral("maxRemember"), 100); };
    return options;
}

// Lets queued work and the history's own thread finish.
void settle(ClipboardManager& store)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        store.waitForHistoryWrites();
    }
}

// Takes in the screenshots one copy at a time, a second apart as far as
// the store can tell, with the saves that come with them.
int captureScreenshots(const QString& supportDir)
{
    const QString shots = bench::screenshotFolder(screenshotCount);
    ManualClock clock;
    bench::QuietStore quiet(storeIn(supportDir, &clock));
    ClipboardManager& store = quiet.store;
    FakePasteboard& pasteboard = quiet.pasteboard;
    for (int i = 0; i < screenshotCount; ++i) {
        QFile file(QDir(shots).filePath(QStringLiteral("shot-%1.png").arg(i)));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        PasteboardContents copy;
        copy.types = {QStringLiteral("image/png")};
        copy.image = file.readAll();
        copy.imageType = QStringLiteral("image/png");
        pasteboard.simulateCopy(copy);
        store.checkClipboard();
        QCoreApplication::processEvents();
        clock.advance(1000);
    }
    // The clipboard of a real session would by now hold something else.
    PasteboardContents text;
    text.types = {QStringLiteral("text/plain")};
    text.text = QStringLiteral("done");
    pasteboard.simulateCopy(text);
    clock.advance(3000);
    store.checkClipboard();
    // Pictures are decoded on a worker: wait until every copy is in.
    QDeadlineTimer deadline(120000);
    while (store.items().size() < screenshotCount + 1 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    store.flushPendingSave();
    settle(store);
    std::printf("items %lld\nRSS_MiB %.1f\n", static_cast<long long>(store.items().size()), bench::residentMiB());
    return 0;
}

int reloadHistory(const QString& supportDir)
{
    bench::QuietStore quiet(storeIn(supportDir, nullptr));
    ClipboardManager& store = quiet.store;
    settle(store);
    std::printf("items %lld\nRSS_MiB %.1f\n", static_cast<long long>(store.items().size()), bench::residentMiB());
    return 0;
}

struct PhaseResult {
    double rss = 0;
    int items = 0;
};

PhaseResult runPhase(const QString& phase, const QString& supportDir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--phase"), phase, supportDir});
    process.waitForFinished(-1);
    PhaseResult result;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RSS_MiB "))
            result.rss = line.mid(8).toDouble();
        else if (line.startsWith("items "))
            result.items = line.mid(6).toInt();
    }
    return result;
}

void BM_MemoryAfterCaptureVersusReload(benchmark::State& state)
{
    PhaseResult captured;
    PhaseResult reloaded;
    for (auto _ : state) {
        QTemporaryDir support;
        captured = runPhase(QStringLiteral("capture"), support.path());
        reloaded = runPhase(QStringLiteral("reload"), support.path());
    }
    if (captured.items != screenshotCount + 1 || reloaded.items != captured.items)
        state.SkipWithError("the history did not hold every screenshot");
    state.counters["capture_MiB"] = captured.rss;
    state.counters["reload_MiB"] = reloaded.rss;
    state.counters["ratio"] = reloaded.rss > 0 ? captured.rss / reloaded.rss : 0;
}
BENCHMARK(BM_MemoryAfterCaptureVersusReload)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // As the program itself does, so that both sides measure its heap.
    keepLargeBuffersOutOfTheHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--phase"))
        return args[2] == QLatin1String("capture") ? captureScreenshots(args[3]) : reloadHistory(args[3]);
    return bench::runBenchmarks(argc, argv);
}

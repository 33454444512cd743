// How long the main thread stands still while the history is saved, with a
// 200 MB text in it: each save rewrites more than 200 MB, which must happen
// off the main thread. A timer ticking every 5 ms on the main thread
// records the longest gap between its ticks while saves follow each other.
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

void BM_MainThreadStallWhileSavingA200MBText(benchmark::State& state)
{
    ManualClock clock;
    bench::QuietStore::Options options;
    options.clock = &clock;
    options.delayedSaves = true;
    bench::QuietStore quiet(options);
    ClipboardManager& store = quiet.store;

    ClipboardItem large = ClipboardItem::makeText(QStringLiteral("0123456789").repeated(20 * 1000 * 1000));
    store.setItems({large});
    // What one save costs, all of which the main thread used to wait for.
    QElapsedTimer oneSave;
    oneSave.start();
    store.flushPendingSave();
    state.counters["one_save_ms"] = double(oneSave.elapsed());

    qint64 longestGapMs = 0;
    int saves = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        // A new copy every 100 ms, each one 2 s later than the last as far
        // as the store can tell: every copy makes a save due at once.
        QTimer copier;
        copier.setInterval(100);
        int copies = 0;
        QObject::connect(&copier, &QTimer::timeout, [&] {
            clock.advance(2100);
            QList<ClipboardItem> list = store.items();
            list.prepend(ClipboardItem::makeText(QStringLiteral("copy %1").arg(++copies)));
            store.setItems(list);
        });
        QEventLoop loop;
        QTimer::singleShot(8000, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        copier.start();
        loop.exec();
        saves += copies;
        store.flushPendingSave();
    }
    state.counters["longest_stall_ms"] = double(longestGapMs);
    state.counters["copies"] = saves;
}
BENCHMARK(BM_MainThreadStallWhileSavingA200MBText)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreen(argc, argv); }

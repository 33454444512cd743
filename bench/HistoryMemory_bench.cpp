// What a history of texts costs to hold: 50,000 texts (the argument: how
// many) are saved, then loaded back as at start-up, and the process's
// resident memory is read before the load, after it, and after the freed
// memory is handed back to the system. The counters are kilobytes per item;
// "in use" is what the allocator has handed out and not had back, so that
// its distance to the resident figure is the heap's fragmentation. The
// store then indexes the texts it holds (to find an earlier copy of a text
// at once): "with_index" counts that index too. "load_ms" is how long the
// load took, for weighing a saving against it.
#include "support/Screenshots.h"
#include "platform/HeapPolicy.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace quorvane;
using quorvane::bench::residentMiB;

namespace {

// Texts of a few dozen to a few hundred characters, as copies mostly are,
// each with its source application and window.
ClipboardItem textItem(int i)
{
    ClipboardItem item = ClipboardItem::makeText(
        QStringLiteral("Copied text %1: the quick brown fox jumps over the lazy dog. ").arg(i).repeated(1 + i % 4));
    item.sourceApp = QStringLiteral("Editor");
    item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
    return item;
}

void BM_HoldLoadedTexts(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
    {
        QList<ClipboardItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items.append(textItem(i));
        HistoryFile(dir).save(items);
    }
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMiB();
        const struct mallinfo2 inUseBefore = mallinfo2();
        QElapsedTimer loading;
        loading.start();
        QList<ClipboardItem> held = HistoryFile(dir).load().items;
        const double loadMs = double(loading.nsecsElapsed()) / 1e6;
        const double loaded = residentMiB();
        malloc_trim(0);
        const double trimmed = residentMiB();
        const struct mallinfo2 inUse = mallinfo2();
        HistoryIndex index;
        index.rebuild(held);
        malloc_trim(0);
        const double indexed = residentMiB();
        const struct mallinfo2 withIndex = mallinfo2();
        if (held.size() != count || index.size() != count)
            state.SkipWithError("history did not load whole");
        const double perItem = 1024.0 / count;
        state.counters["KB_per_item_loaded"] = (loaded - before) * perItem;
        state.counters["KB_per_item_trimmed"] = (trimmed - before) * perItem;
        state.counters["KB_per_item_with_index"] = (indexed - before) * perItem;
        state.counters["KB_per_item_in_use"] =
            (double(inUse.uordblks + inUse.hblkhd) - double(inUseBefore.uordblks + inUseBefore.hblkhd)) / 1024.0 / count;
        state.counters["KB_per_item_index_in_use"] =
            (double(withIndex.uordblks + withIndex.hblkhd) - double(inUse.uordblks + inUse.hblkhd)) / 1024.0 / count;
        state.counters["load_ms"] = loadMs;
        state.counters["item_struct_bytes"] = double(sizeof(ClipboardItem));
        benchmark::DoNotOptimize(held);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_HoldLoadedTexts)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program itself starts.
    keepLargeBuffersOutOfTheHeap();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

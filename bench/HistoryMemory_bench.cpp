// What a history of texts costs to hold: 50,000 texts (the argument: how
// many) are saved, then loaded back as at start-up, and the process's
// resident memory is read before the load, after it, and after the freed
// memory is handed back to the system. The counters are kilobytes per item;
// "in use" is what the allocator has handed out and not had back, so that
// its distance to the resident figure is the heap's fragmentation. The
// store then indexes the texts it holds (to find an earlier copy of a text
// at once): "with_index" counts that index too. "load_ms" is how long the
// load took, and "index_ms" how long indexing it, for weighing a saving
// against them. "items_with_rare_fields"
// counts the items that hold the block of rarely set fields (none should).
//
// Then the whole programs: ours and CopyQ are started side by side on an X
// server of their own (openbox, a tray host, a session bus) with no texts,
// and with 10,000 and 50,000 of the same texts, each left to settle; the
// growth of resident memory over the empty start, per text, is what a text
// held costs in the running program. CopyQ keeps at most 10,000 items.
//
// --ours-only runs our program alone.
//
//   HistoryMemory_bench [--no-programs] [--ours-only] [benchmark flags]
#include "support/PeerDesk.h"
#include "support/ProgramBench.h"
#include "support/Screenshots.h"
#include "platform/UserDefaults.h"
#include "platform/HeapPolicy.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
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
        QElapsedTimer indexing;
        indexing.start();
        index.rebuild(held);
        const double indexMs = double(indexing.nsecsElapsed()) / 1e6;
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
        state.counters["index_ms"] = indexMs;
        state.counters["item_struct_bytes"] = double(sizeof(ClipboardItem));
        // Plain texts set none of the rare fields: a load that gave them
        // the block anyway would pay for it on every item.
        state.counters["items_with_rare_fields"] =
            double(std::count_if(held.cbegin(), held.cend(), [](const ClipboardItem& item) { return item.hasRareFields(); }));
        benchmark::DoNotOptimize(held);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_HoldLoadedTexts)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory of `program` settled with `count` texts, in KiB; 0 when
// it could not run.
qint64 settledResident(const bench::PeerDesk& desk, const QString& program, bool ours, const QString& home, int count)
{
    const QProcessEnvironment environment = desk.environment(home, ours);
    if (ours)
        bench::saveOurTexts(environment.value(QStringLiteral("XDG_DATA_HOME")), count);
    else if (count > 0 && !bench::fillCopyQ(environment, count))
        return 0;
    bench::DeskProgram running(program, environment);
    const bench::ProcessSample settled = running.settle();
    return running.running() ? settled.residentKiB : 0;
}

void compareWholePrograms(const bench::PrivateHome& home, bool oursOnly)
{
    const QString binary = bench::benchedProgram("HistoryMemory_bench (whole programs)");
    if (binary.isEmpty())
        return;
    UserDefaults::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    UserDefaults::standard().set(QStringLiteral("hasSetInitialLoginItem"), true);
    UserDefaults::standard().set(QStringLiteral("maxRemember"), qint64(100000));
    const bench::PeerDesk desk("HistoryMemory_bench (whole programs)");
    if (!desk.ok)
        return;
    const bool withCopyQ = !oursOnly && bench::hasCopyQ();
    int run = 0;
    auto next = [&] { return home.path() + QStringLiteral("/run-%1").arg(++run); };
    const qint64 oursEmpty = settledResident(desk, binary, true, next(), 0);
    const qint64 theirsEmpty = withCopyQ ? settledResident(desk, QStringLiteral("copyq"), false, next(), 0) : 0;
    std::printf("\nwhole programs, resident memory settled (KB per text: growth over an empty start):\n");
    std::printf("  %-9s %7s %12s %12s\n", "", "texts", "resident MB", "KB per text");
    for (const int count : {10000, 50000}) {
        const qint64 ours = settledResident(desk, binary, true, next(), count);
        const double oursPerText = double(ours - oursEmpty) / count;
        std::printf("  %-9s %7d %12.1f %12.3f\n", "Quorvane", count, double(ours) / 1024.0, oursPerText);
        if (!withCopyQ)
            continue;
        if (count > bench::copyqMaxItems) {
            std::printf("  %-9s %7d  keeps at most %d items\n", "CopyQ", count, bench::copyqMaxItems);
            continue;
        }
        const qint64 theirs = settledResident(desk, QStringLiteral("copyq"), false, next(), count);
        if (theirs == 0 || theirsEmpty == 0) {
            std::printf("  %-9s %7d  could not be measured\n", "CopyQ", count);
            continue;
        }
        const double theirsPerText = double(theirs - theirsEmpty) / count;
        std::printf("  %-9s %7d %12.1f %12.3f   (Quorvane / CopyQ: %.2f)\n", "CopyQ", count, double(theirs) / 1024.0,
                    theirsPerText, theirsPerText > 0 ? oursPerText / theirsPerText : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // As the program itself starts.
    keepLargeBuffersOutOfTheHeap();
    letEmptiedThreadHeapsShrink();
    bool programs = true;
    bool oursOnly = false;
    for (int i = 1; i < argc;) {
        const QByteArray arg(argv[i]);
        if (arg == "--no-programs")
            programs = false;
        else if (arg == "--ours-only")
            oursOnly = true;
        else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    // The programs' runs keep their files here, never in the user's.
    const bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (programs)
        compareWholePrograms(home, oursOnly);
    return 0;
}

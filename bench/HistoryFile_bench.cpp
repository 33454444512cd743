// Load and save of a realistic history: 200 items, 50 of them 4K
// screenshots. The memory counter shows what holding the loaded list
// costs: pictures stay encoded on disk, only thumbnails are decoded.
// A load takes the pictures on trust (their thumbnails are stored beside
// them), so it should cost little more than a history of texts alone.
#include "support/OffscreenBenchMain.h"
#include "support/Screenshots.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;
using quorvane::bench::residentMiB;
using quorvane::bench::screenshotFolder;

namespace {

constexpr int itemCount = 200;
constexpr int imageCount = 50;

ClipboardItem textItem(int i)
{
    ClipboardItem text = ClipboardItem::makeText(QStringLiteral("Line of copied text number %1 ").arg(i).repeated(1 + i % 40));
    text.sourceApp = QStringLiteral("Editor");
    text.setHtmlData(text.content.toString().toUtf8());
    return text;
}

QList<ClipboardItem> makeHistory(bool withImages = true)
{
    const QString shots = screenshotFolder(imageCount);
    QList<ClipboardItem> items;
    for (int i = 0; i < itemCount; ++i) {
        if (withImages && i % 4 == 1 && i / 4 < imageCount) {
            items.append(ClipboardItem::makeImage(
                ImageHandle::fromFile(QDir(shots).filePath(QStringLiteral("shot-%1.png").arg(i / 4)))));
        } else {
            items.append(textItem(i));
        }
    }
    return items;
}

// One saved history shared by the benchmarks, and one of texts alone.
struct SavedHistory {
    QTemporaryDir root;
    QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    QList<ClipboardItem> items;

    explicit SavedHistory(bool withImages) : items(makeHistory(withImages))
    {
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
        HistoryFile(dir).save(items);
    }
    static SavedHistory& shared()
    {
        static SavedHistory history(true);
        return history;
    }
    static SavedHistory& textsOnly()
    {
        static SavedHistory history(false);
        return history;
    }
};

void BM_LoadHistory(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::shared();
    for (auto _ : state) {
        HistoryFile::LoadResult loaded = HistoryFile(saved.dir).load();
        if (loaded.items.size() != itemCount)
            state.SkipWithError("history did not load whole");
        benchmark::DoNotOptimize(loaded.items);
    }
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The yardstick for the load above: 200 texts, no pictures.
void BM_LoadTextHistory(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::textsOnly();
    for (auto _ : state) {
        HistoryFile::LoadResult loaded = HistoryFile(saved.dir).load();
        if (loaded.items.size() != itemCount)
            state.SkipWithError("history did not load whole");
        benchmark::DoNotOptimize(loaded.items);
    }
}
BENCHMARK(BM_LoadTextHistory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What a start-up leaves for later, off the main thread: the look at each
// picture's header and end.
void BM_CheckLoadedImages(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::shared();
    HistoryFile history(saved.dir);
    const QList<ClipboardItem> items = history.load().items;
    for (auto _ : state)
        benchmark::DoNotOptimize(history.checkImages(items));
}
BENCHMARK(BM_CheckLoadedImages)->Unit(benchmark::kMillisecond);

// The steady state: a new text copy, every picture already on disk.
void BM_SaveAfterTextCopy(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::shared();
    QList<ClipboardItem> items = HistoryFile(saved.dir).load().items;
    HistoryFile history(saved.dir);
    for (auto _ : state) {
        // The newest entry is text; replacing it keeps every picture listed.
        items[0] = ClipboardItem::makeText(QStringLiteral("fresh copy"));
        history.save(items);
    }
}
BENCHMARK(BM_SaveAfterTextCopy)->Unit(benchmark::kMillisecond);

// The first save of a history whose 50 pictures are all new.
void BM_SaveAllImagesNew(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::shared();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        const QList<ClipboardItem> items = makeHistory();
        state.ResumeTiming();
        HistoryFile(target.filePath(QStringLiteral("ClipboardHistory"))).save(items);
    }
    benchmark::DoNotOptimize(saved);
}
BENCHMARK(BM_SaveAllImagesNew)->Unit(benchmark::kMillisecond)->Iterations(3);

// What holding the loaded list costs. Eight lists are held at once so
// that their cost stands out from the allocator's noise; held_MiB is the
// cost of one. Decoded, the 50 pictures alone would take 1.6 GiB.
void BM_ResidentMemoryOfLoadedList(benchmark::State& state)
{
    SavedHistory& saved = SavedHistory::shared();
    constexpr int lists = 8;
    QList<QList<ClipboardItem>> held;
    double before = 0;
    for (auto _ : state) {
        held.clear();
        before = residentMiB();
        for (int i = 0; i < lists; ++i)
            held.append(HistoryFile(saved.dir).load().items);
    }
    const double after = residentMiB();
    state.counters["VmRSS_MiB"] = after;
    state.counters["held_MiB"] = (after - before) / lists;
    state.counters["images"] =
        std::count_if(held[0].cbegin(), held[0].cend(), [](const auto& i) { return i.isImage; });
}
BENCHMARK(BM_ResidentMemoryOfLoadedList)->Unit(benchmark::kMillisecond)->Iterations(1);

// A start with a 250 MB text in the history, beside a few short ones, and
// what it holds in memory at its peak beyond the list it keeps. Argument
// 0: the record holds the text, as histories written before long texts
// had files of their own do; 1: the text's own file.
void BM_LoadHistoryWithA250MBText(benchmark::State& state)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
    const QString text = QStringLiteral("0123456789").repeated(25 * 1000 * 1000);
    QList<ClipboardItem> items{ClipboardItem::makeText(text)};
    for (int i = 0; i < 20; ++i)
        items.append(textItem(i));
    {
        HistoryFile history(dir);
        history.save(items);
        history.waitForTexts();
        history.save(items);
    }
    if (state.range(0) == 0) {
        // The same history with the text in its record.
        QFile file(dir + QStringLiteral("/history.json"));
        file.open(QIODevice::ReadOnly);
        QByteArray json = file.readAll();
        file.close();
        const qsizetype named = json.indexOf("\"contentFileName\"");
        const qsizetype end = json.indexOf(',', named);
        json.remove(named, end - named + 1);
        json.replace("\"content\":\"\"", "\"content\":\"" + text.toLatin1() + '"');
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(json);
        file.close();
        QDir(dir + QStringLiteral("/texts")).removeRecursively();
    }
    items.clear();
    double loadMs = 0;
    double peakMiB = 0;
    for (auto _ : state) {
        const double before = residentMiB();
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        refs.close();
        QElapsedTimer loading;
        loading.start();
        HistoryFile::LoadResult loaded = HistoryFile(dir).load();
        loadMs = double(loading.nsecsElapsed()) / 1e6;
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakMiB = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0 - before;
        if (loaded.items.size() != 21 || !(loaded.items.first().content == text))
            state.SkipWithError("the history did not load whole");
    }
    state.counters["load_ms"] = loadMs;
    state.counters["peak_extra_MiB"] = peakMiB;
}
BENCHMARK(BM_LoadHistoryWithA250MBText)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return quorvane::bench::runBenchmarks(argc, argv);
}

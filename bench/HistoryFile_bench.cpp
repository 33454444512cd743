// Load and save of a realistic history: 200 items, 50 of them 4K
// screenshots. The memory counter shows what holding the loaded list
// costs: pictures stay encoded on disk, only thumbnails are decoded.
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int itemCount = 200;
constexpr int imageCount = 50;

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A screenshot-like picture: gradients, blocks and noise, so that PNG has
// real work to do and the files have a realistic size.
QImage screenshot(int seed)
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor::fromHsv(seed * 7 % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv(seed * 13 % 360, 200, 90));
    p.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        const QRect r(random.bounded(3840), random.bounded(2160), random.bounded(20, 600), random.bounded(10, 300));
        p.fillRect(r, QColor::fromRgb(random.generate()));
    }
    p.end();
    for (int y = 0; y < image.height(); y += 3) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            line[x] ^= random.generate() & 0x0f0f0f;
    }
    return image;
}

// The pictures take a while to encode, so they are kept between runs.
QString screenshotFolder()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("quorvane-bench-4k"));
    QDir().mkpath(dir);
    for (int i = 0; i < imageCount; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("shot-%1.png").arg(i));
        if (!QFile::exists(path))
            screenshot(i).save(path, "PNG");
    }
    return dir;
}

QList<ClipboardItem> makeHistory()
{
    const QString shots = screenshotFolder();
    QList<ClipboardItem> items;
    for (int i = 0; i < itemCount; ++i) {
        if (i % 4 == 1 && i / 4 < imageCount) {
            items.append(ClipboardItem::makeImage(
                ImageHandle::fromFile(QDir(shots).filePath(QStringLiteral("shot-%1.png").arg(i / 4)))));
        } else {
            ClipboardItem text = ClipboardItem::makeText(
                QStringLiteral("Line of copied text number %1 ").arg(i).repeated(1 + i % 40));
            text.sourceApp = QStringLiteral("Editor");
            text.htmlData = text.content.toUtf8();
            items.append(text);
        }
    }
    return items;
}

// One saved history shared by the benchmarks.
struct SavedHistory {
    QTemporaryDir root;
    QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    QList<ClipboardItem> items = makeHistory();

    SavedHistory()
    {
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
        HistoryFile(dir).save(items);
    }
    static SavedHistory& shared()
    {
        static SavedHistory history;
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
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

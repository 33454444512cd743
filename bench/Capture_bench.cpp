// What a copy costs the store, from the clipboard change to the history
// item: a poll tick that finds nothing new, a 1 MB text, a short text into a
// long history and a 4K screenshot.
// The clipboard is the in-memory one, so only our own work is measured (the
// X11 transfer is measured by the clipboard benchmark).
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/Screenshots.h"
#include "store/StoreSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace quorvane;

namespace {

bench::QuietStore::Options keeping(int maxRemember)
{
    bench::QuietStore::Options options;
    options.presets = [maxRemember](UserDefaults& defaults) {
        StoreSettings s;
        s.saveHistoryToDisk = false; // the file is measured on its own
        s.maxRemember = maxRemember;
        s.save(defaults);
    };
    return options;
}

struct Fixture : bench::QuietStore {
    explicit Fixture(int maxRemember = 50) : QuietStore(keeping(maxRemember)) {}

    void captureOnce(const PasteboardContents& c)
    {
        pasteboard.simulateCopy(c);
        store.checkClipboard();
        // The insert lands one turn later, a picture's once it is decoded
        // on a worker: the wall time counts, not only this thread's.
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        while (store.hasCapturesInProgress());
    }
};

QByteArray screenshotPng()
{
    QImage img(3840, 2160, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(30, 30, 40));
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 400; ++i)
        p.fillRect(rng->bounded(3800), rng->bounded(2100), rng->bounded(600), rng->bounded(300),
                   QColor::fromRgb(rng->generate()));
    p.end();
    return bench::png(img);
}

void BM_PollWithoutChange(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        f.store.checkClipboard();
}
BENCHMARK(BM_PollWithoutChange);

void BM_CaptureLargeText(benchmark::State& state)
{
    Fixture f;
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += QStringLiteral("The quick brown fox jumps over the lazy dog %1.\n").arg(text.size());
    int n = 0;
    for (auto _ : state) {
        PasteboardContents c;
        c.types = {QStringLiteral("text/plain")};
        c.text = text + QString::number(++n); // a new text each time, never a repeat
        f.captureOnce(c);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_CaptureLargeText)->Unit(benchmark::kMillisecond);

// A short text copied into a long history: finding an earlier copy of the
// same text must not cost a walk through every item.
void BM_CaptureTextWithLongHistory(benchmark::State& state)
{
    const int size = int(state.range(0));
    Fixture f(size);
    QList<ClipboardItem> history;
    for (int i = 0; i < size; ++i)
        history.append(ClipboardItem::makeText(
            QStringLiteral("Earlier copy %1: meeting notes, an address, a bit of code { return %1; }").arg(i)));
    f.store.setItems(history);
    int n = 0;
    for (auto _ : state) {
        PasteboardContents c;
        c.types = {QStringLiteral("text/plain")};
        c.text = QStringLiteral("new copy %1").arg(++n);
        f.captureOnce(c);
    }
}
BENCHMARK(BM_CaptureTextWithLongHistory)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_Capture4kImage(benchmark::State& state)
{
    Fixture f;
    const QByteArray a = screenshotPng();
    // Two different pictures of one size, so that each capture is new.
    QImage other(3840, 2160, QImage::Format_RGB32);
    other.fill(Qt::white);
    const QByteArray b = bench::png(other);
    bool flip = false;
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state) {
        PasteboardContents c;
        c.types = {QStringLiteral("image/png")};
        c.image = (flip = !flip) ? a : b;
        c.imageType = QStringLiteral("image/png");
        f.captureOnce(c);
    }
    // The decoding runs on a worker: the CPU time of every thread.
    state.counters["process_cpu_ms"] = benchmark::Counter(
        double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC / double(state.iterations()));
}
BENCHMARK(BM_Capture4kImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

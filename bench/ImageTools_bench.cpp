// Text recognition and barcode reading of a full-screen screenshot of text,
// and how long the GUI thread is held when "Extract Text" starts (the
// reading itself runs on a worker thread).
#include "picker/actions/ActionResults.h"
#include "picker/actions/OCRHelper.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "platform/zxing/ZxingBarcodeReader.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvane;

namespace {

// A 1920 x 1080 window full of lines of text, as a screenshot of an editor.
const QImage& screenshot()
{
    static const QImage image = [] {
        QImage out(1920, 1080, QImage::Format_RGB32);
        out.fill(QColor(250, 250, 250));
        QPainter painter(&out);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        for (int line = 0; line < 36; ++line)
            painter.drawText(40, 40 + line * 28,
                             QStringLiteral("%1. The quick brown fox jumps over the lazy dog 12345 while the "
                                            "clipboard keeps every copy in its history.")
                                 .arg(line + 1));
        return out;
    }();
    return image;
}

void BM_RecognizeScreenshot(benchmark::State& state)
{
    TesseractTextRecognizer engine;
    const QImage prepared = OCRHelper::prepareForReading(screenshot());
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const RecognizedText text = engine.recognize(prepared, cancel);
        benchmark::DoNotOptimize(text.lines.size());
        state.counters["lines"] = double(text.lines.size());
    }
}
BENCHMARK(BM_RecognizeScreenshot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeBarcodesScreenshot(benchmark::State& state)
{
    ZxingBarcodeReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.decode(screenshot()).size());
}
BENCHMARK(BM_DecodeBarcodesScreenshot)->Unit(benchmark::kMillisecond)->Iterations(5);

// The time the GUI thread spends in the "Extract Text" action before it
// returns to its event loop; the recognition is waited for outside the
// timing.
void BM_ExtractTextActionOnGuiThread(benchmark::State& state)
{
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    bench::QuietStore::Options options;
    options.clock = &clock;
    options.delayedSaves = true;
    bench::QuietStore quiet(options);
    ActionResults results(quiet.store);
    TesseractTextRecognizer engine;
    OCRHelper ocr(engine, results);
    const ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(screenshot()));
    for (auto _ : state) {
        ocr.runExtractTextAction(item);
        state.PauseTiming();
        while (ocr.isInFlight(item.id))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtractTextActionOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(2);

// A machine busy with other work: one spinning thread per core this
// process may run on, for as long as the object lives.
class BusyMachine {
public:
    BusyMachine()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i)
            m_threads.emplace_back([this] {
                volatile quint64 n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// "Extract Text" as the action reads a screenshot, while every core is
// busy; beside it the `tesseract` command on the same picture, also while
// every core is busy.
void BM_RecognizeScreenshotOnBusyMachine_Quorvane(benchmark::State& state)
{
    TesseractTextRecognizer engine;
    const QImage prepared = OCRHelper::prepareForReading(screenshot());
    std::atomic<bool> cancel{false};
    BusyMachine busy;
    for (auto _ : state) {
        const RecognizedText text = engine.recognize(prepared, cancel);
        state.counters["lines"] = double(text.lines.size());
    }
}
BENCHMARK(BM_RecognizeScreenshotOnBusyMachine_Quorvane)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RecognizeScreenshotOnBusyMachine_TesseractCommand(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        state.SkipWithError("the tesseract command is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("screenshot.png"));
    OCRHelper::prepareForReading(screenshot()).save(picture);
    BusyMachine busy;
    for (auto _ : state) {
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"), {picture, QStringLiteral("stdout"), QStringLiteral("--dpi"),
                                                      QStringLiteral("300"), QStringLiteral("--psm"), QStringLiteral("3"),
                                                      QStringLiteral("-l"), QStringLiteral("eng")});
        if (!tesseract.waitForFinished(10 * 60 * 1000) || tesseract.exitCode() != 0) {
            state.SkipWithError("tesseract failed");
            return;
        }
        state.counters["lines"] = double(tesseract.readAllStandardOutput().count('\n'));
    }
}
BENCHMARK(BM_RecognizeScreenshotOnBusyMachine_TesseractCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

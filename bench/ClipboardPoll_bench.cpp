// What the clipboard costs the user: the poll that runs four times a second
// while nothing changes, and the time from another program's copy to the
// contents being ready for capture. Runs against an Xvfb of its own.
#include "platform/x11/X11Pasteboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "support/Screenshots.h"
#include "support/X11BenchDisplay.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using quorvane::X11Pasteboard;

namespace {

// Benchmarks are registered before main runs, so they reach the board through this pointer. It is
// set only while RunSpecifiedBenchmarks runs and null otherwise.
X11Pasteboard* g_board = nullptr;


// Numbered lines, so no two are alike. The size counts UTF-8 bytes, not characters: for 1 << 20
// the line numbered 25,845 ends exactly on the limit, so the truncation takes nothing off.
QByteArray textOfSize(qsizetype bytes)
{
    QByteArray text;
    // The loop passes the limit by less than one line, so the spare 100 bytes avoid a reallocation
    // at the end.
    text.reserve(bytes + 100);
    for (int i = 0; text.size() < bytes; ++i)
        text += "Zeile " + QByteArray::number(i) + " mit Umlauten \xc3\xa4\xc3\xb6\xc3\xbc und Text\n";
    text.truncate(bytes);
    return text;
}

// A 4K screenshot-like picture: flat areas, gradients and a photo-like
// noisy region, so that it compresses as real screenshots do.
QByteArray screenshotPng()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(220, 200, 160));
    painter.fillRect(image.rect(), gradient);
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 400; ++i)
        painter.fillRect(rng->bounded(3800), rng->bounded(2100), 40 + rng->bounded(400), 20 + rng->bounded(200),
                         QColor::fromRgb(rng->generate()));
    // The painter has to let go of the image before its pixels are written directly below.
    painter.end();
    for (int y = 1200; y < 2000; ++y) {
        // RGB32 holds each pixel as 0xffRRGGBB, hence the forced top byte. The 1200 x 800 noisy
        // pixels barely compress and make up at least 2.8 MB of the PNG.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 200; x < 1400; ++x)
            line[x] = rng->generate() | 0xff000000u;
    }
    return quorvane::bench::png(image);
}

void BM_PollWhenNothingChanged(benchmark::State& state)
{
    qint64 lastChangeCount = g_board->changeCount();
    for (auto _ : state) {
        const qint64 count = g_board->changeCount();
        const bool changed = count != lastChangeCount;
        benchmark::DoNotOptimize(changed);
        lastChangeCount = count;
    }
}
BENCHMARK(BM_PollWhenNothingChanged);

// From the moment xclip, already started and holding the data, takes the
// clipboard (its input ends) to changed(): XFixes notification, TARGETS,
// and the incremental transfer of the data. xclip's own start-up is left
// out.
void captureLatency(benchmark::State& state, const QByteArray& data, const QString& target)
{
    for (auto _ : state) {
        QProcess owner;
        // With -quiet xclip stays in the foreground, so this process itself owns the clipboard and
        // killing it ends the ownership.
        QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (!target.isEmpty())
            args << QStringLiteral("-t") << target;
        owner.start(QStringLiteral("xclip"), args);
        if (!owner.waitForStarted(5000)) {
            state.SkipWithError("xclip did not start");
            break;
        }
        owner.write(data);
        owner.waitForBytesWritten(10000);
        // One wait may write only part of the data. All of it must be in the pipe before the clock
        // starts, or the pipe would be timed too.
        while (owner.bytesToWrite() > 0)
            owner.waitForBytesWritten(10000);

        const qint64 before = g_board->changeCount();
        QEventLoop loop;
        QObject::connect(g_board, &X11Pasteboard::changed, &loop, &QEventLoop::quit);
        // Ends the wait if no change arrives; the count is then still the old one and the run is
        // reported as an error below.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        owner.closeWriteChannel();
        // A quit() sent before exec() is lost, so a change already counted must skip the loop or
        // it would sit out the 15 seconds.
        if (g_board->changeCount() == before)
            loop.exec();
        // The clock is read before the contents are fetched and compared, which keeps the check
        // out of the result.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const auto contents = g_board->contents();
        const bool complete = target.isEmpty() ? contents.text && contents.text->toUtf8() == data
                                               : contents.image && *contents.image == data;
        if (g_board->changeCount() == before || !complete) {
            state.SkipWithError("the copy was not captured whole");
            break;
        }
        // The benchmarks use manual time, so only this span counts, not starting, filling or
        // killing xclip.
        state.SetIterationTime(seconds);
        owner.kill();
        owner.waitForFinished(2000);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_CaptureLatency_Text1MB(benchmark::State& state)
{
    static const QByteArray text = textOfSize(1 << 20);
    captureLatency(state, text, {});
}
BENCHMARK(BM_CaptureLatency_Text1MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CaptureLatency_Png4K(benchmark::State& state)
{
    static const QByteArray png = screenshotPng();
    // The picture is random, so its size differs between runs and is reported beside the time.
    state.counters["png_bytes"] = double(png.size());
    captureLatency(state, png, QStringLiteral("image/png"));
}
BENCHMARK(BM_CaptureLatency_Png4K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Comes before QApplication, which connects to the display when constructed, and outlives it
    // thanks to the inner block below.
    const quorvane::bench::X11BenchDisplay runtime("ClipboardPoll_bench", argv[0], /*withWindowManager=*/false);
    if (!runtime.ready())
        return 0;
    int rc = 0;
    {
        QApplication app(argc, argv);
        X11Pasteboard board;
        if (!board.isAvailable()) {
            std::printf("ClipboardPoll_bench skipped: the X11 clipboard is not available.\n");
            return 0;
        }
        g_board = &board;
        benchmark::RunSpecifiedBenchmarks();
        g_board = nullptr;
    }
    benchmark::Shutdown();
    return rc;
}

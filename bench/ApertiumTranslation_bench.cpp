// Translating English text into Spanish through the real Apertium pair, as
// a history item's translation runs, beside one run of the `apertium`
// command on the same text (what a user would do otherwise). Skipped where
// the pair is not installed.
#include "support/OffscreenBenchMain.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "platform/process/QtProcessRunner.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QString englishText(qsizetype length = 5000)
{
    const QString paragraph = QStringLiteral(
        "The house at the end of the street is red, and the garden behind it is full of old trees. Every morning "
        "the neighbours walk their dogs past the gate and talk about the weather, the news and their children.");
    QString text;
    while (text.size() + paragraph.size() + 2 <= length)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + paragraph;
    return text;
}

// Our whole path: the engine for the pair (listed once, before the
// measurement), the pieces, the process, the joining. A fresh driver for
// each run, as the pause between two translations is not what is measured.
void translateThroughDriver(benchmark::State& state, qsizetype length)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty()) {
        state.SkipWithError("apertium is not installed");
        return;
    }
    QTemporaryDir logs;
    DiagnosticLogger::shared().setLogDirectory(logs.path());
    QtProcessRunner runner;
    TranslationEngines engines(&runner, nullptr, [] { return QString(); });
    bool listed = false;
    engines.refresh([&] { listed = true; });
    while (!listed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    TranslationAnchor::Timings timings;
    timings.overallMs = 10 * 60 * 1000; // measured, not limited
    const QString text = englishText(length);
    state.counters["paragraphs"] = double(TranslationAnchor::splitParagraphs(text).size());
    state.counters["chars"] = double(text.size());
    for (auto _ : state) {
        TranslationAnchor anchor(&engines, timings);
        bool done = false;
        bool ok = false;
        anchor.translate(text, QStringLiteral("en"), QStringLiteral("es"), nullptr, [&](const TranslationOutcome& o) {
            ok = o.ok;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!ok) {
            state.SkipWithError("the translation failed (is apertium-eng-spa installed?)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

// The peer: `apertium -u eng-spa` once, the text on its standard input.
void translateWithTheCommand(benchmark::State& state, qsizetype length)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty()) {
        state.SkipWithError("apertium is not installed");
        return;
    }
    const QByteArray text = englishText(length).toUtf8();
    for (auto _ : state) {
        QProcess apertium;
        apertium.start(QStringLiteral("apertium"), {QStringLiteral("-u"), QStringLiteral("eng-spa")});
        apertium.write(text);
        apertium.closeWriteChannel();
        if (!apertium.waitForFinished(60000) || apertium.exitCode() != 0) {
            state.SkipWithError("apertium failed");
            return;
        }
        benchmark::DoNotOptimize(apertium.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Translate2000_Quorvane(benchmark::State& state) { translateThroughDriver(state, 2000); }
void BM_Translate2000_ApertiumCommand(benchmark::State& state) { translateWithTheCommand(state, 2000); }
void BM_Translate5000_Quorvane(benchmark::State& state) { translateThroughDriver(state, 5000); }
void BM_Translate5000_ApertiumCommand(benchmark::State& state) { translateWithTheCommand(state, 5000); }
BENCHMARK(BM_Translate2000_Quorvane)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Translate2000_ApertiumCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Translate5000_Quorvane)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Translate5000_ApertiumCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

// Translating a 5,000-character English text into Spanish through the
// real Apertium pair, paragraph by paragraph, one process each, as a
// history item's translation runs. Skipped where the pair is not installed.
#include "support/OffscreenBenchMain.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "platform/process/QtProcessRunner.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QString englishText()
{
    const QString paragraph = QStringLiteral(
        "The house at the end of the street is red, and the garden behind it is full of old trees. Every morning "
        "the neighbours walk their dogs past the gate and talk about the weather, the news and their children.");
    QString text;
    while (text.size() + paragraph.size() + 2 <= 5000)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + paragraph;
    return text;
}

void BM_TranslateFiveThousandCharacters(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty()) {
        state.SkipWithError("apertium is not installed");
        return;
    }
    QTemporaryDir logs;
    DiagnosticLogger::shared().setLogDirectory(logs.path());
    QtProcessRunner runner;
    TranslationEngines engines(&runner, nullptr, [] { return QString(); });
    TranslationAnchor::Timings timings;
    timings.overallMs = 10 * 60 * 1000; // measured, not limited
    TranslationAnchor anchor(&engines, timings);
    const QString text = englishText();
    state.counters["paragraphs"] = double(TranslationAnchor::splitParagraphs(text).size());
    for (auto _ : state) {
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
BENCHMARK(BM_TranslateFiveThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

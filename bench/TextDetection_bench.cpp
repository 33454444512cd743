// The code and Markdown verdicts run on every copied text, on the main
// thread, before the item reaches the history: a snippet and a 1 MB text.
#include "support/OffscreenBenchMain.h"
#include "store/CodeDetector.h"
#include "store/MarkdownDetector.h"
#include "store/SyntaxHighlighter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Each line ends with the offset at which it starts, so no two are alike: the first ends in 0, the
// second in 47, the first line's length.
QString largeText()
{
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += QStringLiteral("The quick brown fox jumps over the lazy dog %1.\n").arg(text.size());
    return text;
}

const QString kSnippet = QStringLiteral(
    "import SwiftUI\n\nstruct ContentView: View {\n    var body: some View {\n        Text(\"Hello\")\n    }\n}");

void BM_DetectSnippet(benchmark::State& state)
{
    for (auto _ : state) {
        const bool code = CodeDetector::detect(kSnippet, QStringLiteral("Firefox"), {QStringLiteral("text/plain")});
        // The language is looked up only after a code verdict; otherwise the time covers `detect`
        // alone.
        benchmark::DoNotOptimize(code ? CodeDetector::detectLanguage(kSnippet, QStringLiteral("Firefox")) : std::nullopt);
    }
}
BENCHMARK(BM_DetectSnippet)->Unit(benchmark::kMicrosecond);

void BM_DetectLargeText(benchmark::State& state)
{
    // Built before the loop, so that making the text is not timed.
    const QString text = largeText();
    for (auto _ : state) {
        const bool code = CodeDetector::detect(text, QStringLiteral("Firefox"), {QStringLiteral("text/plain")});
        // A code verdict short-circuits the Markdown check, so both scans are timed only while
        // this text is not taken for code.
        benchmark::DoNotOptimize(code || MarkdownDetector::detect(text));
    }
    // QString holds UTF-16, two bytes a unit: 1,048,576 units count as 2 MiB per iteration.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_DetectLargeText)->Unit(benchmark::kMillisecond);

void BM_HighlightSnippet(benchmark::State& state)
{
    // The language is given, so its detection stays out of this time.
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeDetector::syntaxHighlighter().highlight(kSnippet, QStringLiteral("swift")));
}
BENCHMARK(BM_HighlightSnippet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

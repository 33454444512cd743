// The longest time the GUI thread stays deaf while the board panel takes a
// large input: a Markdown text of 1 MB and of 9 MB dropped on the board
// (Add Text opens with it, its items counted), 1 MB again after a 9 MB one
// was cancelled, and a 1.5 GB video added to the board (copied into its
// folder). Each path runs until its result is there: the text whole in the
// editor with its counts, the video's item on the board. stall_ms is the
// longest the event loop took to answer meanwhile, total_ms the whole.
// Goal: no stall over 100 ms; the work itself may take longer behind it.
//
// Only interfaces the panel has had all along are driven, so the same file
// measures the program before a change and after it.
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/StallMeter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace quorvane;
using quorvane::bench::StallMeter;

namespace {

// "## " sections of a heading and a line, `bytes` long at least; the
// number of sections in `sections`.
QString markdown(qsizetype bytes, int& sections)
{
    QString text;
    text.reserve(bytes + 64);
    sections = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Section %1\nNotes for the demo, point %1, with a link https://example.org/%1\n\n")
                    .arg(sections);
        ++sections;
    }
    return text;
}

void report(benchmark::State& state, const StallMeter::Result& result)
{
    state.counters["stall_ms"] = result.longestMs;
    state.counters["total_ms"] = result.totalMs;
    state.counters["finished"] = result.finished ? 1 : 0;
    state.SetLabel(result.step.toStdString());
}

// The dialog holds the whole text and has counted its sections.
bool textIsIn(const AddTextDialog& dialog, const QString& text, int sections)
{
    return dialog.editor()->document()->characterCount() == text.size() + 1 && dialog.counts().labels == sections;
}

void runAddText(benchmark::State& state, qsizetype bytes, bool afterCancelledLarge)
{
    QWidget panel;
    panel.resize(520, 700);
    panel.show();
    AddTextDialog dialog({[](const QStringList&) {}, {}}, &panel);
    int sections = 0;
    const QString text = markdown(bytes, sections);
    for (auto _ : state) {
        if (afterCancelledLarge) {
            // Opened with 9 MB, then cancelled: not measured.
            int largeSections = 0;
            const QString large = markdown(9 * 1024 * 1024, largeSections);
            dialog.presentWithFileText(large);
            StallMeter quiet;
            quiet.runUntil([&] { return textIsIn(dialog, large, largeSections); });
        }
        StallMeter meter;
        if (afterCancelledLarge)
            dialog.dismiss();
        dialog.presentWithFileText(text);
        report(state, meter.runUntil([&] { return textIsIn(dialog, text, sections); }));
        dialog.dismiss();
        StallMeter settle;
        settle.runUntil([&] { return !dialog.isShowing(); });
    }
}

void BM_AddText1MB(benchmark::State& state) { runAddText(state, 1024 * 1024, false); }
BENCHMARK(BM_AddText1MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddText9MB(benchmark::State& state) { runAddText(state, 9 * 1024 * 1024, false); }
BENCHMARK(BM_AddText9MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddText1MBAfterCancelled9MB(benchmark::State& state) { runAddText(state, 1024 * 1024, true); }
BENCHMARK(BM_AddText1MBAfterCancelled9MB)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 1.5 GB video added to the open board: the file is made in a moment
// (sparse), its copy in the board's folder is whole.
void BM_AddLargeFileToBoard(benchmark::State& state)
{
    bench::QuietStore quiet;
    BoardStore library(quiet.dir.path() + QStringLiteral("/Boards"));
    BoardSession session(&quiet.store);
    session.setBoardStore(&library);
    session.start();

    const qint64 size = qint64(1536) * 1024 * 1024;
    const QString video = quiet.dir.filePath(QStringLiteral("holiday.mp4"));
    {
        QFile file(video);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
            state.SkipWithError("could not make the video file");
            return;
        }
    }
    for (auto _ : state) {
        StallMeter meter;
        session.addAssetItem(BoardItemType::video, video, QStringLiteral("video/mp4"), std::nullopt);
        report(state, meter.runUntil([&] { return session.items().size() == 1; }));
        state.counters["copied_mb"] = double(session.items().value(0).fileSize.value_or(0)) / (1024 * 1024);
        session.clear();
    }
}
BENCHMARK(BM_AddLargeFileToBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

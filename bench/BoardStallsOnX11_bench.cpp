// The longest the GUI thread stays deaf on the board's heavy paths as a
// user meets them on a real X server (an Xvfb with openbox of its own, Qt
// on xcb), where the clipboard, the window system and the accessibility
// bus take their share that the offscreen benchmarks do not see:
//
// - Ctrl+V of 5.5 MB of lines into Add Text, the clipboard held by our own
//   process and by another program (xclip), until the text is whole in
//   the editor with its items counted;
// - a 1.5 GB video dropped on the open board panel, until its item is
//   listed (the copy into the board's folder runs behind it, its progress
//   shown).
//
// stall_ms is the longest the event loop took to answer meanwhile,
// total_ms the whole. Goal: no stall over 100 ms.
//
// Only interfaces the views have had all along are driven, so the same
// file measures the program before a change and after it.
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/DiagnosticLogger.h"
#include "ui/WatchedClipboard.h"

#include "support/ForeignCopy.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/StallMeter.h"
#include "support/X11BenchDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace quorvane;
using quorvane::bench::StallMeter;
using quorvane::test::ForeignClient;

namespace {

QString lines()
{
    QString out;
    out.reserve(5'600'000);
    for (int i = 0; out.size() < 5'500'000; ++i)
        out += QStringLiteral("The quick brown fox jumps over the lazy dog, again and again, line %1\n").arg(i);
    return out;
}

void report(benchmark::State& state, const StallMeter::Result& result)
{
    state.counters["stall_ms"] = result.longestMs;
    state.counters["total_ms"] = result.totalMs;
    state.counters["finished"] = result.finished ? 1 : 0;
}

// Add Text over a panel, its editor focused, with the clipboard watched as
// the running program watches it; Ctrl+V pastes 5.5 MB of lines from the
// clipboard. Argument: 0 the clipboard is our own, 1 another program's.
void BM_AddTextCtrlV(benchmark::State& state)
{
    const bool foreign = state.range(0) == 1;
    const QString text = lines();
    const bench::ForeignCopy copy(text);
    if (!copy.isWritten()) {
        state.SkipWithError("could not write the text");
        return;
    }
    X11Pasteboard pasteboard;
    WatchedClipboard::install(&pasteboard);
    for (auto _ : state) {
        QWidget panel;
        panel.resize(520, 700);
        AddTextDialog::Services services;
        services.addItems = [](const QStringList&) {};
        AddTextDialog dialog(services, &panel);
        panel.show();
        dialog.present();
        HighlightedTextEditor* editor = dialog.editor();
        panel.activateWindow();
        editor->setFocus();
        std::unique_ptr<ForeignClient> owner;
        if (foreign) {
            owner = copy.own(pasteboard);
        } else {
            QApplication::clipboard()->setText(text);
        }
        StallMeter::idle();
        StallMeter meter;
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        const StallMeter::Result result = meter.runUntil(
            [&] {
                return editor->document()->characterCount() == text.size() + 1 && !editor->isLoading()
                       && editor->isAnalysisCurrent();
            },
            std::chrono::minutes(2));
        report(state, result);
        state.SetLabel(result.step.toStdString());
        dialog.dismiss();
        StallMeter::idle(std::chrono::milliseconds(300));
    }
    WatchedClipboard::install(nullptr);
}
BENCHMARK(BM_AddTextCtrlV)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The open board panel over an empty board; a 1.5 GB video (sparse, made
// in a moment) dropped on it, its import confirmed. Runs until the copy is
// whole and its item listed.
void BM_LargeFileDroppedOnPanel(benchmark::State& state)
{
    bench::QuietStore quiet;
    BoardStore library(quiet.dir.path() + QStringLiteral("/Boards"));
    BoardSession session;
    session.setBoardStore(&library);
    session.start();
    const qint64 size = qint64(1536) * 1024 * 1024;
    const QString video = quiet.sparseFile(QStringLiteral("holiday.mp4"), size);
    if (video.isEmpty()) {
        state.SkipWithError("could not make the video file");
        return;
    }
    BoardOverlayView::Services services;
    services.session = &session;
    services.library = &library;
    services.store = &quiet.store;
    services.defaults = &quiet.defaults;
    services.thumbnails = &BoardAssetThumbnail::shared();
    services.fileImport.confirmImport = [](QWidget*, const QString&, const QString&) { return true; };
    QWidget panel;
    panel.resize(520, 700);
    auto* view = new BoardOverlayView(services, &panel);
    view->resize(panel.size());
    panel.show();
    StallMeter::idle();
    for (auto _ : state) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(video)});
        StallMeter meter;
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
        const StallMeter::Result result = meter.runUntil(
            [&] { return session.items().size() == 1 && !library.copier().isBusy(); }, std::chrono::minutes(5));
        report(state, result);
        state.counters["copied_mb"] = double(session.items().value(0).fileSize.value_or(0)) / (1024 * 1024);
        state.SetLabel(result.step.toStdString());
        session.clear();
        StallMeter::idle(std::chrono::milliseconds(300));
    }
}
BENCHMARK(BM_LargeFileDroppedOnPanel)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const bench::X11BenchDisplay display("BoardStallsOnX11_bench", argv[0], /*withWindowManager=*/true);
    if (!display.ready())
        return 0;
    QApplication app(argc, argv);
    DiagnosticLogger::shared().setLogDirectory(display.path());
    return bench::runBenchmarks(argc, argv);
}

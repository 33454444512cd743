// The longest time the GUI thread stays deaf while the board panel takes a
// large input: a Markdown text of 1 MB and of 9 MB dropped on the board
// (Add Text opens with it, its items counted), 1 MB again after a 9 MB one
// was cancelled, and a 1.5 GB video added to the board (copied into its
// folder). Each path runs until its result is there: the text whole in the
// editor with its counts, the video's item on the board. stall_ms is the
// longest the event loop took to answer meanwhile, total_ms the whole.
// Goal: no stall over 100 ms; the work itself may take longer behind it.
//
// Then the board panel over boards of many items: one item added to or
// removed from an open board of up to 100,000 items, "Add 542484 items" (a
// 9 MB file split per line) and, for opening a board file (.qvboard) whose
// one text is 15 MB, the time from the import's start to the board's rows
// in the panel, with the process's peak resident memory over it
// (peak_mb; rss_before_mb before it began).
//
// Only interfaces the panel has had all along are driven, so the same file
// measures the program before a change and after it.
#include "boards/BoardArchive.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardArchivePanels.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/BoardAssetThumbnail.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/StallMeter.h"

#include <QElapsedTimer>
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
    BoardSession session;
    session.setBoardStore(&library);
    session.start();

    const qint64 size = qint64(1536) * 1024 * 1024;
    const QString video = quiet.sparseFile(QStringLiteral("holiday.mp4"), size);
    if (video.isEmpty()) {
        state.SkipWithError("could not make the video file");
        return;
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

// The open board panel over a session of `items` text items.
struct OpenBoard : bench::QuietStore {
    explicit OpenBoard(int items)
    {
        session.setBoardStore(&library);
        QList<BoardItem> list;
        list.reserve(items);
        for (int i = 0; i < items; ++i) {
            BoardItem item;
            item.type = BoardItemType::text;
            item.content = QStringLiteral("Line %1 of the notes").arg(i);
            item.label = item.content;
            list.append(item);
        }
        session.setItems(list);
        session.start();
        BoardOverlayView::Services s;
        s.session = &session;
        s.library = &library;
        s.store = &store;
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        panel.resize(520, 700);
        view = new BoardOverlayView(s, &panel);
        view->resize(panel.size());
        panel.show();
        StallMeter settle;
        settle.runUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    BoardStore library{dir.path() + QStringLiteral("/Boards")};
    BoardSession session;
    QWidget panel;
    BoardOverlayView* view = nullptr;
};

// "Add 542484 items": the lines of a 9 MB Markdown file added to the open
// board at once, as Add Text's Add does.
void BM_AddLinesToOpenBoard(benchmark::State& state)
{
    OpenBoard board(0);
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i)
        lines.append(QStringLiteral("Notes for the demo, point %1, with a link https://example.org/%1").arg(i));
    for (auto _ : state) {
        StallMeter meter;
        board.session.addItems(lines);
        report(state, meter.runUntil([&] { return board.session.items().size() == lines.size(); }));
    }
}
BENCHMARK(BM_AddLinesToOpenBoard)->Arg(542484)->Iterations(1)->Unit(benchmark::kMillisecond);

// One item added to, then one removed from, an open board of n items.
void BM_OneChangeOnOpenBoard(benchmark::State& state)
{
    OpenBoard board(int(state.range(0)));
    const bool add = state.range(1) == 1;
    for (auto _ : state) {
        const qsizetype before = board.session.items().size();
        StallMeter meter;
        if (add)
            board.session.addItems({QStringLiteral("one more line")});
        else
            board.session.remove(0);
        report(state, meter.runUntil([&] { return board.session.items().size() != before; }));
    }
    state.SetLabel(QStringLiteral("%1 items, %2").arg(state.range(0)).arg(add ? "add" : "remove").toStdString());
}
BENCHMARK(BM_OneChangeOnOpenBoard)
    ->ArgsProduct({{100, 3000, 100000}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 1,000 selected items, one in a hundred, deleted together from an open
// board of 100,000, as the selection bar's Delete does.
void BM_DeleteSelectedOnOpenBoard(benchmark::State& state)
{
    OpenBoard board(int(state.range(0)));
    for (auto _ : state) {
        const QList<BoardItem>& items = board.session.items();
        for (qsizetype i = 0, chosen = 0; i < items.size() && chosen < state.range(1); i += 100, ++chosen)
            board.view->state().toggleSelection(items.at(i).id);
        StallMeter::idle(std::chrono::milliseconds(200));
        const qsizetype before = items.size();
        StallMeter meter;
        board.view->state().requestBulkDelete();
        board.view->state().confirmBulkDelete();
        report(state, meter.runUntil([&] { return board.session.items().size() != before; }));
    }
    state.SetLabel(QStringLiteral("%2 of %1 items").arg(state.range(0)).arg(state.range(1)).toStdString());
}
BENCHMARK(BM_DeleteSelectedOnOpenBoard)->Args({100000, 1000})->Iterations(1)->Unit(benchmark::kMillisecond);

// The first edit of an open board of 100,000 items while the worker
// searches it, and without a search, (the board's items are shared with the worker): edit_ms is
// the edit's own call, stall_ms takes in the search's answer as well.
void BM_EditWhileSearchingOpenBoard(benchmark::State& state)
{
    OpenBoard board(int(state.range(0)));
    for (auto _ : state) {
        const bool searching = state.range(1) == 1;
        if (searching)
            board.view->state().setItemSearchText(QStringLiteral("notes 9"));
        StallMeter meter;
        QElapsedTimer edit;
        edit.start();
        board.session.update(1, QStringLiteral("an edited line"));
        // The edit alone: the search's answer lands in the loop after it.
        state.counters["edit_ms"] = double(edit.nsecsElapsed()) / 1e6;
        report(state, meter.runUntil([&] { return board.session.items().at(1).content == QStringLiteral("an edited line"); }));
        board.view->state().setItemSearchText(QString());
        state.SetLabel(searching ? "while the worker searches" : "no search");
    }
}
BENCHMARK(BM_EditWhileSearchingOpenBoard)->Args({100000, 1})->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

// The process's resident memory now and at its peak since the last reset,
// in MB (VmRSS, VmHWM).
double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The peak starts again from what is resident now.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A board file (.qvboard) of one 15 MB text (lines of a log) and a short
// one opened on the open panel: read and entered in the library, then
// opened in the session, until the panel lists its rows. Argument: whether
// the text's label is the whole text, as a board file made by hand may
// have it.
void BM_OpenBoardFileWith15MBText(benchmark::State& state)
{
    OpenBoard board(0);
    QString big;
    big.reserve(15 * 1024 * 1024 + 128);
    for (int i = 0; big.size() < 15 * 1024 * 1024; ++i)
        big += QStringLiteral("Line %1 of the log, see https://example.org/a/%1 and 1/2 of the rest\n").arg(i);
    Board file;
    file.name = QStringLiteral("Logs");
    BoardItem text;
    text.content = big;
    text.label = state.range(0) ? big : QStringLiteral("Line 0 of the log");
    BoardItem note;
    note.content = note.label = QStringLiteral("short note 12");
    file.items = {text, note};
    file.createdAt = file.updatedAt = QDateTime::currentDateTimeUtc();
    const QString path = board.dir.filePath(QStringLiteral("Logs.qvboard"));
    if (BoardArchive::exportBoard(file, board.library.assetsBaseDirectory(), path)) {
        state.SkipWithError("could not write the board file");
        return;
    }
    big.clear();
    file = Board();
    BoardArchivePanels::Services services;
    services.library = &board.library;
    services.showNotice = [](const QString&) {};
    services.showError = [](const QString&, const QString&) {};
    services.showWarning = [](const QString&, const QString&) {};
    BoardArchivePanels archives(services);
    auto* list = board.view->findChild<BoardItemListView*>();
    for (auto _ : state) {
        const double before = statusMb("VmRSS:");
        resetPeakMemory();
        StallMeter meter;
        bool opened = false;
        std::optional<bool> imported;
        const QMetaObject::Connection ended =
            QObject::connect(&archives, &BoardArchivePanels::importEnded, [&](bool succeeded) { imported = succeeded; });
        archives.runImport(path, [&](const Board& board_) {
            board.session.loadFromBoard(board_);
            board.session.start();
            opened = true;
        });
        // Until the rows are there, or the import told why it could not be.
        report(state, meter.runUntil([&] { return (opened && list->rows().size() == 2) || imported == false; }));
        QObject::disconnect(ended);
        state.counters["imported"] = imported.value_or(false) ? 1 : 0;
        state.counters["peak_mb"] = statusMb("VmHWM:");
        state.counters["rss_before_mb"] = before;
    }
}
BENCHMARK(BM_OpenBoardFileWith15MBText)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

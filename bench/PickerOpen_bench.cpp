// What opening the picker costs: from the held Ctrl+V (the showPicker call)
// to the window on screen with its rows and to its first painted frame, and
// one keystroke in the search field over the same history. 200 history items of which 50 are pictures,
// a few pins and snippets; the offscreen platform, so only our own work is
// measured.
#include "picker/PickerGeometry.h"
#include "picker/PickerListModel.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/state/PickerTab.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include "support/Screenshots.h"
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

struct Fixture : bench::QuietPicker {
    Fixture()
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < 200; ++i) {
            if (i % 4 == 3) {
                items.append(ClipboardItem::makeImage(ImageHandle::fromImage(bench::windowScreenshot(i))));
            } else {
                ClipboardItem item = ClipboardItem::makeText(
                    QStringLiteral("Copied line %1: the quick brown fox jumps over the lazy dog, "
                                   "then over the fence near https://example.org/page/%1")
                        .arg(i));
                item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
                items.append(item);
            }
        }
        store.setItems(items);
        QList<QuickPin> pins;
        for (int i = 0; i < 5; ++i)
            pins.append(QuickPin::make(QStringLiteral("pinned text %1").arg(i), QDateTime::currentDateTimeUtc()));
        store.setQuickPins(pins);
        makePicker();
    }
};

void BM_ShowPicker(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.picker->showPicker();
        benchmark::DoNotOptimize(f.picker->view()->listView()->listModel().rowCount());
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPicker)->Unit(benchmark::kMillisecond);

// The same, up to the first frame: every visible row painted, thumbnails
// and previews included.
void BM_ShowPickerFirstFrame(benchmark::State& state)
{
    Fixture f;
    QImage frame(PickerGeometry::width, PickerGeometry::maximumHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        f.picker->showPicker();
        // What the event loop does before a frame: layouts asked for by
        // the show.
        QCoreApplication::sendPostedEvents();
        QPainter painter(&frame);
        f.picker->window()->render(&painter);
        painter.end();
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPickerFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    Fixture f;
    f.picker->showPicker();
    QLineEdit* search = f.picker->view()->searchField();
    search->setText(QStringLiteral("fo"));
    bool longer = false;
    for (auto _ : state) {
        // One character typed, then taken back: each is one keystroke.
        longer = !longer;
        search->setText(longer ? QStringLiteral("fox") : QStringLiteral("fo"));
        benchmark::DoNotOptimize(f.picker->view()->listView()->listModel().rowCount());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The Boards tab on screen over a library of 100 boards (a few items
// each) while one board is renamed, back and forth: each change up to the
// tab showing it.
void BM_BoardsTabOneBoardChanged(benchmark::State& state)
{
    Fixture f;
    for (int i = 0; i < 100; ++i) {
        Board board;
        board.name = QStringLiteral("Board %1").arg(i);
        for (int k = 0; k < 4; ++k) {
            BoardItem item;
            item.content = item.label = QStringLiteral("Reply %1 of board %2").arg(k).arg(i);
            board.items.append(item);
        }
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        f.boards.get()->addNewBoard(board);
    }
    f.picker->showPicker();
    f.picker->viewModel()->chooseTab(PickerTab::boards);
    QCoreApplication::processEvents();
    const QUuid id = f.boards.get()->boards().constFirst().id;
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        f.boards.get()->rename(id, renamed ? QStringLiteral("Renamed") : QStringLiteral("Board 0"));
        // The tab rebuilds on the next turn of the event loop.
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(f.picker->view()->boardsTab()->boardRows().size());
}
BENCHMARK(BM_BoardsTabOneBoardChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

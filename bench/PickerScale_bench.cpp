// The picker over a large history of texts (the argument: how many): one
// keystroke in the search field up to the redrawn window, and opening the
// picker up to its first painted frame. The offscreen platform, so only our
// own work is measured. A frame is 16 ms.
#include "picker/HistoryRowHeights.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerListModel.h"
#include "picker/PickerView.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Texts that differ from one another as a real history does: words drawn
// from a small vocabulary, mixed case, a number, now and then a link.
QString historyText(int i)
{
    static const char* const words[] = {"Meeting", "notes",  "about",   "the",    "Quarterly", "budget", "review",
                                        "send",    "invoice", "Server", "restart", "failed",   "because", "disk",
                                        "quota",   "Berlin",  "office", "draft",   "reply",    "customer"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    QString text;
    const int length = 8 + i % 17;
    for (int w = 0; w < length; ++w) {
        text += QLatin1String(words[(i * 7 + w * 13 + w * w) % wordCount]);
        text += QLatin1Char(' ');
    }
    text += QString::number(i);
    if (i % 5 == 0)
        text += QStringLiteral(" https://example.org/ticket/%1").arg(i);
    return text;
}

struct Fixture : bench::QuietPicker {
    QImage frame{PickerGeometry::width, PickerGeometry::maximumHeight, QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(int count)
    {
        QList<ClipboardItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            ClipboardItem item = ClipboardItem::makeText(historyText(i));
            item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
            // As an item restored from the saved history is.
            item.foldForSearch();
            items.append(item);
        }
        store.setItems(items);
        makePicker();
    }

    void paint()
    {
        QPainter painter(&frame);
        picker->window()->render(&painter);
    }
};

// Typing one more letter, then taking it back, each up to the redrawn
// window. "ser" keeps about a third of the rows, "serv" a little fewer;
// "budget r" and "budget re" keep few.
void searchKeystroke(benchmark::State& state, const QString& shorter, const QString& longer)
{
    Fixture f(int(state.range(0)));
    f.picker->showPicker();
    QLineEdit* search = f.picker->view()->searchField();
    search->setText(shorter);
    f.paint();
    bool useLonger = false;
    for (auto _ : state) {
        useLonger = !useLonger;
        search->setText(useLonger ? longer : shorter);
        f.paint();
    }
    state.counters["rows"] = f.picker->view()->listView()->listModel().plan().size();
}

void BM_SearchKeystrokeBroad(benchmark::State& state)
{
    searchKeystroke(state, QStringLiteral("ser"), QStringLiteral("serv"));
}
BENCHMARK(BM_SearchKeystrokeBroad)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeNarrow(benchmark::State& state)
{
    searchKeystroke(state, QStringLiteral("budget r"), QStringLiteral("budget re"));
}
BENCHMARK(BM_SearchKeystrokeNarrow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The first letter of a search and its removal: every row stays or comes
// back.
void BM_SearchFirstLetter(benchmark::State& state)
{
    searchKeystroke(state, QString(), QStringLiteral("e"));
}
BENCHMARK(BM_SearchFirstLetter)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The held shortcut up to the first painted frame.
void BM_OpenFirstFrame(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        f.picker->showPicker();
        f.paint();
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstFrame)->Arg(10)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same after a copy came in while the picker was hidden: the new row
// at the top is all that changed.
void BM_OpenFirstFrameAfterCopy(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<ClipboardItem> items = f.store.items();
        items.prepend(ClipboardItem::makeText(QStringLiteral("copied while hidden %1").arg(++copies)));
        items.removeLast();
        f.store.setItems(items);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        f.picker->showPicker();
        f.paint();
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstFrameAfterCopy)->Arg(10)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The picker shown, then laid out and painted at a width its rows were
// never measured at (each iteration a new one), as when the panel is
// resized.
void BM_FirstFrameAtNewWidth(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    f.picker->showPicker();
    f.paint();
    QWidget* window = f.picker->window();
    int step = 0;
    for (auto _ : state) {
        window->resize(window->width() + (++step % 2 ? 24 : -20), window->height());
        QCoreApplication::processEvents();
        f.paint();
    }
}
BENCHMARK(BM_FirstFrameAtNewWidth)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the list's own bookkeeping costs at a new width, apart from the
// rows measured there: the heights of the first page of rows sought again
// (the history's items known to the row stamp: a few screens of them).
void BM_RowHeightsAtNewWidth(benchmark::State& state)
{
    QList<ClipboardItem> items;
    const int count = int(state.range(0));
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(ClipboardItem::makeText(historyText(i)));
    QHash<QUuid, int> known;
    for (int i = 0; i < 60; ++i)
        known.insert(items.at(i).id, 58 + i % 3 * 18);
    HistoryRowHeights heights;
    heights.reset(items, false);
    int width = 580;
    int sum = 0;
    for (auto _ : state) {
        heights.setWidth(++width, [&known](const ClipboardItem& item) { return known.value(item.id, -1); });
        for (int row = 0; row < PickerListModel::firstPage; ++row)
            sum += heights.measured(row);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RowHeightsAtNewWidth)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

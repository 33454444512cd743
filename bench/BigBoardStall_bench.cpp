// The longest time the GUI thread stays deaf, and the memory the program
// takes, while the picker's Boards tab lists a board whose one text item is
// 15 MB (a short one beside it): the picker opened on the tab, then Right,
// 1, Page Up, "/", 1, Delete, "/", 2, as a user types them, each key run
// until the tab has shown what it leads to. stall_ms is the longest the
// event loop took to answer over all the keys, worst_key the key that held
// it, peak_mb the process's peak resident memory at the end, found the
// items the last search lists.
// Arguments: the text's size in MB; its shape (0: lines that every query
// matches early, 1: one line no query matches, 2: lines no query matches);
// whether the item's label is the whole text (as a board file made by hand
// may have it) rather than a short one.
// Goal: no stall over 100 ms, whatever the size of the texts.
//
// And "Show items" on a board of many short texts (see BM_ShowItemsOfLongBoard).
#include <QAbstractButton>

#include "boards/BoardStore.h"
#include "boards/ui/BoardRowButton.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabModel.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerHeader.h"
#include "picker/PickerTabButton.h"
#include "picker/PickerView.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include "support/StallMeter.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace quorvane;
using quorvane::bench::StallMeter;

namespace {

// The process's peak resident memory, in MB (VmHWM).
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A text `bytes` long at least, of the shape the arguments name.
QString largeText(qsizetype bytes, int shape)
{
    QString text;
    text.reserve(bytes + 128);
    for (int i = 0; text.size() < bytes; ++i) {
        if (shape == 0)
            text += QStringLiteral("Line %1 of the log, see https://example.org/a/%1 and 1/2 of the rest\n").arg(i);
        else if (shape == 1)
            text += QStringLiteral("words without any figures in them, over and over ");
        else
            text += QStringLiteral("words without any figures in them, over and over\n");
    }
    return text;
}

BoardItem textItem(const QString& content, const QString& label)
{
    BoardItem item;
    item.type = BoardItemType::text;
    item.content = content;
    item.label = label;
    return item;
}

struct Key {
    Qt::Key key;
    QString text;
    const char* name;
};

void BM_KeysOverLargeBoard(benchmark::State& state)
{
    bench::QuietPicker f;
    {
        Board board;
        board.name = QStringLiteral("Logs");
        const QString big = largeText(qsizetype(state.range(0)) * 1024 * 1024, int(state.range(1)));
        board.items = {textItem(big, state.range(2) ? big : QStringLiteral("Line 0 of the log")),
                       textItem(QStringLiteral("short note 12"), QStringLiteral("short note 12"))};
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        f.boards.get()->addNewBoard(board);
        f.boards.get()->drain();
    }
    f.makePicker();
    const QList<Key> keys = {{Qt::Key_Right, {}, "Right"},       {Qt::Key_1, QStringLiteral("1"), "1"},
                             {Qt::Key_PageUp, {}, "PageUp"},     {Qt::Key_Slash, QStringLiteral("/"), "/"},
                             {Qt::Key_1, QStringLiteral("1"), "1"}, {Qt::Key_Delete, {}, "Delete"},
                             {Qt::Key_Slash, QStringLiteral("/"), "/"}, {Qt::Key_2, QStringLiteral("2"), "2"}};
    for (auto _ : state) {
        StallMeter open;
        f.picker->showPicker();
        PickerTabButton* tab = f.picker->view()->header()->tabButton(PickerTab::boards);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        const StallMeter::Result opened = open.runUntil([&] { return f.picker->view()->boardsTab()->isVisible(); });
        const BoardsTabModel& tabModel = f.picker->view()->boardsTab()->model();
        double longest = opened.longestMs;
        std::string worst = "open";
        double total = opened.totalMs;
        for (const Key& key : keys) {
            StallMeter meter;
            QWindow* window = f.picker->window()->windowHandle();
            QTest::sendKeyEvent(QTest::KeyAction::Click, window, key.key, key.text, Qt::NoModifier);
            // Until the tab lists what the key asked for: a search of long
            // texts answers from a worker.
            const StallMeter::Result r = meter.runUntil([&] { return !tabModel.isSearching(); });
            total += r.totalMs;
            if (qEnvironmentVariableIsSet("QUORVANE_BENCH_PER_KEY"))
                std::fprintf(stderr, "%s: %.0f ms\n", key.name, r.longestMs);
            if (r.longestMs > longest) {
                longest = r.longestMs;
                worst = key.name;
            }
        }
        state.counters["stall_ms"] = longest;
        state.counters["total_ms"] = total;
        state.counters["peak_mb"] = peakResidentMb();
        state.counters["found"] = double(f.picker->view()->boardsTab()->itemRows().size());
        state.SetLabel(worst);
        f.picker->hidePicker();
    }
}
BENCHMARK(BM_KeysOverLargeBoard)->ArgsProduct({{15}, {0, 1, 2}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

// "Show items" on a board of `range(0)` short texts in the Boards tab,
// then what the open list costs: a change of the picker's width (a layout
// pass of the tab) and five pages scrolled. show_ms is the longest stall of
// the click, layout_ms of the width change, scroll_ms of a page; widgets
// what the click made; peak_mb the process's peak memory.
void BM_ShowItemsOfLongBoard(benchmark::State& state)
{
    bench::QuietPicker f;
    {
        Board board;
        board.name = QStringLiteral("Replies");
        board.items.reserve(state.range(0));
        for (int i = 0; i < state.range(0); ++i)
            board.items.append(textItem(QStringLiteral("Prepared reply %1, short and to the point").arg(i),
                                        QStringLiteral("Reply %1").arg(i)));
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        f.boards.get()->addNewBoard(board);
        f.boards.get()->drain();
    }
    f.makePicker();
    for (auto _ : state) {
        f.picker->showPicker();
        PickerTabButton* tab = f.picker->view()->header()->tabButton(PickerTab::boards);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        BoardsTabView* boards = f.picker->view()->boardsTab();
        StallMeter::idle();
        BoardRowView* row = boards->boardRows().first();
        const qsizetype before = QApplication::allWidgets().size();
        StallMeter show;
        row->expandButton()->click();
        const StallMeter::Result shown = show.runUntil([&] { return row->isExpanded(); });
        const qsizetype made = QApplication::allWidgets().size() - before;

        QWidget* window = f.picker->window();
        StallMeter layout;
        window->resize(window->width() + 40, window->height());
        const StallMeter::Result laid = layout.runUntil([] { return true; });

        QScrollBar* bar = boards->scrollArea()->verticalScrollBar();
        double scrolled = 0;
        for (int page = 0; page < 5; ++page) {
            StallMeter scroll;
            bar->setValue(bar->value() + bar->pageStep());
            scrolled = std::max(scrolled, scroll.runUntil([] { return true; }).longestMs);
        }
        state.counters["show_ms"] = shown.longestMs;
        state.counters["layout_ms"] = laid.longestMs;
        state.counters["scroll_ms"] = scrolled;
        state.counters["widgets"] = double(made);
        state.counters["peak_mb"] = peakResidentMb();
        window->resize(window->width() - 40, window->height());
        row->expandButton()->click();
        f.picker->hidePicker();
    }
}
BENCHMARK(BM_ShowItemsOfLongBoard)->Arg(10000)->Arg(100000)->Arg(542488)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

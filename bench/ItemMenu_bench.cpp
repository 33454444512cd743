// The item menu of a text is built between the right click and the menu's
// appearance, on the GUI thread: the language of the text, the four extract
// counts, the word count and the link search, then one menu entry per link.
// A short note, a 1 MB text, and the large texts users copy: lines that each
// hold an address, a phone number, a date and a link (5.5 MB), a list of
// links (6.2 MB) and a log of dated lines (5.7 MB). An Extract entry then
// runs its finder over the whole text, on a worker.
//
// The list beneath the menu is not painted again as it opens. Any other
// repaint of the list costs what BM_RowsRepaint measures: a screen of
// history rows, the large text's among short ones.
#include "support/OffscreenBenchMain.h"
#include "ai/Translator.h"
#include "picker/HistoryRowStamp.h"
#include "picker/actions/ItemContextMenu.h"
#include "picker/actions/ItemMenuModel.h"
#include "picker/actions/TextTools.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "store/ClipboardItem.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;

namespace {

enum Shape { mixed, links, dated };

QString line(Shape shape, int i)
{
    switch (shape) {
    case mixed:
        return QStringLiteral("Line %1: mail ann%1@example.com or call +1 (555) 123-%2 before March %3, 2025; "
                              "see https://example.com/page/%1 for more.\n")
            .arg(i)
            .arg(1000 + i % 9000)
            .arg(1 + i % 28);
    case links:
        return QStringLiteral("https://example.com/articles/%1/how-to-keep-a-clipboard-history-%2\n")
            .arg(i)
            .arg(i % 97);
    case dated:
        return QStringLiteral("2025-03-%1 10:%2:%3 worker %4 finished the nightly export job\n")
            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
            .arg(i % 60, 2, 10, QLatin1Char('0'))
            .arg(i % 59, 2, 10, QLatin1Char('0'))
            .arg(i);
    }
    return {};
}

QString text(Shape shape, qsizetype size)
{
    QString out;
    out.reserve(size + 200);
    for (int i = 0; out.size() < size; ++i)
        out += line(shape, i);
    return out;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({mixed, 200})->Args({mixed, 100 * 1024})->Args({mixed, 1024 * 1024});
    b->Args({mixed, 5500 * 1000})->Args({links, 6200 * 1000})->Args({dated, 5700 * 1000});
    b->Unit(benchmark::kMillisecond);
}

void label(benchmark::State& state, const QString& content)
{
    static const char* names[] = {"mixed", "links", "dated"};
    state.SetLabel(
        QStringLiteral("%1 %2 chars").arg(QLatin1String(names[state.range(0)])).arg(content.size()).toStdString());
}

// The entries of the menu, as the model builds them.
void BM_TextMenu(benchmark::State& state)
{
    const ClipboardItem item = ClipboardItem::makeText(text(Shape(state.range(0)), state.range(1)));
    for (auto _ : state) {
        const QList<ItemMenuEntry> menu = ItemMenuModel::build(item, {});
        benchmark::DoNotOptimize(menu.size());
    }
    label(state, item.content.toString());
}
BENCHMARK(BM_TextMenu)->Apply(sizes);

// The language the "Translate to…" entries are chosen by, told by the part
// of the text the menu reads.
void BM_MenuLanguage(benchmark::State& state)
{
    const QString content = text(Shape(state.range(0)), state.range(1));
    const Cld2LanguageRecognizer recognizer;
    const Translator translator(&recognizer, nullptr, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.detectLanguage(ItemMenuModel::scannedPart(content)));
    label(state, content);
}
BENCHMARK(BM_MenuLanguage)->Apply(sizes);

// The widgets of the menu made from the model's entries (not shown).
void BM_MenuWidgets(benchmark::State& state)
{
    const ClipboardItem item = ClipboardItem::makeText(text(Shape(state.range(0)), state.range(1)));
    const QList<ItemMenuEntry> entries = ItemMenuModel::build(item, {});
    for (auto _ : state) {
        std::unique_ptr<QMenu> menu(ItemContextMenu::makeMenu(entries, [](const ItemMenuEntry&) {}));
        benchmark::DoNotOptimize(menu->actions().size());
    }
    label(state, item.content.toString());
}
BENCHMARK(BM_MenuWidgets)->Apply(sizes);

// One repaint of ten rows, the large text's on top and keyboard-lit, each
// row painted through the list's one stamp.
void BM_RowsRepaint(benchmark::State& state)
{
    QList<ClipboardItem> items{ClipboardItem::makeText(text(Shape(state.range(0)), state.range(1)))};
    for (int i = 0; i < 9; ++i)
        items.append(ClipboardItem::makeText(QStringLiteral("short note %1 about the weekly review").arg(i)));
    HistoryRowStamp stamp;
    const int width = 560;
    QImage canvas(width, 80 * items.size(), QImage::Format_ARGB32_Premultiplied);
    auto paintAll = [&] {
        QPainter painter(&canvas);
        int y = 0;
        for (int i = 0; i < items.size(); ++i) {
            ClipboardItemRowState row;
            row.index = i;
            row.isKeyboardHighlighted = i == 0;
            const int height = stamp.height(items[i], row, {}, width);
            stamp.paint(painter, QRect(0, y, width, height), items[i], row, {}, false);
            y += height;
        }
    };
    paintAll();
    for (auto _ : state)
        paintAll();
    label(state, items.first().content.toString());
}
BENCHMARK(BM_RowsRepaint)->Args({mixed, 5500 * 1000})->Args({links, 6200 * 1000})->Unit(benchmark::kMillisecond);

// What an Extract entry runs over the whole text once chosen.
void BM_Extract(benchmark::State& state)
{
    const QString content = text(Shape(state.range(0)), state.range(1));
    const ExtractKind kind = ExtractKind(state.range(2));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextTools::extractedMatches(kind, content).size());
    label(state, content);
}
BENCHMARK(BM_Extract)
    ->Args({mixed, 1024 * 1024, int(ExtractKind::phones)})
    ->Args({mixed, 5500 * 1000, int(ExtractKind::dates)})
    ->Args({links, 6200 * 1000, int(ExtractKind::links)})
    ->Args({dated, 5700 * 1000, int(ExtractKind::dates)})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

// The item menu of a text is built between the right click and the menu's
// appearance, with the four extract counts, the word count and the link
// search run over the whole text: a short note and a 1 MB text full of
// addresses, numbers, dates and links.
#include "support/OffscreenBenchMain.h"
#include "picker/actions/ItemMenuModel.h"
#include "store/ClipboardItem.h"

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QString mixedText(qsizetype size)
{
    QString text;
    text.reserve(size + 200);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("Line %1: mail ann%1@example.com or call +1 (555) 123-%2 before March %3, 2025; "
                               "see https://example.com/page/%1 for more.\n")
                    .arg(i)
                    .arg(1000 + i % 9000)
                    .arg(1 + i % 28);
    return text;
}

void BM_TextMenu(benchmark::State& state)
{
    const ClipboardItem item = ClipboardItem::makeText(mixedText(state.range(0)));
    for (auto _ : state) {
        const QList<ItemMenuEntry> menu = ItemMenuModel::build(item, {});
        benchmark::DoNotOptimize(menu.size());
    }
    state.SetLabel(QStringLiteral("%1 chars").arg(item.content.size()).toStdString());
}

} // namespace

BENCHMARK(BM_TextMenu)->Arg(200)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

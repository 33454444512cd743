// What the snippet-suggestion mark costs a row each time the picker asks
// for its state, on a history text of 10 KB, 1 MB and 5 MB that the rule
// picks (reused over days, with a quick pin and a snippet to compare); and
// what a pinned row's mark costs as it is painted over a long history.
#include "store/ClipboardManager.h"
#include "support/LongTexts.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace quorvane;

namespace {

void BM_SuggestionMarkPerRowState(benchmark::State& state)
{
    bench::QuietStore quiet;
    ClipboardManager& store = quiet.store;
    ClipboardItem item = ClipboardItem::makeText(
        bench::repeatedTo(state.range(0), QStringLiteral("Kind regards from all of us at the office, Sam.\n")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    item.timestamp = now.addDays(-3);
    item.suggestUseCount = 3;
    item.setSuggestFirstUseAt(item.timestamp);
    item.setSuggestLastUseAt(now);
    store.setItems({item});
    store.setQuickPins({QuickPin{QUuid::createUuid(), QStringLiteral("a pinned text"), now}});
    store.addSnippet(QStringLiteral("Other"), QStringLiteral("another snippet"), std::nullopt);
    const ClipboardItem shown = store.items().first();

    // The first ask apart: it may work out what later asks reuse.
    double firstMs = -1;
    double longestMs = 0;
    double totalMs = 0;
    int asks = 0;
    bool suggested = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (int i = 0; i < 51; ++i) {
            timer.start();
            suggested = store.isSuggestedSnippet(shown);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (firstMs < 0) {
                firstMs = ms;
                continue;
            }
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++asks;
        }
    }
    state.counters["first_ms"] = firstMs;
    state.counters["per_row_state_ms"] = totalMs / std::max(asks, 1);
    state.counters["longest_later_ms"] = longestMs;
    state.counters["suggested"] = suggested ? 1 : 0;
    state.SetLabel(QStringLiteral("%1 KB").arg(state.range(0) / 1000).toStdString());
}
BENCHMARK(BM_SuggestionMarkPerRowState)->Apply(bench::atTextSizes);

// A pinned row's mark is judged by the newest copy of its text pasted
// again; the history (the argument: how many texts) has one in a hundred
// pasted again, and the pin's own copy lies at its very bottom.
void BM_PinMarkPerPaintedRow(benchmark::State& state)
{
    bench::QuietStore quiet;
    ClipboardManager& store = quiet.store;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto reusedOverDays = [&](ClipboardItem item) {
        item.timestamp = now.addDays(-3);
        item.suggestUseCount = 3;
        item.setSuggestFirstUseAt(item.timestamp);
        item.setSuggestLastUseAt(now);
        return item;
    };
    const int count = int(state.range(0));
    QList<ClipboardItem> items;
    items.reserve(count);
    for (int i = 0; i + 1 < count; ++i) {
        ClipboardItem item = ClipboardItem::makeText(QStringLiteral("history text number %1 of the bench").arg(i));
        items.append(i % 100 == 0 ? reusedOverDays(item) : item);
    }
    const QString pinned = QStringLiteral("Kind regards from all of us at the office, Sam.");
    items.append(reusedOverDays(ClipboardItem::makeText(pinned)));
    store.setItems(items);
    store.setQuickPins({QuickPin{QUuid::createUuid(), pinned, now}});

    bool marked = false;
    double totalMs = 0;
    int asks = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 100; ++i)
            marked = store.isSuggestedContent(pinned);
        totalMs += double(timer.nsecsElapsed()) / 1e6;
        asks += 100;
    }
    state.counters["per_row_ms"] = totalMs / std::max(asks, 1);
    state.counters["marked"] = marked ? 1 : 0;
}
BENCHMARK(BM_PinMarkPerPaintedRow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreen(argc, argv); }

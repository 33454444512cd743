// The picker with one long text among the user's own (state.range(0)
// characters; state.range(1) 1 for a text beyond Latin-1, 0 for plain
// ASCII) beside 10,000 history items and 3,000 short snippets: a key typed
// in the search with the long text a snippet, a pin of the long text and
// what the rows cost while it is pinned. Each up to the redrawn window, on
// the offscreen platform, so only our own work is measured. Settings are
// kept in memory: writing them is measured elsewhere.
#include "picker/PickerGeometry.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"

#include "support/LongTexts.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QString longText(qsizetype chars, bool beyondLatin1)
{
    return bench::repeatedTo(chars, beyondLatin1 ? QStringLiteral("Caf\u00e9 au lait: 5 \u20ac, the lazy dog's bill.\n")
                                                 : QStringLiteral("GET /index.html 200 the lazy dog's log line\n"));
}

struct Fixture : bench::QuietPicker {
    QImage frame{PickerGeometry::width, PickerGeometry::maximumHeight, QImage::Format_ARGB32_Premultiplied};
    QString text;

    // The long text a snippet, or the newest history item when `inHistory`.
    Fixture(const benchmark::State& state, bool inHistory)
        : text(longText(state.range(0), state.range(1) != 0))
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < 10000; ++i) {
            ClipboardItem item = ClipboardItem::makeText(QStringLiteral("history entry %1 about the budget").arg(i));
            item.foldForSearch();
            items.append(item);
        }
        if (inHistory)
            items.prepend(ClipboardItem::makeText(text));
        store.setItems(items);
        QList<PinnedSnippet> snippets;
        for (int i = 0; i < 3000; ++i) {
            PinnedSnippet s;
            s.id = QUuid::createUuid();
            s.title = QStringLiteral("Snippet %1").arg(i);
            s.content = QStringLiteral("Kind regards, signature number %1").arg(i);
            s.createdAt = QDateTime::currentDateTimeUtc();
            s.sortOrder = i;
            snippets.append(s);
        }
        if (!inHistory) {
            PinnedSnippet s;
            s.id = QUuid::createUuid();
            s.title = QStringLiteral("Server log");
            s.content = text;
            s.createdAt = QDateTime::currentDateTimeUtc();
            s.sortOrder = snippets.size();
            snippets.append(s);
        }
        store.setPinnedItems(snippets);
        makePicker();
        picker->showPicker();
        paint();
    }

    PickerViewModel& model() { return *picker->viewModel(); }

    void paint()
    {
        QCoreApplication::processEvents();
        QPainter painter(&frame);
        picker->window()->render(&painter);
    }
};

void textKinds(benchmark::internal::Benchmark* b)
{
    for (const int beyondLatin1 : {0, 1})
        for (const int chars : {10 * 1000, 1000 * 1000, 5 * 1000 * 1000})
            b->Args({chars, beyondLatin1});
    b->Unit(benchmark::kMillisecond)->Iterations(8);
}

// One more letter typed, then taken back, each up to the redrawn window;
// every snippet is searched whole, the long one too. With two history
// items chosen, the bar below the list follows the search as well.
void searchKeystroke(benchmark::State& state, bool withSelection)
{
    Fixture f(state, false);
    if (withSelection) {
        f.model().toggleSelection(f.store.items().at(1).id);
        f.model().toggleSelection(f.store.items().at(3).id);
    }
    QLineEdit* search = f.picker->view()->searchField();
    search->setText(QStringLiteral("lazy"));
    f.paint();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        search->setText(longer ? QStringLiteral("lazy d") : QStringLiteral("lazy"));
        f.paint();
    }
}

void BM_SearchKeyWithLongSnippet(benchmark::State& state) { searchKeystroke(state, false); }
BENCHMARK(BM_SearchKeyWithLongSnippet)->Apply(textKinds);

void BM_SearchKeyWithLongSnippetAndSelection(benchmark::State& state) { searchKeystroke(state, true); }
BENCHMARK(BM_SearchKeyWithLongSnippetAndSelection)->Apply(textKinds);

// The first key typed after the long snippet was saved anew (its text
// never searched before), up to the redrawn window.
void BM_FirstKeyAfterLongSnippetSaved(benchmark::State& state)
{
    Fixture f(state, false);
    QLineEdit* search = f.picker->view()->searchField();
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(QString());
        QList<PinnedSnippet> snippets = f.store.pinnedItems();
        snippets.last().content = QString(f.text.constData(), f.text.size());
        f.store.setPinnedItems(snippets);
        f.paint();
        state.ResumeTiming();
        search->setText(QStringLiteral("l"));
        f.paint();
    }
}
BENCHMARK(BM_FirstKeyAfterLongSnippetSaved)->Apply(textKinds);

// The pin button of the long history text, up to the redrawn window (the
// pin's row shows on top), and again to unpin it.
void BM_PinLongText(benchmark::State& state)
{
    Fixture f(state, true);
    const ClipboardItem item = f.store.items().first();
    for (auto _ : state) {
        f.model().togglePin(item);
        f.paint();
    }
    state.counters["pinned"] = double(f.store.quickPins().size());
}
BENCHMARK(BM_PinLongText)->Apply(textKinds);

// With the long text pinned: a copy that comes in while the picker shows,
// up to the redrawn window, each row asked again whether it is pinned.
void BM_CopyWhileLongTextPinned(benchmark::State& state)
{
    Fixture f(state, true);
    f.model().togglePin(f.store.items().first());
    f.paint();
    int copies = 0;
    for (auto _ : state) {
        QList<ClipboardItem> items = f.store.items();
        items.insert(1, ClipboardItem::makeText(QStringLiteral("copied while shown %1").arg(++copies)));
        f.store.setItems(items);
        f.paint();
    }
}
BENCHMARK(BM_CopyWhileLongTextPinned)->Apply(textKinds);

// With the long text pinned: the pointer moved onto another row, up to
// the redrawn window.
void BM_HoverWhileLongTextPinned(benchmark::State& state)
{
    Fixture f(state, true);
    f.model().togglePin(f.store.items().first());
    f.paint();
    int row = 1;
    for (auto _ : state) {
        row = row % 6 + 1;
        f.model().pointerEnteredRow(row);
        f.paint();
    }
}
BENCHMARK(BM_HoverWhileLongTextPinned)->Apply(textKinds);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

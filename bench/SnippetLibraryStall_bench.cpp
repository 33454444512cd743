// The longest the GUI thread stops answering for what the user does with a
// heavy snippet library, with the settings kept in a file as the program
// keeps them: a setting changed while a few megabytes of snippets are
// stored, a snippet's use counted, one of 3,000 snippets deleted (in
// Settings and in the picker), and Settings → Snippets opened over one long
// one-line snippet.
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "settings/SettingsServices.h"
#include "settings/SnippetsTab.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include "support/StallMeter.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include "settings/SettingsControls.h"
#include <QScrollArea>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// A minified JSON list of records on one line, `size` characters long.
QString oneLineJson(qsizetype size)
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"record %1\",\"tags\":[\"alpha\",\"beta\"],\"done\":false},").arg(i);
    text.truncate(size - 1);
    return text + QLatin1Char(']');
}

PinnedSnippet snippet(int i, const QString& content)
{
    PinnedSnippet s;
    s.id = QUuid::createUuid();
    s.title = QStringLiteral("Snippet %1").arg(i);
    s.content = content;
    s.createdAt = QDateTime::currentDateTimeUtc();
    s.sortOrder = i;
    return s;
}

// `small` short snippets and, when `bigMegabytes` is set, one long one-line
// snippet of that size first.
QList<PinnedSnippet> library(int small, double bigMegabytes)
{
    QList<PinnedSnippet> list;
    if (bigMegabytes > 0)
        list << snippet(0, oneLineJson(qsizetype(bigMegabytes * 1024 * 1024)));
    for (int i = 0; i < small; ++i)
        list << snippet(int(list.size()), QStringLiteral("Kind regards,\nsnippet number %1").arg(i));
    return list;
}

struct Store : bench::QuietStore {
    Store(int small, double bigMegabytes) : bench::QuietStore(bench::QuietStore::settingsInAFile())
    {
        store.setPinnedItems(library(small, bigMegabytes));
        store.savePinnedItems();
        bench::StallMeter::idle();
    }
};

// A setting changed (the picker's last tab), over a library holding one
// snippet of the argument's megabytes.
void BM_SettingChangedBesideBigSnippets(benchmark::State& state)
{
    Store f(10, double(state.range(0)));
    bench::StallMeter::Result result;
    bool snippets = false;
    for (auto _ : state) {
        snippets = !snippets;
        bench::StallMeter meter;
        result = meter.runOnce([&] {
            f.defaults.set(QStringLiteral("pickerLastTab"),
                           snippets ? QStringLiteral("snippets") : QStringLiteral("clipboard"));
        });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 MB snippet").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_SettingChangedBesideBigSnippets)->Arg(0)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(4);

// A snippet pasted: its use counted and the library stored.
void BM_SnippetUseCounted(benchmark::State& state)
{
    Store f(10, double(state.range(0)));
    const QUuid id = f.store.pinnedItems().last().id;
    bench::StallMeter::Result result;
    for (auto _ : state) {
        bench::StallMeter meter;
        result = meter.runOnce([&] { f.store.recordSnippetUse(id); });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 MB snippet").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_SnippetUseCounted)->Arg(0)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(4);

// Settings → Snippets as the settings window shows it.
struct ShownSnippetsTab {
    explicit ShownSnippetsTab(ClipboardManager& store)
    {
        services.store = &store;
        area.setWidgetResizable(true);
        area.resize(720, 640);
        tab = new SnippetsTab(services);
        area.setWidget(tab);
        area.show();
        area.grab();
    }
    SettingsServices services;
    QScrollArea area;
    SnippetsTab* tab = nullptr;
};

// One snippet in the middle of 3,000 deleted with its row's button, up to
// the tab painted again.
void BM_SnippetDeletedInSettings(benchmark::State& state)
{
    Store f(int(state.range(0)), double(state.range(1)));
    ShownSnippetsTab shown(f.store);
    bench::StallMeter::idle();
    bench::StallMeter::Result result;
    for (auto _ : state) {
        const QUuid id = f.store.pinnedItems().at(f.store.pinnedItems().size() / 2).id;
        bench::StallMeter meter;
        result = meter.runOnce([&] {
            shown.tab->deleteSnippet(id);
            shown.area.grab();
        });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 snippets, one of %2 MB").arg(state.range(0)).arg(state.range(1)).toStdString());
}
BENCHMARK(BM_SnippetDeletedInSettings)->Args({100, 0})->Args({3000, 0})->Args({3000, 5})->Unit(benchmark::kMillisecond)->Iterations(3);

// The same in the picker's Snippets tab.
void BM_SnippetDeletedInPicker(benchmark::State& state)
{
    struct Picker : bench::QuietPicker {
        Picker(int count, double bigMegabytes) : bench::QuietPicker(bench::QuietStore::settingsInAFile())
        {
            store.setPinnedItems(library(count, bigMegabytes));
            store.savePinnedItems();
            makePicker();
        }
    } f(int(state.range(0)), double(state.range(1)));
    f.picker->showPicker();
    f.picker->viewModel()->chooseTab(PickerTab::snippets);
    QImage frame(f.picker->window()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&frame);
        f.picker->window()->render(&painter);
    };
    paint();
    bench::StallMeter::idle();
    bench::StallMeter::Result result;
    for (auto _ : state) {
        const QUuid id = f.store.pinnedItems().at(f.store.pinnedItems().size() / 2).id;
        bench::StallMeter meter;
        result = meter.runOnce([&] {
            f.picker->viewModel()->removeSnippet(id);
            paint();
        });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 snippets, one of %2 MB").arg(state.range(0)).arg(state.range(1)).toStdString());
}
BENCHMARK(BM_SnippetDeletedInPicker)->Args({100, 0})->Args({3000, 0})->Args({3000, 5})->Unit(benchmark::kMillisecond)->Iterations(3);

// Settings → Snippets opened, up to its first painted frame, over a library
// with one one-line snippet of the argument's size in kilobytes.
void BM_SnippetsTabOpensOverALongLine(benchmark::State& state)
{
    Store f(10, double(state.range(0)) / 1024);
    bench::StallMeter::Result result;
    for (auto _ : state) {
        bench::StallMeter meter;
        std::unique_ptr<ShownSnippetsTab> shown;
        result = meter.runOnce([&] { shown = std::make_unique<ShownSnippetsTab>(f.store); });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 KB line").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_SnippetsTabOpensOverALongLine)->Arg(1290)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(2);

// With one one-line snippet of 5 MB in the library: a snippet added from
// the tab's editor, a small one edited, and the window's edge dragged,
// each up to the tab painted again.
void BM_SnippetsTabBesideALongLine(benchmark::State& state)
{
    Store f(10, 5);
    ShownSnippetsTab shown(f.store);
    SnippetsTab* tab = shown.tab;
    bench::StallMeter::idle();
    const int action = int(state.range(0));
    bench::StallMeter::Result result;
    int round = 0;
    for (auto _ : state) {
        ++round;
        bench::StallMeter meter;
        result = meter.runOnce([&] {
            if (action == 0) {
                tab->addButton()->click();
                tab->nameField()->setText(QStringLiteral("Added %1").arg(round));
                tab->contentField()->setPlainText(QStringLiteral("added text"));
                tab->confirmButton()->click();
            } else if (action == 1) {
                tab->editSnippet(f.store.pinnedItems().last().id);
                tab->contentField()->setPlainText(QStringLiteral("edited %1").arg(round));
                tab->confirmButton()->click();
            } else {
                shown.area.resize(shown.area.width() + (round % 2 ? 40 : -40), shown.area.height());
            }
            shown.area.grab();
        });
    }
    state.counters["stall_ms"] = result.longestMs;
    static const char* const names[] = {"add", "edit", "window edge dragged"};
    state.SetLabel(names[action]);
}
BENCHMARK(BM_SnippetsTabBesideALongLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

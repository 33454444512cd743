// The longest the GUI thread stops answering while the Privacy tab opens
// over a settings file with a great many excluded applications (as another
// tool may write it), and while the user scrolls through the list.
#include "platform/LoginItem.h"
#include "settings/ExcludedAppRows.h"
#include "settings/PrivacyTab.h"
#include "settings/SettingsServices.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/StallMeter.h"

#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;

namespace {

struct Fixture : bench::QuietStore {
    explicit Fixture(int excluded) : bench::QuietStore(bench::QuietStore::settingsInAFile())
    {
        StoreSettings settings = store.settings();
        for (int i = 0; i < excluded; ++i)
            settings.customExcludedBundleIDs.append(QStringLiteral("org.example.tool%1").arg(i));
        store.setSettings(settings);
    }
};

// The tab as the settings window shows it: in a scroll area of its size.
struct ShownPrivacyTab {
    explicit ShownPrivacyTab(SettingsServices& services) : tab(new PrivacyTab(services))
    {
        area.setWidgetResizable(true);
        area.resize(720, 640);
        area.setWidget(tab);
        area.show();
    }
    QScrollArea area;
    PrivacyTab* tab;
};

// Opening the tab: from its construction to its first painted frame.
void BM_PrivacyTabOpens(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    SettingsServices services;
    services.store = &f.store;
    bench::StallMeter::Result result;
    for (auto _ : state) {
        bench::StallMeter meter;
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(720, 640);
        result = meter.runOnce([&] {
            area.setWidget(new PrivacyTab(services));
            area.show();
            area.grab();
        });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 excluded; held by %2").arg(state.range(0)).arg(result.step).toStdString());
}
BENCHMARK(BM_PrivacyTabOpens)->Arg(10)->Arg(100)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Scrolling to the end of the tab ten times: each brings the next rows.
void BM_PrivacyTabScrolls(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    SettingsServices services;
    services.store = &f.store;
    bench::StallMeter::Result result;
    for (auto _ : state) {
        ShownPrivacyTab shown(services);
        QScrollArea& area = shown.area;
        PrivacyTab* tab = shown.tab;
        bench::StallMeter meter;
        int scrolls = 0;
        int made = tab->customRows()->madeRows();
        result = meter.runUntil([&] {
            if (tab->customRows()->madeRows() == made) {
                if (scrolls == 10)
                    return true;
                ++scrolls;
                area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
                made = -1;
            } else {
                made = tab->customRows()->madeRows();
            }
            return false;
        });
        state.counters["rows"] = tab->customRows()->madeRows();
    }
    state.counters["stall_ms"] = result.longestMs;
}
BENCHMARK(BM_PrivacyTabScrolls)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One application added to, or removed from, the list of n, with the
// list scrolled to its end (as a user who went there to add one).
void BM_PrivacyTabOneChange(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    SettingsServices services;
    services.store = &f.store;
    const bool add = state.range(1) == 1;
    bench::StallMeter::Result result;
    for (auto _ : state) {
        ShownPrivacyTab shown(services);
        QScrollArea& area = shown.area;
        PrivacyTab* tab = shown.tab;
        // Scrolled to the end of the list.
        area.grab();
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        bench::StallMeter settle;
        settle.runUntil([] { return false; }, std::chrono::milliseconds(200));
        area.grab();
        bench::StallMeter meter;
        result = meter.runOnce([&] {
            if (add)
                tab->addExcludedApp(QStringLiteral("org.example.added"));
            else
                tab->removeExcludedApp(QStringLiteral("org.example.tool0"));
            area.grab();
        });
        state.counters["rows"] = tab->customRows()->madeRows();
    }
    state.counters["stall_ms"] = result.longestMs;
    state.SetLabel(QStringLiteral("%1 excluded, %2").arg(state.range(0)).arg(add ? "add" : "remove").toStdString());
}
BENCHMARK(BM_PrivacyTabOneChange)
    ->ArgsProduct({{100, 3000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

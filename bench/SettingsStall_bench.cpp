// The longest the GUI thread stops answering while the Privacy tab opens
// over a settings file with a great many excluded applications (as another
// tool may write it), and while the user scrolls through the list.
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/ExcludedAppRows.h"
#include "settings/PrivacyTab.h"
#include "settings/SettingsServices.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "support/OffscreenBenchMain.h"
#include "support/StallMeter.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;

namespace {

struct Fixture {
    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    std::unique_ptr<ClipboardManager> store;

    explicit Fixture(int excluded)
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings t;
        t.pollMs = 3600 * 1000;
        t.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr, dir.path(), t});
        StoreSettings settings = store->settings();
        for (int i = 0; i < excluded; ++i)
            settings.customExcludedBundleIDs.append(QStringLiteral("org.example.tool%1").arg(i));
        store->setSettings(settings);
    }
};

// Opening the tab: from its construction to its first painted frame.
void BM_PrivacyTabOpens(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    SettingsServices services;
    services.store = f.store.get();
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
BENCHMARK(BM_PrivacyTabOpens)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Scrolling to the end of the tab ten times: each brings the next rows.
void BM_PrivacyTabScrolls(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    SettingsServices services;
    services.store = f.store.get();
    bench::StallMeter::Result result;
    for (auto _ : state) {
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(720, 640);
        auto* tab = new PrivacyTab(services);
        area.setWidget(tab);
        area.show();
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

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

// What one keystroke costs in the Snippets tab's editor while it holds a
// snippet of 10 KB, 1 MB and 5 MB: the key's own handling and everything
// the editor runs on the change, measured per key.
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/SettingsServices.h"
#include "settings/SnippetsTab.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "support/EditorTyping.h"
#include "support/OffscreenBenchMain.h"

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

    explicit Fixture(qsizetype bytes)
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings t;
        t.pollMs = 3600 * 1000;
        t.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr, dir.path(), t});
        store->addSnippet(QStringLiteral("Long"), bench::proseOf(bytes), std::nullopt);
    }
};

// Typing 40 letters then erasing 10, into the middle of the snippet.
void BM_SnippetEditorKeystroke(benchmark::State& state)
{
    Fixture f(state.range(0));
    SettingsServices services;
    services.store = f.store.get();
    SnippetsTab tab(services);
    tab.resize(720, 640);
    tab.show();
    tab.editSnippet(f.store->pinnedItems().first().id);
    bench::timeKeystrokesInTheMiddle(state, tab.contentField());
}
BENCHMARK(BM_SnippetEditorKeystroke)
    ->Arg(10 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(5 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

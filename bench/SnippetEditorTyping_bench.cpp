// What one keystroke costs in the Snippets tab's editor while it holds a
// snippet of 10 KB, 1 MB and 5 MB: the key's own handling and everything
// the editor runs on the change, measured per key.
#include "settings/SettingsServices.h"
#include "settings/SnippetsTab.h"
#include "support/EditorTyping.h"
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Typing 40 letters then erasing 10, into the middle of the snippet.
void BM_SnippetEditorKeystroke(benchmark::State& state)
{
    bench::QuietStore quiet;
    quiet.store.addSnippet(QStringLiteral("Long"), bench::proseOf(state.range(0)), std::nullopt);
    SettingsServices services;
    services.store = &quiet.store;
    SnippetsTab tab(services);
    tab.resize(720, 640);
    tab.show();
    tab.editSnippet(quiet.store.pinnedItems().first().id);
    bench::timeKeystrokesInTheMiddle(state, tab.contentField());
}
BENCHMARK(BM_SnippetEditorKeystroke)->Apply(bench::atTextSizes);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

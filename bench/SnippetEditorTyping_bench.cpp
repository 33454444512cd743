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
#include "support/OffscreenBenchMain.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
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
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again.\n");
        QString content;
        content.reserve(bytes + line.size());
        while (content.size() < bytes)
            content += line;
        store->addSnippet(QStringLiteral("Long"), content, std::nullopt);
    }
};

void typeKey(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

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
    QPlainTextEdit* editor = tab.contentField();
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);
    QCoreApplication::processEvents();

    double longestMs = 0;
    double totalMs = 0;
    int keys = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (int i = 0; i < 50; ++i) {
            timer.start();
            if (i < 40)
                typeKey(editor, Qt::Key_A, QStringLiteral("a"));
            else
                typeKey(editor, Qt::Key_Backspace, QString());
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++keys;
        }
    }
    state.counters["per_key_ms"] = totalMs / std::max(keys, 1);
    state.counters["longest_key_ms"] = longestMs;
    state.SetLabel(QStringLiteral("%1 KB").arg(state.range(0) / 1000).toStdString());
}
BENCHMARK(BM_SnippetEditorKeystroke)
    ->Arg(10 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(5 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

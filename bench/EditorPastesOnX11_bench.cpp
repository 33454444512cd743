// The longest the GUI thread stays deaf when the user pastes another
// program's copy of 5.5 MB of lines (held by xclip, on a real X server)
// into the program's editors of a text, by each way the editor was left
// reading Qt's clipboard: Ctrl+V into the plain editors (Settings' snippet
// content, the report's description, the Edit card and snippet editors, a
// board row's inline editor) and into one-line fields, the menu's Paste in
// Add Text, and opening a one-line field's menu. Runs until the editor
// holds the text (or the menu is built).
//
// Second argument: 0 the editor reads Qt's clipboard, as before the watch
// was handed to every editor (for the field's menu, Qt's own menu); 1 it
// takes the copy as the clipboard watch read it, as the program does.
// The menu's row is the read alone; in the others the stall also holds
// putting the text in (megabytes laid out in a plain editor, a line of
// 32,767 characters in a field). Goal: no stall over 100 ms.
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "picker/DialogTextEditor.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/DiagnosticLogger.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/PlainTextContent.h"
#include "ui/WatchedClipboard.h"
#include "ui/WatchedPasteLineEdit.h"

#include "support/ForeignCopy.h"
#include "support/LongTexts.h"
#include "support/OffscreenBenchMain.h"
#include "support/StallMeter.h"
#include "support/X11BenchDisplay.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane;
using quorvane::bench::StallMeter;

namespace {

enum Row { plainEditor, cardEditor, boardInlineEditor, addTextMenuPaste, lineField, lineFieldMenu };

void BM_PasteForeignCopy(benchmark::State& state)
{
    const Row row = Row(state.range(0));
    const bool watched = state.range(1) == 1;
    const QString text = bench::proseOf(5'500'000);
    const bench::ForeignCopy copy(text);
    if (!copy.isWritten()) {
        state.SkipWithError("could not write the text");
        return;
    }
    X11Pasteboard pasteboard;
    WatchedClipboard::install(watched ? &pasteboard : nullptr);
    for (auto _ : state) {
        std::unique_ptr<QWidget> editor;
        switch (row) {
        case plainEditor:
            editor = std::make_unique<CutLinesTextEdit>();
            break;
        case cardEditor:
            editor = std::make_unique<DialogTextEditor>(13, 8, 140, 320);
            break;
        case boardInlineEditor:
            editor = std::make_unique<BoardInlineEditor>();
            break;
        case addTextMenuPaste:
            editor = std::make_unique<HighlightedTextEditor>();
            break;
        case lineField:
        case lineFieldMenu:
            editor = std::make_unique<WatchedPasteLineEdit>();
            break;
        }
        editor->resize(480, 300);
        editor->show();
        editor->activateWindow();
        editor->setFocus();
        const auto owner = copy.own(pasteboard);
        StallMeter::idle();
        StallMeter meter;
        std::unique_ptr<QMenu> menu;
        auto* plain = qobject_cast<QPlainTextEdit*>(editor.get());
        auto* field = qobject_cast<QLineEdit*>(editor.get());
        // Run from the event loop, as a click or a key is, so that the
        // meter sees it.
        QTimer::singleShot(0, editor.get(), [&] {
            switch (row) {
            case addTextMenuPaste:
                // What the menu's Paste calls.
                plain->paste();
                break;
            case lineFieldMenu:
                menu.reset(watched ? static_cast<WatchedPasteLineEdit*>(field)->createContextMenu()
                                   : field->QLineEdit::createStandardContextMenu());
                break;
            default:
                QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
                break;
            }
        });
        const StallMeter::Result result = meter.runUntil(
            [&] {
                if (menu)
                    return true;
                if (field)
                    return !field->text().isEmpty();
                if (auto* split = qobject_cast<HighlightedTextEditor*>(plain))
                    return !split->isLoading() && split->document()->characterCount() == text.size() + 1
                           && split->isAnalysisCurrent();
                return plain->document()->characterCount() > text.size();
            },
            std::chrono::minutes(2));
        state.counters["stall_ms"] = result.longestMs;
        state.counters["total_ms"] = result.totalMs;
        state.counters["finished"] = result.finished ? 1 : 0;
        state.SetLabel(result.step.toStdString());
        menu.reset();
        editor.reset();
        StallMeter::idle(std::chrono::milliseconds(300));
    }
    WatchedClipboard::install(nullptr);
}
BENCHMARK(BM_PasteForeignCopy)
    ->ArgsProduct({{plainEditor, cardEditor, boardInlineEditor, addTextMenuPaste, lineField, lineFieldMenu}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const bench::X11BenchDisplay display("EditorPastesOnX11_bench", argv[0], /*withWindowManager=*/true);
    if (!display.ready())
        return 0;
    QApplication app(argc, argv);
    DiagnosticLogger::shared().setLogDirectory(display.path());
    return bench::runBenchmarks(argc, argv);
}

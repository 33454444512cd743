// What one keystroke costs in the report form's description while it holds
// 10 KB, 1 MB and 5 MB of text: the key's own handling and the form's check
// of the length limit and the Send button, measured per key.
#include "report/BugReportForm.h"
#include "store/DiagnosticLogger.h"
#include "support/OffscreenBenchMain.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quorvane;

namespace {

void typeKey(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Typing 40 letters then erasing 10, into the middle of the description.
void BM_ReportFormKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again.\n");
    QString content;
    content.reserve(state.range(0) + line.size());
    while (content.size() < state.range(0))
        content += line;

    BugReportForm form(BugReportForm::Services{}, {});
    form.resize(520, 640);
    form.show();
    QPlainTextEdit* editor = form.descriptionEdit();
    editor->setPlainText(content);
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
BENCHMARK(BM_ReportFormKeystroke)
    ->Arg(10 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(5 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

// What one keystroke costs in the report form's description while it holds
// 10 KB, 1 MB and 5 MB of text: the key's own handling and the form's check
// of the length limit and the Send button, measured per key.
#include "report/BugReportForm.h"
#include "store/DiagnosticLogger.h"
#include "support/EditorTyping.h"
#include "support/OffscreenBenchMain.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Typing 40 letters then erasing 10, into the middle of the description.
void BM_ReportFormKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    BugReportForm form(BugReportForm::Services{}, {});
    form.resize(520, 640);
    form.show();
    QPlainTextEdit* editor = form.descriptionEdit();
    editor->setPlainText(bench::proseOf(state.range(0)));
    bench::timeKeystrokesInTheMiddle(state, editor);
}
BENCHMARK(BM_ReportFormKeystroke)->Apply(bench::atTextSizes);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

// The longest the GUI thread stays deaf while the item menu opens over a
// large text, while each text tool makes its result from it, and while an
// editor holds it: a right click, a transform or an open editor must never
// freeze the windows and the keys. The texts are those users copy: lines
// that each hold an address, a phone number, a date and a link (5.5 MB),
// and a list of links (4.4 MB).
//
// Reported per path: stall_ms, the longest wait of the event loop from the
// action until its result is in the history (the menu: until it is shown
// and painted), and total_ms. The editors report busy_pct, the share of a
// core the GUI thread spends while an editor only sits open with the text.
#include "support/OffscreenBenchMain.h"
#include "support/StallMeter.h"
#include "picker/ContentEditorDialog.h"
#include "picker/DialogTextEditor.h"
#include "picker/actions/ItemActions.h"
#include "picker/actions/ItemMenuModel.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/BackgroundPlainText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace quorvane;
using bench::StallMeter;

namespace {

enum Shape { mixed, links };

QString line(Shape shape, int i)
{
    if (shape == links)
        return QStringLiteral("https://example.com/articles/%1/how-to-keep-a-clipboard-history-%2\n").arg(i).arg(i % 97);
    return QStringLiteral("Line %1: mail ann%1@example.com or call +1 (555) 123-%2 before March %3, 2025; "
                          "see https://example.com/page/%1 for more.\n")
        .arg(i)
        .arg(1000 + i % 9000)
        .arg(1 + i % 28);
}

QString text(Shape shape)
{
    const qsizetype size = shape == links ? 4400 * 1000 : 5500 * 1000;
    QString out;
    out.reserve(size + 200);
    for (int i = 0; out.size() < size; ++i)
        out += line(shape, i);
    return out;
}

// What ran, on which text, and what held the loop for the longest.
void label(benchmark::State& state, const char* what, const QString& step)
{
    state.SetLabel(QStringLiteral("%1, %2 (longest: %3)")
                       .arg(QLatin1String(what),
                            state.range(0) == links ? QStringLiteral("4.4 MB of links") : QStringLiteral("5.5 MB mixed"),
                            step)
                       .toStdString());
}

void report(benchmark::State& state, const StallMeter::Result& r, QString& step)
{
    step = r.step;
    state.counters["stall_ms"] = r.longestMs;
    state.counters["total_ms"] = r.totalMs;
    if (!r.finished)
        state.SkipWithError("the path did not finish");
}

// A store on in-memory ports, holding the text, and the item tools on it.
struct Tools {
    Tools()
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings timings;
        timings.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), timings});
        ItemTools::Services s;
        s.store = store.get();
        s.tempDir = dir.path();
        s.contentEditor = true;
        tools = std::make_unique<ItemTools>(s);
    }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<ItemTools> tools;
};

const ItemMenuEntry* findIn(const QList<ItemMenuEntry>& entries, ItemAction action)
{
    for (const ItemMenuEntry& e : entries) {
        if (e.action == action)
            return &e;
        if (const ItemMenuEntry* inner = findIn(e.children, action))
            return inner;
    }
    return nullptr;
}

// The menu from the right click until it is on screen and painted.
void BM_ItemMenu(benchmark::State& state)
{
    Tools t;
    const ClipboardItem item = ClipboardItem::makeText(text(Shape(state.range(0))));
    t.store->setItems({item});
    QString step;
    for (auto _ : state) {
        QMenu* menu = nullptr;
        bool painted = false;
        StallMeter meter;
        const StallMeter::Result r = meter.runUntil([&] {
            if (!menu) {
                menu = t.tools->showItemMenu(item, QPoint(200, 200));
                return false;
            }
            if (!painted && menu->isVisible()) {
                // A paint forced now stands for the one the window system
                // asks for; the menu's layout is done by then.
                menu->repaint();
                painted = true;
            }
            return painted;
        });
        report(state, r, step);
        menu->close();
        QCoreApplication::processEvents();
    }
    label(state, "item menu", step);
}
BENCHMARK(BM_ItemMenu)->Arg(mixed)->Arg(links)->Iterations(3)->Unit(benchmark::kMillisecond);

// One text tool from the chosen entry until its result is the history's
// top item.
void BM_TextTool(benchmark::State& state)
{
    static const struct {
        ItemAction action;
        QString value;
        const char* name;
    } tools[] = {
        {ItemAction::toUppercase, {}, "UPPERCASE"},
        {ItemAction::toLowercase, {}, "lowercase"},
        {ItemAction::toTitleCase, {}, "Title Case"},
        {ItemAction::removeLineBreaks, {}, "Remove Line Breaks"},
        {ItemAction::cleanUpFormatting, {}, "Clean Up Formatting"},
        {ItemAction::extract, QStringLiteral("links"), "Extract links"},
        {ItemAction::extract, QStringLiteral("dates"), "Extract dates"},
    };
    const auto& tool = tools[state.range(1)];
    Tools t;
    const ClipboardItem item = ClipboardItem::makeText(text(Shape(state.range(0))));
    ItemMenuEntry entry;
    entry.action = tool.action;
    entry.value = tool.value;
    QString step;
    for (auto _ : state) {
        t.store->setItems({item});
        StallMeter meter;
        bool started = false;
        const StallMeter::Result r = meter.runUntil([&] {
            if (!started) {
                t.tools->actions().perform(item, entry, QPoint());
                started = true;
            }
            return t.store->items().size() > 1;
        });
        report(state, r, step);
    }
    label(state, tool.name, step);
}
BENCHMARK(BM_TextTool)
    ->ArgsProduct({{mixed}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgsProduct({{links}, {0, 3, 5}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The share of a core the GUI thread spends over `ms` while only the event
// loop runs.
double busyShare(int ms)
{
    const double cpu = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    // A loop that sleeps while nothing happens, as the program's own.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (threadCpuMs() - cpu) / double(wall.elapsed());
}

// The picker's content editor opened on the text (stall_ms), then left
// open with the caret in the text (busy_pct).
void BM_ContentEditorOpen(benchmark::State& state)
{
    const QString content = text(Shape(state.range(0)));
    QString step;
    for (auto _ : state) {
        QWidget picker;
        picker.resize(620, 520);
        picker.show();
        // The caret blinks only in the active window, as in the picker.
        picker.activateWindow();
        StallMeter(std::chrono::milliseconds(50)).runUntil([&] { return picker.isActiveWindow(); },
                                                           std::chrono::seconds(5));
        ContentEditorDialog* editor = nullptr;
        auto meter = std::make_unique<StallMeter>();
        const StallMeter::Result r = meter->runUntil([&] {
            if (!editor) {
                editor = new ContentEditorDialog(content, &picker);
                editor->setGeometry(picker.rect());
                editor->show();
                return false;
            }
            // Until the text is in and the caret in it.
            return editor->editor()->hasFocus() && !editor->editor()->isLoadingText();
        });
        report(state, r, step);
        meter.reset();
        state.counters["busy_pct"] = busyShare(3000);
    }
    label(state, "content editor", step);
}
BENCHMARK(BM_ContentEditorOpen)->Arg(mixed)->Arg(links)->Iterations(1)->Unit(benchmark::kMillisecond);

// The preview of the text item, open with its text view.
void BM_TextPreviewOpen(benchmark::State& state)
{
    Tools t;
    const ClipboardItem item = ClipboardItem::makeText(text(Shape(state.range(0))));
    QString step;
    for (auto _ : state) {
        bool started = false;
        auto meter = std::make_unique<StallMeter>();
        const StallMeter::Result r = meter->runUntil([&] {
            if (!started) {
                t.tools->preview().show(item);
                started = true;
                return false;
            }
            // Until the window is up with its text in.
            return t.tools->preview().window() && t.tools->preview().window()->isVisible()
                   && !BackgroundPlainText::isLoading(t.tools->preview().window()->textView());
        });
        report(state, r, step);
        meter.reset();
        state.counters["busy_pct"] = busyShare(3000);
        t.tools->preview().dismiss();
    }
    label(state, "text preview", step);
}
BENCHMARK(BM_TextPreviewOpen)->Arg(mixed)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

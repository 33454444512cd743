// The picker over a large history of texts (the argument: how many): one
// keystroke in the search field up to the redrawn window, and opening the
// picker up to its first painted frame. The offscreen platform, so only our
// own work is measured. A frame is 16 ms.
#include "ScratchBoardLibrary.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerListModel.h"
#include "picker/PickerView.h"
#include "picker/PickerWindow.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakePointerWatcher.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include "support/OffscreenBenchMain.h"
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Texts that differ from one another as a real history does: words drawn
// from a small vocabulary, mixed case, a number, now and then a link.
QString historyText(int i)
{
    static const char* const words[] = {"Meeting", "notes",  "about",   "the",    "Quarterly", "budget", "review",
                                        "send",    "invoice", "Server", "restart", "failed",   "because", "disk",
                                        "quota",   "Berlin",  "office", "draft",   "reply",    "customer"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    QString text;
    const int length = 8 + i % 17;
    for (int w = 0; w < length; ++w) {
        text += QLatin1String(words[(i * 7 + w * 13 + w * w) % wordCount]);
        text += QLatin1Char(' ');
    }
    text += QString::number(i);
    if (i % 5 == 0)
        text += QStringLiteral(" https://example.org/ticket/%1").arg(i);
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakePointerWatcher pointer;
    FakeCompositorProbe compositor{false};
    UserDefaults defaults;
    std::unique_ptr<ClipboardManager> store;
    test::ScratchBoardLibrary boards;
    std::unique_ptr<PickerWindow> picker;
    QImage frame{PickerGeometry::width, PickerGeometry::maximumHeight, QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(int count)
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings t;
        t.pollMs = 3600 * 1000;
        t.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr, dir.path(), t});
        QList<ClipboardItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            ClipboardItem item = ClipboardItem::makeText(historyText(i));
            item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
            // As an item restored from the saved history is.
            item.foldForSearch();
            items.append(item);
        }
        store->setItems(items);
        front.setFrontmost(FrontApp{42, QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral("editor"), 4242});
        PickerWindow::Services services;
        services.store = store.get();
        services.frontApplication = &front;
        services.pointerWatcher = &pointer;
        services.compositor = &compositor;
        services.defaults = &defaults;
        services.boards.library = boards.get();
        picker = std::make_unique<PickerWindow>(services);
    }

    void paint()
    {
        QPainter painter(&frame);
        picker->window()->render(&painter);
    }
};

// Typing one more letter, then taking it back, each up to the redrawn
// window. "ser" keeps about a third of the rows, "serv" a little fewer;
// "budget r" and "budget re" keep few.
void searchKeystroke(benchmark::State& state, const QString& shorter, const QString& longer)
{
    Fixture f(int(state.range(0)));
    f.picker->showPicker();
    QLineEdit* search = f.picker->view()->searchField();
    search->setText(shorter);
    f.paint();
    bool useLonger = false;
    for (auto _ : state) {
        useLonger = !useLonger;
        search->setText(useLonger ? longer : shorter);
        f.paint();
    }
    state.counters["rows"] = f.picker->view()->listView()->listModel().plan().size();
}

void BM_SearchKeystrokeBroad(benchmark::State& state)
{
    searchKeystroke(state, QStringLiteral("ser"), QStringLiteral("serv"));
}
BENCHMARK(BM_SearchKeystrokeBroad)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeNarrow(benchmark::State& state)
{
    searchKeystroke(state, QStringLiteral("budget r"), QStringLiteral("budget re"));
}
BENCHMARK(BM_SearchKeystrokeNarrow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The first letter of a search and its removal: every row stays or comes
// back.
void BM_SearchFirstLetter(benchmark::State& state)
{
    searchKeystroke(state, QString(), QStringLiteral("e"));
}
BENCHMARK(BM_SearchFirstLetter)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The held shortcut up to the first painted frame.
void BM_OpenFirstFrame(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        f.picker->showPicker();
        f.paint();
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstFrame)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

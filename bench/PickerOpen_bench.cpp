// What opening the picker costs: from the held Ctrl+V (the showPicker call)
// to the window on screen with its rows and to its first painted frame, and
// one keystroke in the search field over the same history. 200 history items of which 50 are pictures,
// a few pins and snippets; the offscreen platform, so only our own work is
// measured.
#include "ScratchBoardLibrary.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerListModel.h"
#include "picker/PickerView.h"
#include "picker/PickerWindow.h"
#include "platform/Clock.h"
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

QImage screenshot(int seed)
{
    QImage img(1280, 800, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(seed * 7 % 360, 90, 200));
    QPainter p(&img);
    for (int i = 0; i < 20; ++i)
        p.fillRect((seed * 31 + i * 57) % 1200, (i * 41) % 760, 80, 40, QColor::fromHsv(i * 17 % 360, 200, 120));
    return img;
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

    Fixture()
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings t;
        t.pollMs = 3600 * 1000;
        t.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, nullptr, dir.path(), t});

        QList<ClipboardItem> items;
        for (int i = 0; i < 200; ++i) {
            if (i % 4 == 3) {
                items.append(ClipboardItem::makeImage(ImageHandle::fromImage(screenshot(i))));
            } else {
                ClipboardItem item = ClipboardItem::makeText(
                    QStringLiteral("Copied line %1: the quick brown fox jumps over the lazy dog, "
                                   "then over the fence near https://example.org/page/%1")
                        .arg(i));
                item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
                items.append(item);
            }
        }
        store->setItems(items);
        QList<QuickPin> pins;
        for (int i = 0; i < 5; ++i)
            pins.append(QuickPin::make(QStringLiteral("pinned text %1").arg(i), QDateTime::currentDateTimeUtc()));
        store->setQuickPins(pins);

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
};

void BM_ShowPicker(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.picker->showPicker();
        benchmark::DoNotOptimize(f.picker->view()->listView()->listModel().rowCount());
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPicker)->Unit(benchmark::kMillisecond);

// The same, up to the first frame: every visible row painted, thumbnails
// and previews included.
void BM_ShowPickerFirstFrame(benchmark::State& state)
{
    Fixture f;
    QImage frame(PickerGeometry::width, PickerGeometry::maximumHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        f.picker->showPicker();
        // What the event loop does before a frame: layouts asked for by
        // the show.
        QCoreApplication::sendPostedEvents();
        QPainter painter(&frame);
        f.picker->window()->render(&painter);
        painter.end();
        state.PauseTiming();
        f.picker->hidePicker();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowPickerFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    Fixture f;
    f.picker->showPicker();
    QLineEdit* search = f.picker->view()->searchField();
    search->setText(QStringLiteral("fo"));
    bool longer = false;
    for (auto _ : state) {
        // One character typed, then taken back: each is one keystroke.
        longer = !longer;
        search->setText(longer ? QStringLiteral("fox") : QStringLiteral("fo"));
        benchmark::DoNotOptimize(f.picker->view()->listView()->listModel().rowCount());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

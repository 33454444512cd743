// What opening the board panel costs: a board of 200 items of which 50 are
// pictures, from show to the rows built and to the first painted frame,
// and one keystroke in the panel's search; and a board of 10,000 items,
// which should cost about the same, as only the rows in view are made.
// The offscreen platform, so only our own work is measured.
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"

#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/Screenshots.h"
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

struct Fixture : bench::QuietStore {
    std::unique_ptr<BoardStore> library;
    std::unique_ptr<BoardSession> session;

    explicit Fixture(int count = 200)
    {
        library = std::make_unique<BoardStore>(dir.path() + QStringLiteral("/Boards"));
        session = std::make_unique<BoardSession>();
        session->setBoardStore(library.get());
        defaults.set(BoardItemListView::hintSeenKey, true);

        QList<BoardItem> items;
        for (int i = 0; i < count; ++i) {
            BoardItem item;
            if (i % 4 == 3 && i < 200) {
                const auto saved = library->saveAssetData(session->workingBoardId(),
                                                          bench::png(bench::windowScreenshot(i)), QStringLiteral("png"));
                item.type = BoardItemType::image;
                item.label = QStringLiteral("Screenshot %1").arg(i);
                item.assetFilename = saved ? saved->filename : QString();
                item.fileSize = saved ? saved->size : 0;
                item.mimeType = QStringLiteral("image/png");
            } else {
                item.content = QStringLiteral("Demo line %1: the quick brown fox jumps over the lazy dog, "
                                              "then over the fence near https://example.org/page/%1")
                                   .arg(i);
                item.label = item.content.left(40);
            }
            items.append(item);
        }
        session->setItems(items);
        session->start();
    }

    // A panel window holding a fresh view, as each opening builds one.
    std::unique_ptr<FocusableBoardPanel> open()
    {
        auto panel = std::make_unique<FocusableBoardPanel>();
        auto* layout = new QVBoxLayout(panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        BoardOverlayView::Services s;
        s.session = session.get();
        s.library = library.get();
        s.store = &store;
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        layout->addWidget(new BoardOverlayView(s, panel.get()));
        panel->resize(510, 765);
        panel->show();
        return panel;
    }
};

void openPanel(benchmark::State& state, int count)
{
    Fixture f(count);
    for (auto _ : state) {
        auto panel = f.open();
        benchmark::DoNotOptimize(panel->findChild<BoardItemListView*>()->rows().size());
        state.PauseTiming();
        panel.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_OpenBoardPanel(benchmark::State& state) { openPanel(state, 200); }
BENCHMARK(BM_OpenBoardPanel)->Unit(benchmark::kMillisecond);

void BM_OpenLargeBoardPanel(benchmark::State& state) { openPanel(state, 10000); }
BENCHMARK(BM_OpenLargeBoardPanel)->Unit(benchmark::kMillisecond);

// The same, up to the first frame: the visible rows painted.
void BM_OpenBoardPanelFirstFrame(benchmark::State& state)
{
    Fixture f;
    QImage frame(510, 765, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto panel = f.open();
        // What the event loop does before a frame: layouts asked for by
        // the show.
        QCoreApplication::sendPostedEvents();
        QPainter painter(&frame);
        panel->render(&painter);
        painter.end();
        state.PauseTiming();
        // Rows made for the first frame: those in view.
        state.counters["rows"] = double(panel->findChild<BoardItemListView*>()->rows().size());
        panel.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBoardPanelFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BoardSearchKeystroke(benchmark::State& state)
{
    Fixture f;
    auto panel = f.open();
    QLineEdit* search = panel->findChild<BoardItemListView*>()->searchField();
    search->setText(QStringLiteral("fo"));
    bool longer = false;
    for (auto _ : state) {
        // One character typed, then taken back: each is one keystroke.
        longer = !longer;
        search->setText(longer ? QStringLiteral("fox") : QStringLiteral("fo"));
        benchmark::DoNotOptimize(panel->findChild<BoardItemListView*>()->rows().size());
    }
}
BENCHMARK(BM_BoardSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreenWindows(argc, argv);
}

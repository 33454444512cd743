// Cutting the subject out of a full-HD photo-like picture: the subject
// search (GrabCut on its scaled work copy, run on a worker thread) and
// laying the mask onto the full picture.
#include "picker/actions/BackgroundRemover.h"
#include "platform/opencv/GrabCutSegmenter.h"
#include "support/OffscreenBenchMain.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

using namespace quorvane;

namespace {

// 1920 x 1080: a soft grey-blue wall with some grain, and in front of it a
// textured orange shape, as a product shot looks.
const QImage& productShot()
{
    static const QImage image = [] {
        QImage out(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&out);
        QLinearGradient wall(0, 0, 0, 1080);
        wall.setColorAt(0, QColor(200, 210, 225));
        wall.setColorAt(1, QColor(160, 170, 190));
        painter.fillRect(out.rect(), wall);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 120, 40));
        painter.drawEllipse(QPointF(960, 560), 380, 330);
        painter.setBrush(QColor(120, 60, 20));
        painter.drawRoundedRect(QRectF(860, 180, 200, 120), 30, 30);
        painter.end();
        QRandomGenerator grain(7);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const int n = int(grain.bounded(11)) - 5;
                const QRgb p = line[x];
                line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
            }
        }
        return out;
    }();
    return image;
}

void BM_SegmentFullHD(benchmark::State& state)
{
    GrabCutSegmenter segmenter;
    for (auto _ : state) {
        const ForegroundMask mask = segmenter.segment(productShot());
        if (mask.status != ForegroundMask::Status::found)
            state.SkipWithError("no subject found");
        benchmark::DoNotOptimize(mask.mask.constBits());
    }
}
BENCHMARK(BM_SegmentFullHD)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CutOutFullHD(benchmark::State& state)
{
    const ForegroundMask mask = GrabCutSegmenter().segment(productShot());
    for (auto _ : state) {
        const QImage cut = BackgroundRemover::cutOut(productShot(), mask.mask);
        benchmark::DoNotOptimize(cut.constBits());
    }
}
BENCHMARK(BM_CutOutFullHD)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::bench::runOffscreen(argc, argv);
}

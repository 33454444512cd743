#include "platform/opencv/GrabCutSegmenter.h"
#include "platform/ScaledImageRead.h"

#include <QHash>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace quorvane {

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The picture at most `side` pixels on its longer side, transparency laid
// over white (as a cut-out shows on a page), three bytes a pixel.
QImage workCopy(const QImage& image, int side)
{
    QImage source = image;
    source.setDevicePixelRatio(1.0);
    if (source.width() > side || source.height() > side)
        source = scaledSmoothly(source, QSize(side, side), Qt::KeepAspectRatio);
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
    }
    return flat.convertToFormat(QImage::Format_RGB888);
}

// The colours of the picture's outer ring, `ring` pixels deep: each colour
// that covers a fair share of the ring, averaged within its bin. A plain
// background gives one colour, a gradient or a two-tone wall a few.
QList<Rgb> edgeColours(const QImage& image, int ring)
{
    constexpr int binShift = 5; // 8 levels a channel
    struct Bin {
        double r = 0, g = 0, b = 0;
        int count = 0;
    };
    QHash<int, Bin> bins;
    int samples = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const bool edgeRow = y < ring || y >= image.height() - ring;
        for (int x = 0; x < image.width(); ++x) {
            if (!edgeRow && x >= ring && x < image.width() - ring) {
                x = image.width() - ring - 1; // jump to the right edge
                continue;
            }
            const uchar* px = line + 3 * x;
            Bin& bin = bins[(px[0] >> binShift) << 6 | (px[1] >> binShift) << 3 | (px[2] >> binShift)];
            bin.r += px[0];
            bin.g += px[1];
            bin.b += px[2];
            ++bin.count;
            ++samples;
        }
    }
    QList<Bin> kept;
    for (const Bin& bin : std::as_const(bins))
        if (bin.count * 50 >= samples) // at least 2 % of the ring
            kept.append(bin);
    std::sort(kept.begin(), kept.end(), [](const Bin& a, const Bin& b) { return a.count > b.count; });
    QList<Rgb> colours;
    for (const Bin& bin : kept.mid(0, 16))
        colours.append({bin.r / bin.count, bin.g / bin.count, bin.b / bin.count});
    return colours;
}

bool looksLikeBackground(const uchar* px, const QList<Rgb>& colours, double tolerance)
{
    const double limit = tolerance * tolerance;
    for (const Rgb& c : colours) {
        const double dr = px[0] - c.r, dg = px[1] - c.g, db = px[2] - c.b;
        if (dr * dr + dg * dg + db * db <= limit)
            return true;
    }
    return false;
}

} // namespace

ForegroundMask GrabCutSegmenter::segment(const QImage& image)
{
    if (image.isNull())
        return ForegroundMask::failure(QStringLiteral("empty picture"));
    // Too small to tell a subject from its surroundings.
    if (image.width() < 8 || image.height() < 8)
        return ForegroundMask::none();

    try {
        QImage work = workCopy(image, std::max(16, m_tuning.workSide));
        const int w = work.width();
        const int h = work.height();
        const int ring = std::max(1, std::min(w, h) / 100);
        const QList<Rgb> edge = edgeColours(work, ring);

        const int insetX = std::max(ring + 1, int(std::lround(w * m_tuning.inset)));
        const int insetY = std::max(ring + 1, int(std::lround(h * m_tuning.inset)));
        cv::Mat mask(h, w, CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
        qint64 seeds = 0;
        for (int y = 0; y < h; ++y) {
            const uchar* line = work.constScanLine(y);
            uchar* m = mask.ptr<uchar>(y);
            const bool edgeRow = y < ring || y >= h - ring;
            const bool insideRows = y >= insetY && y < h - insetY;
            for (int x = 0; x < w; ++x) {
                if (edgeRow || x < ring || x >= w - ring) {
                    m[x] = cv::GC_BGD;
                } else if (insideRows && x >= insetX && x < w - insetX
                           && !looksLikeBackground(line + 3 * x, edge, m_tuning.backgroundTolerance)) {
                    m[x] = cv::GC_PR_FGD;
                    ++seeds;
                }
            }
        }
        const double pixels = double(w) * h;
        // Nothing stands out from the edge: a blank picture, or one that is
        // all subject (and so all the edge's colour).
        if (seeds < ForegroundSegmenter::minSubjectShare * pixels)
            return ForegroundMask::none();

        const cv::Mat picture(h, w, CV_8UC3, work.bits(), size_t(work.bytesPerLine()));
        cv::Mat backgroundModel, subjectModel;
        cv::grabCut(picture, mask, cv::Rect(), backgroundModel, subjectModel, std::max(1, m_tuning.iterations),
                    cv::GC_INIT_WITH_MASK);

        // Sure and probable subject are the odd labels.
        cv::Mat subject;
        cv::bitwise_and(mask, cv::Scalar(1), subject);
        const double share = cv::countNonZero(subject) / pixels;
        if (share < ForegroundSegmenter::minSubjectShare || share > ForegroundSegmenter::maxSubjectShare)
            return ForegroundMask::none();
        subject *= 255;
        // The outermost pixel of the subject is half background: dropping
        // it keeps a light ring of the old ground off the cut-out. Then a
        // pixel's worth of soft edge, so the cut-out is not jagged.
        cv::erode(subject, subject, cv::Mat());
        cv::GaussianBlur(subject, subject, cv::Size(3, 3), 0);

        QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
        cv::Mat full(out.height(), out.width(), CV_8UC1, out.bits(), size_t(out.bytesPerLine()));
        if (full.size() == subject.size())
            subject.copyTo(full);
        else
            cv::resize(subject, full, full.size(), 0, 0, cv::INTER_LINEAR);
        return ForegroundMask::of(out);
    } catch (const std::exception& e) {
        return ForegroundMask::failure(QString::fromLocal8Bit(e.what()).trimmed());
    }
}

} // namespace quorvane

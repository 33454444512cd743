/*
 * Turns a screenshot into base64 JPEG text no longer than a cap. encode() goes down the ladder and
 * returns the first text that fits; each try starts again from the original image, so losses do
 * not add up.
 */
#include "report/core/ScreenshotEncoder.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

const ScreenshotEncoder::Step ScreenshotEncoder::ladder[3] = {{1600, 80}, {1600, 50}, {1000, 50}};

std::optional<QString> ScreenshotEncoder::encode(const QImage& image, qsizetype cap)
{
    for (const Step& step : ladder) {
        const std::optional<QString> text = jpegBase64(image, step.maxDimension, step.quality);
        if (text && text->size() <= cap)
            return text;
    }
    return std::nullopt;
}

std::optional<QString> ScreenshotEncoder::jpegBase64(const QImage& image, int maxDimension, int quality)
{
    const int width = image.width();
    const int height = image.height();
    if (width < 1 || height < 1)
        return std::nullopt;
    // Never enlarges: 3200 by 1800 at 1600 gives 0.5 and 1600 by 900, while 800 by 600 stays. A
    // 4000 by 1 strip would floor to height 0, hence the minimum of 1.
    const double factor = std::min(1.0, double(maxDimension) / std::max(width, height));
    const QSize target(std::max(1, int(std::floor(width * factor))), std::max(1, int(std::floor(height * factor))));

    // JPEG has no transparency: what was see-through is drawn on white, so
    // dark text on a clear background stays readable.
    QImage canvas(target, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The block ends the painter before the canvas is saved.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), target), image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "JPEG", quality) || jpeg.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(jpeg.toBase64());
}

} // namespace quorvane

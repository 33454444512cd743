#pragma once

// Screenshot-like 4K pictures for the benchmarks: gradients, blocks and
// noise, so that PNG has real work to do and the files have a realistic
// size. They take a while to encode, so they are kept between runs.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

namespace quorvane::bench {

// The picture as PNG bytes, as a program offers it on the clipboard.
inline QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A window-sized picture with a few blocks on a plain ground: cheap to make,
// for lists that show many of them.
inline QImage windowScreenshot(int seed)
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 7 % 360, 90, 200));
    QPainter p(&image);
    for (int i = 0; i < 20; ++i)
        p.fillRect((seed * 31 + i * 57) % 1200, (i * 41) % 760, 80, 40, QColor::fromHsv(i * 17 % 360, 200, 120));
    return image;
}

inline QImage screenshot(int seed)
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor::fromHsv(seed * 7 % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv(seed * 13 % 360, 200, 90));
    p.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        const QRect r(random.bounded(3840), random.bounded(2160), random.bounded(20, 600), random.bounded(10, 300));
        p.fillRect(r, QColor::fromRgb(random.generate()));
    }
    p.end();
    for (int y = 0; y < image.height(); y += 3) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            line[x] ^= random.generate() & 0x0f0f0f;
    }
    return image;
}

// The folder that holds `count` of them as shot-<n>.png.
inline QString screenshotFolder(int count)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("quorvane-bench-4k"));
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("shot-%1.png").arg(i));
        if (!QFile::exists(path))
            screenshot(i).save(path, "PNG");
    }
    return dir;
}

inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace quorvane::bench

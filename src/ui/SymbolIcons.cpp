#include "ui/SymbolIcons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>

// The icons are compiled into a static library, whose resource registration
// the linker would drop unless something refers to it.
static void registerIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace quorvane {

QString SymbolIcons::path(const QString& name)
{
    registerIconResources();
    // Names are dotted words; anything else could walk out of the folder.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    if (!valid.match(name).hasMatch())
        return {};
    const QString file = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(file) ? file : QString();
}

QIcon SymbolIcons::icon(const QString& name)
{
    const QString file = path(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

QPixmap SymbolIcons::pixmap(const QString& name, const QSize& size, const QColor& color,
                            qreal devicePixelRatio)
{
    const QString file = path(name);
    if (file.isEmpty() || size.isEmpty())
        return {};
    const QString key = QStringLiteral("qv-symbol:%1:%2x%3:%4:%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(file).render(&painter, QRectF(QPointF(0, 0), image.size()));
    // White inside a symbol is a hole (the sign on a disc): what is drawn
    // light is left out, so that the one colour below does not fill it.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int light = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; // premultiplied
            line[x] = qRgba(0, 0, 0, std::max(0, qAlpha(pixel) - light));
        }
    }
    // Keep the drawn shape, in the one colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    QPixmap result = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, result);
    return result;
}

} // namespace quorvane

/*
 * Finds a picture for a path by way of its MIME type, and keeps finished pictures in one cache
 * shared by the whole process. A lookup goes from cache to icon theme to a plain drawing, and the
 * theme is reached on the GUI thread alone. Other threads therefore profit from whatever the GUI
 * thread has rendered before them.
 */
#include "platform/FileIcons.h"
#include "platform/ScaledImageRead.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>

namespace quorvane {

namespace {

struct IconCache {
    QMutex mutex;
    QHash<QString, QImage> images; // key: icon name and side
};

IconCache& cache()
{
    static IconCache instance;
    return instance;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Tries the type's own icon, then its generic one, then a plain folder or text icon; a null image
// tells the caller to draw instead.
QImage renderThemed(const QMimeType& type, bool folder, int side)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    if (icon.isNull())
        return {};
    QImage image = icon.pixmap(QSize(side, side)).toImage();
    if (image.isNull())
        return {};
    // A theme may hold no picture of this size, and the pixmap can then come out smaller than
    // asked.
    if (image.size() != QSize(side, side))
        image = scaledSmoothly(image, QSize(side, side), Qt::KeepAspectRatio);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage FileIcons::genericIcon(bool folder, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The outline grows with the picture but stays at least one pixel wide: 2 at side 64, 1 at
    // side 16.
    p.setPen(QPen(QColor(90, 90, 100), qMax<qreal>(1.0, s / 32)));
    if (folder) {
        QPainterPath path;
        path.moveTo(s * 0.08, s * 0.25);
        path.lineTo(s * 0.38, s * 0.25);
        path.lineTo(s * 0.46, s * 0.33);
        path.lineTo(s * 0.92, s * 0.33);
        path.lineTo(s * 0.92, s * 0.82);
        path.lineTo(s * 0.08, s * 0.82);
        path.closeSubpath();
        p.setBrush(QColor(120, 170, 230));
        p.drawPath(path);
    } else {
        QPainterPath page;
        page.moveTo(s * 0.2, s * 0.06);
        page.lineTo(s * 0.6, s * 0.06);
        page.lineTo(s * 0.8, s * 0.26);
        page.lineTo(s * 0.8, s * 0.94);
        page.lineTo(s * 0.2, s * 0.94);
        page.closeSubpath();
        p.setBrush(QColor(245, 245, 248));
        p.drawPath(page);
        // These two strokes draw the folded corner inside the page's slanted edge.
        p.drawLine(QPointF(s * 0.6, s * 0.06), QPointF(s * 0.6, s * 0.26));
        p.drawLine(QPointF(s * 0.6, s * 0.26), QPointF(s * 0.8, s * 0.26));
    }
    return image;
}

QImage FileIcons::forPath(const QString& path, int side)
{
    const bool folder = QFileInfo(path).isDir();
    const QMimeDatabase mimeDatabase;
    const QMimeType type = mimeDatabase.mimeTypeForFile(path);
    // Files of one type share an entry for each size, such as "text-plain@32".
    const QString key = type.iconName() + QLatin1Char('@') + QString::number(side);

    IconCache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto found = c.images.constFind(key);
    if (found != c.images.constEnd())
        return *found;
    // This drawing is not cached: stored under the key, it would keep the GUI thread from ever
    // rendering the themed icon.
    if (!onGuiThread())
        return genericIcon(folder, side);
    QImage image = renderThemed(type, folder, side);
    if (image.isNull())
        image = genericIcon(folder, side);
    // A drawn fallback is stored here too, so a type without a themed icon is searched for once
    // per size.
    c.images.insert(key, image);
    return image;
}

} // namespace quorvane

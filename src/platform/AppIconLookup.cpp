/*
 * Finds an application's icon by name: the index gives a desktop entry, its icon value becomes a
 * QIcon, and that is rendered at iconSize for the application's pixel ratio. appIcon() caches
 * misses as well as hits, so a repeated name is not searched again.
 */
#include "platform/AppIconLookup.h"

#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace quorvane {

// Icon= holds a theme name or an absolute path; older entries sometimes
// give a theme name with its file extension, which the theme lookup does
// not expect.
QIcon AppIconLookup::iconForEntryValue(const QString& value)
{
    if (value.isEmpty())
        return {};
    // A QIcon made from a missing file need not be null, so the file is checked first.
    if (QDir::isAbsolutePath(value))
        return QFileInfo(value).isFile() ? QIcon(value) : QIcon();
    QString name = value;
    // Only these endings are cut, because other dots, as in "org.example.viewer", belong to the
    // name.
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(int(qstrlen(suffix)));
            break;
        }
    }
    return QIcon::fromTheme(name);
}

AppIconLookup::AppIconLookup(DesktopEntryIndex& index)
    : m_index(index)
{
}

AppIconLookup& AppIconLookup::shared()
{
    // The lookup is built on the index, so the index has to come first.
    static DesktopEntryIndex index;
    static AppIconLookup lookup(index);
    return lookup;
}

std::optional<QPixmap> AppIconLookup::appIcon(const QString& name)
{
    if (const auto it = m_cache.constFind(name); it != m_cache.constEnd())
        return *it;
    const std::optional<QPixmap> icon = search(name);
    m_cache.insert(name, icon);
    return icon;
}

std::optional<QPixmap> AppIconLookup::search(const QString& name)
{
    const std::optional<DesktopEntry> entry = m_index.entryForName(name);
    if (!entry)
        return std::nullopt;
    const QIcon icon = iconForEntryValue(entry->icon);
    if (icon.isNull())
        return std::nullopt;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QPixmap pixmap = icon.pixmap(QSize(iconSize, iconSize), ratio);
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}

} // namespace quorvane

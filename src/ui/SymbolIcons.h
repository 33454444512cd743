#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quorvane {

// The one lookup of the named symbols that views show ("checkmark", "link",
// "doc", "photo", ...). Each is our own monochrome SVG in the resources,
// drawn in black on transparent, so that a view can tint it to its text
// colour.
class SymbolIcons {
public:
    // The resource path of the symbol, or an empty string when we have none.
    static QString path(const QString& name);
    static bool contains(const QString& name) { return !path(name).isEmpty(); }
    // A null icon when the symbol is unknown.
    static QIcon icon(const QString& name);
    // The symbol drawn in one colour at `size` logical pixels for a screen of
    // `devicePixelRatio`; a null pixmap when the symbol is unknown.
    static QPixmap pixmap(const QString& name, const QSize& size, const QColor& color,
                          qreal devicePixelRatio = 1.0);
};

} // namespace quorvane

#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

namespace quorvane {

class DesktopEntryIndex;

// The small icon of the application an item was copied from, found by the
// application's display name: the desktop entry of that Name=, then its
// Icon= from the icon theme or as a file.
//
// Every answer is kept for the whole run, misses too, since history rows
// ask again each time they are built: an application installed after a
// miss, or an icon changed after a hit, shows after a restart. Main thread
// only.
class AppIconLookup {
public:
    static constexpr int iconSize = 16;

    explicit AppIconLookup(DesktopEntryIndex& index);

    // The lookup over the session's desktop entries.
    static AppIconLookup& shared();

    // A 16 x 16 icon (at the screen's pixel ratio), or none. Names are
    // compared exactly, case included.
    std::optional<QPixmap> appIcon(const QString& name);

    // The icon a desktop entry's Icon= value names: a theme icon or a file.
    static QIcon iconForEntryValue(const QString& value);

private:
    std::optional<QPixmap> search(const QString& name);

    DesktopEntryIndex& m_index;
    QHash<QString, std::optional<QPixmap>> m_cache;
};

} // namespace quorvane

#pragma once

#include "platform/DesktopEntryIndex.h"

#include <optional>

namespace quorvane {

// Reads one application's .desktop file with GLib's key-file reader, the
// one the desktop itself uses: its group, escapes and localized keys. None
// when the file is unreadable or malformed, is no application, or is
// hidden. `locale` (e.g. "de_AT") picks the localized Name.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& locale);

// Whether the desktop switched the autostart entry at `path` off, by
// Hidden=true or X-GNOME-Autostart-enabled=false in its main group. None
// when there is no readable entry there.
std::optional<bool> isAutostartEntrySwitchedOff(const QString& path);

} // namespace quorvane

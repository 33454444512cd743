#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// GNOME keeps "Animations" of its accessibility settings in GSettings
// (org.gnome.desktop.interface enable-animations), which only its own tools
// read. Asked through the `gsettings` program, once, with a short time-out.
class GnomeAnimationsSetting {
public:
    // The setting's value; none where GNOME's settings are not installed or
    // cannot be read.
    static std::optional<bool> read(const QString& program = QStringLiteral("gsettings"));
    // "true" or "false" as gsettings prints them; none for anything else.
    static std::optional<bool> parse(const QByteArray& output);
};

} // namespace quorvane

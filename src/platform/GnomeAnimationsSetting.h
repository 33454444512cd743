#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace quorvane {

// GNOME keeps "Animations" of its accessibility settings in GSettings
// (org.gnome.desktop.interface enable-animations), which only its own tools
// read. Asked through the `gsettings` program, in the background: starting
// it and waiting for its answer costs more than the rest of start-up's
// settings together.
class GnomeAnimationsSetting {
public:
    using Answer = std::function<void(std::optional<bool>)>;
    // Starts `program` and returns at once; `done` runs once on `context`'s
    // thread with the setting's value, or none where GNOME's settings are
    // not installed, cannot be read or take longer than `timeoutMs`. Never
    // runs after `context` is gone.
    static void ask(QObject* context, Answer done, const QString& program = QStringLiteral("gsettings"),
                    int timeoutMs = 2000);
    // "true" or "false" as gsettings prints them; none for anything else.
    static std::optional<bool> parse(const QByteArray& output);
};

} // namespace quorvane

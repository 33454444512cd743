#pragma once

#include <QStringList>

#include <functional>
#include <optional>

namespace quorvane {

// Whether the desktop has its animations turned off, as the user set it in
// the desktop's own settings: KDE's animation speed at "instant"
// (kdeglobals [KDE] AnimationDurationFactor=0), or GTK's
// gtk-enable-animations=false (gtk-3.0 or gtk-4.0 settings.ini), or GNOME's
// enable-animations=false where GNOME's settings are installed. The user's
// own configuration folder wins over the system's. A desktop that keeps
// the setting elsewhere, or none, leaves animations on.
//
// The files are read at once; GNOME's setting takes a program run, so it
// is asked separately, in the background, once start-up is over.
class DesktopAnimations {
public:
    // Asks GNOME's setting and answers later: true or false, or none where
    // it cannot be read.
    using GnomeSetting = std::function<void(std::function<void(std::optional<bool>)>)>;

    // `configDirs`: the folders to look in, the user's first; empty for
    // $XDG_CONFIG_HOME followed by $XDG_CONFIG_DIRS. `gnome`: how GNOME's
    // setting is asked; GSettings by default.
    explicit DesktopAnimations(QStringList configDirs = {}, GnomeSetting gnome = {});

    // Whether KDE's or GTK's settings file turns them off.
    bool turnedOffInFiles() const;
    // Whether GNOME's setting turns them off: `done` runs once, when it
    // has answered; false where it cannot be read.
    void askGnome(std::function<void(bool off)> done) const;

private:
    QStringList m_configDirs;
    GnomeSetting m_gnome;
};

} // namespace quorvane

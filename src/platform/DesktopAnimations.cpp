/*
 * Finds out whether animations are off from two sources kept apart: turnedOffInFiles() reads the
 * KDE and GTK settings files before it returns, while askGnome() passes a callback to m_gnome. The
 * file readers give three answers: true or false where a folder states the setting, none where it
 * doesn't, which sends the search on to the next folder.
 */
#include "platform/DesktopAnimations.h"

#include "platform/GnomeAnimationsSetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace quorvane {

namespace {

// KDE: an animation speed of 0 is "instant".
std::optional<bool> kdeTurnsOff(const QString& dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("kdeglobals"));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    const QVariant factor = ini.value(QStringLiteral("KDE/AnimationDurationFactor"));
    if (!factor.isValid())
        return std::nullopt;
    bool ok = false;
    const double value = factor.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // "0" gives true and "0.5" false; text that is no number was passed over above, as if the key
    // were missing.
    return value <= 0;
}

// GTK: gtk-enable-animations, written "false" or "0" when off.
std::optional<bool> gtkTurnsOff(const QString& dir)
{
    // Within one folder, gtk-3.0 is read only when gtk-4.0 has no such key. Text other than
    // "false" or "0" counts as on.
    for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
        const QString path = QDir(dir).filePath(QLatin1String(version) + QStringLiteral("/settings.ini"));
        if (!QFileInfo::exists(path))
            continue;
        const QSettings ini(path, QSettings::IniFormat);
        const QVariant enabled = ini.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (!enabled.isValid())
            continue;
        const QString text = enabled.toString().trimmed().toLower();
        return text == QLatin1String("false") || text == QLatin1String("0");
    }
    return std::nullopt;
}

} // namespace

DesktopAnimations::DesktopAnimations(QStringList configDirs, GnomeSetting gnome)
    : m_configDirs(std::move(configDirs)), m_gnome(std::move(gnome))
{
    if (!m_gnome)
        m_gnome = [](std::function<void(std::optional<bool>)> done) {
            GnomeAnimationsSetting::ask(QCoreApplication::instance(), std::move(done));
        };
    if (m_configDirs.isEmpty())
        m_configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}

bool DesktopAnimations::turnedOffInFiles() const
{
    // Each desktop's own setting, the first folder that has it deciding.
    for (const auto& turnsOff : {kdeTurnsOff, gtkTurnsOff}) {
        for (const QString& dir : m_configDirs) {
            if (const std::optional<bool> off = turnsOff(dir)) {
                if (*off)
                    return true;
                // Leaves only the folder loop: KDE animations on in the first folder overrule a 0
                // in a later one, but GTK is still looked at.
                break;
            }
        }
    }
    return false;
}

void DesktopAnimations::askGnome(std::function<void(bool off)> done) const
{
    // An unreadable setting arrives as none and becomes false, so only a stated "no animations"
    // reports off.
    m_gnome([done = std::move(done)](std::optional<bool> animates) { done(animates && !*animates); });
}

} // namespace quorvane

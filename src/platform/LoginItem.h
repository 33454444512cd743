#pragma once

#include <QString>

namespace quorvane {

// Starting with the desktop session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/quorvane.desktop.
class LoginItem {
public:
    // The folder is $XDG_CONFIG_HOME/autostart unless given.
    explicit LoginItem(QString autostartDir = QString());

    // True when the entry exists and is not switched off (Hidden=true or
    // X-GNOME-Autostart-enabled=false, as desktop settings write it).
    bool isRegistered() const;
    // Writes the entry that starts `program`, whole or not at all; false
    // (and why in `error`) when it cannot be written.
    bool registerProgram(const QString& program, QString* error = nullptr);
    // Removes the entry; false, with the reason, when it stays.
    bool unregister(QString* error = nullptr);
    QString entryPath() const;

private:
    QString m_dir;
};

} // namespace quorvane

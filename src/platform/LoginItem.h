#pragma once

#include <QString>

namespace quorvane {

// Starting with the desktop session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/quorvane.desktop.
class LoginItem {
public:
    // The folder is $XDG_CONFIG_HOME/autostart unless given.
    explicit LoginItem(QString autostartDir = QString());

    bool isRegistered() const;
    // Writes the entry that starts `program`, whole or not at all; false
    // (and why in `error`) when it cannot be written.
    bool registerProgram(const QString& program, QString* error = nullptr);
    bool unregister();
    QString entryPath() const;

private:
    QString m_dir;
};

} // namespace quorvane

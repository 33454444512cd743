#pragma once

#include "platform/ProcessNames.h"

#include <QString>
#include <QStringList>

namespace quorvane {

class DesktopEntryIndex;

// What a program on screen tells about itself.
struct ProgramIdentity {
    QString windowClass;    // WM_CLASS class
    QString windowInstance; // WM_CLASS instance
    QString applicationId;  // _GTK_APPLICATION_ID: a desktop file's name
    QString desktopFile;    // _KDE_NET_WM_DESKTOP_FILE
    ProcessNames process;   // of the window's client, when it runs here
};

// Every name a program goes by: its own names, and those of each desktop
// file one of them leads to (its file name, the last dotted piece of that,
// its StartupWMClass). The user picks a program to exclude by its desktop
// file, and the program's windows may name it by any of these; no single
// one is shared by every program. Distinct names, in no particular order.
QStringList applicationNames(const ProgramIdentity& identity, DesktopEntryIndex* desktopEntries);

} // namespace quorvane

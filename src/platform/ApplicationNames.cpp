/*
 * Gathers the names a program goes by, then widens them with the desktop entries those names lead
 * to, returning one list without empties or duplicates.
 */
#include "platform/ApplicationNames.h"

#include "platform/DesktopEntryIndex.h"

namespace quorvane {

QStringList applicationNames(const ProgramIdentity& identity, DesktopEntryIndex* desktopEntries)
{
    QString desktopFile = identity.desktopFile;
    // The suffix is 8 characters: "org.kde.kate.desktop" becomes "org.kde.kate".
    if (desktopFile.endsWith(QLatin1String(".desktop")))
        desktopFile.chop(8);
    QStringList names{identity.windowClass,         identity.windowInstance,   identity.applicationId,
                      desktopFile,                  identity.process.executable, identity.process.command};
    names.removeAll(QString());
    if (desktopEntries) {
        // Without an index, only the program's own names come back.
        for (const DesktopEntry& entry : desktopEntries->entriesNamedBy(names))
            names << entry.id << entry.id.section(QLatin1Char('.'), -1) << entry.startupWMClass;
        names.removeAll(QString());
    }
    names.removeDuplicates();
    return names;
}

} // namespace quorvane

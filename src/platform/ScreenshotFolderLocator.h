#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

class UserFolders;

// The folder into which the user's screenshots are saved. Linux has no
// single setting for it, so it is worked out from what the screenshot tools
// and the desktop leave in plain files, first match wins:
//   1. the save location set in KDE's screenshot tool (spectaclerc), when
//      that folder exists;
//   2. <pictures>/Screenshots, when it exists (where GNOME saves them);
//   3. <pictures>, when it exists and is not the home folder itself;
//   4. the desktop folder (whether or not it exists: a scan of a missing
//      folder simply finds nothing).
// <pictures> and the desktop folder are the user's folders as `folders`
// names them.
//
// Nothing is cached: the files are read at every call, so a changed setting
// counts from the next scan. Safe to call from any thread as long as
// `folders` is.
class ScreenshotFolderLocator {
public:
    // `configHome` is where spectaclerc lives; `folders` outlives the locator.
    ScreenshotFolderLocator(const UserFolders& folders, QString homeDir, QString configHome);

    // HOME and XDG_CONFIG_HOME (else ~/.config) of this process.
    static ScreenshotFolderLocator fromEnvironment(const UserFolders& folders);

    struct Choice {
        QString folder;
        // The folders that would be chosen over it once they exist, most
        // wanted first: their coming is worth watching for.
        QStringList awaited;
        bool operator==(const Choice&) const = default;
    };
    Choice choose() const;
    QString folder() const { return choose().folder; }

private:
    QString configuredByScreenshotTool() const;

    const UserFolders* m_folders;
    QString m_home;
    QString m_configHome;
};

} // namespace quorvane

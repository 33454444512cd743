#include "platform/desktop/XdgUserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvane {

namespace {

struct Place {
    QStandardPaths::StandardLocation location;
    const char* usualName; // in the home folder
};

Place place(UserFolders::Folder folder)
{
    switch (folder) {
    case UserFolders::Folder::desktop: return {QStandardPaths::DesktopLocation, "Desktop"};
    case UserFolders::Folder::downloads: return {QStandardPaths::DownloadLocation, "Downloads"};
    case UserFolders::Folder::pictures: return {QStandardPaths::PicturesLocation, "Pictures"};
    }
    return {QStandardPaths::DesktopLocation, "Desktop"};
}

} // namespace

QString XdgUserFolders::path(Folder folder) const
{
    const Place where = place(folder);
    const QString path = QStandardPaths::writableLocation(where.location);
    // Only absolute paths are valid in user-dirs.dirs; the reader takes
    // anything, so a relative one counts as not set.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QDir::homePath() + QLatin1Char('/') + QLatin1String(where.usualName);
    return QDir::cleanPath(path);
}

} // namespace quorvane

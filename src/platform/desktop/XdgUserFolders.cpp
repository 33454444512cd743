#include "platform/desktop/XdgUserFolders.h"

#include <QStandardPaths>

namespace quorvane {

QString XdgUserFolders::path(Folder folder) const
{
    switch (folder) {
    case Folder::desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case Folder::downloads:
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    case Folder::pictures:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    return {};
}

} // namespace quorvane

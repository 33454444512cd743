#pragma once

#include "platform/UserFolders.h"

namespace quorvane {

// The folders as the user's XDG user-dirs settings name them, else their
// usual places in the home folder.
class XdgUserFolders : public UserFolders {
public:
    QString path(Folder folder) const override;
};

} // namespace quorvane

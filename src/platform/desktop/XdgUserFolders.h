#pragma once

#include "platform/UserFolders.h"

namespace quorvane {

// The folders as the user's XDG user-dirs settings name them (user-dirs.dirs
// in $XDG_CONFIG_HOME, with $HOME and quotes as the file writes them), else
// their usual places in the home folder. Read anew at every call, so a
// changed setting counts at once. Holds no state: safe from any thread.
class XdgUserFolders : public UserFolders {
public:
    QString path(Folder folder) const override;
};

} // namespace quorvane

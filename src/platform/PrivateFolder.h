#pragma once

#include <QString>

namespace quorvane {

// Folders that hold the user's clipboard, settings and log: readable by
// the user alone (0700).
class PrivateFolder {
public:
    // Creates `path` and any missing parents with mode 0700, and takes from
    // an existing `path` of ours what others may do with it. Folders of
    // other owners and the existing parents are left as they are. False
    // when `path` is not a folder afterwards.
    static bool ensure(const QString& path);

    // Takes from a file or folder of ours, and from everything a folder
    // holds, what others may do with it, as ensure() does: what was copied
    // in keeps no mode of its source that would open it to others (0644
    // files and 0755 folders become 0600 and 0700). Links are left as
    // they are and never followed.
    static void narrow(const QString& path);
};

} // namespace quorvane

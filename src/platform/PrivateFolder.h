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
};

} // namespace quorvane

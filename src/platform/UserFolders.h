#pragma once

#include <QString>

namespace quorvane {

// The user's own folders that the desktop names (XDG user directories).
class UserFolders {
public:
    enum class Folder { desktop, downloads, pictures };

    virtual ~UserFolders() = default;
    // The folder's path; empty when the system names none.
    virtual QString path(Folder folder) const = 0;
};

} // namespace quorvane

#pragma once

#include <QString>

namespace quorvane {

// The user's file manager: showing a folder, and a file selected in its
// folder.
class FileManager {
public:
    virtual ~FileManager() = default;
    // False when nothing could be asked to show it.
    virtual bool openFolder(const QString& path) = 0;
    virtual bool revealFile(const QString& path) = 0;
};

} // namespace quorvane

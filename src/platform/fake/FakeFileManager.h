/*
 * Appends each path to one of two public lists, in call order, and reports success without
 * checking the path or opening anything.
 */
#pragma once

#include "platform/FileManager.h"

#include <QStringList>

namespace quorvane {

// Records what was asked to be shown.
class FakeFileManager : public FileManager {
public:
    bool openFolder(const QString& path) override
    {
        openedFolders.append(path);
        return true;
    }
    bool revealFile(const QString& path) override
    {
        revealedFiles.append(path);
        return true;
    }

    QStringList openedFolders;
    QStringList revealedFiles;
};

} // namespace quorvane

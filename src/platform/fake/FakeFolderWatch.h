#pragma once

#include "platform/FolderWatch.h"

namespace quorvane {

// Watches nothing: the test says which folder can be watched and when it
// changed.
class FakeFolderWatch : public FolderWatch {
public:
    bool watch(const QString& folder, const QStringList& awaitedFolders = {}) override
    {
        ++watchCalls;
        watched = folder;
        awaited = awaitedFolders;
        return folder.isEmpty() || watchable;
    }

    void reportChange() { Q_EMIT changed(); }

    bool watchable = true; // false: as if the system gave no events
    QString watched;       // the last folder asked for
    QStringList awaited;   // and the folders awaited with it
    int watchCalls = 0;
};

} // namespace quorvane
